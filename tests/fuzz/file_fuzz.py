#!/usr/bin/python3
"""Fuzzes the engine's audio and MIDI file reading over its request socket: small valid WAV, AIFF,
FLAC, Ogg Vorbis, MP3 and Standard MIDI files, mutated (bit flips, chunk sizes and lengths set to
extremes, cuts, repeats, splices), are inserted with "insertSongClip" and "insertListenerClip"
(audio files by path, under their own or a wrong extension, and in clip states; MIDI files as
"midi"), while the song plays now and then so that proxies and waveforms get made. Every request
must be answered and the engine must stay up; with a sanitizer build, any report fails the run.

The files that took the engine down are kept in the work folder's "crashes"; a regression corpus
(tests/fuzz/file-corpus) is replayed with --corpus.

Run it where ports 5561 and 5562 are private, against the ASan+UBSan build, for example:
    unshare -n sh -c 'ip link set lo up && exec /usr/bin/python3 tests/fuzz/file_fuzz.py \\
        --engine build-asan/bin/Tembrel --seconds 600 --work /tmp/file-fuzz'
"""

import argparse
import base64
import glob
import json
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import wave

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from socket_fuzz import Run  # noqa: E402

AUDIO_EXTENSIONS = [".wav", ".aiff", ".flac", ".ogg", ".mp3", ".oga", ".aif", ".bin", ""]
REAL_SEEDS = [
    "/usr/share/lmms/samples/waveforms/saw1.flac",
    "/usr/share/lmms/samples/waveforms/sinesaw.flac",
    "/usr/share/lmms/samples/drums/kick01.ogg",
    "/usr/share/lmms/samples/drums/clav01.ogg",
    "/usr/share/puredata/doc/sound/bell.aiff",
    "/usr/share/mma/lib/pflib/8beat2.mid",
    "/usr/share/mma/lib/pflib/highfive.mid",
]
INTERESTING_32 = [0, 1, 0x7f, 0x80, 0xff, 0x7fff, 0x8000, 0xffff, 0x7fffffff, 0x80000000, 0xffffffff,
                  0xfffffffe, 0x10000, 44100, 48000, 0x40000000]


def tone(frames, channels, width):
    data = bytearray()
    for i in range(frames):
        for c in range(channels):
            value = int(((i * (c + 3)) % 200 - 100) / 100 * (2 ** (8 * width - 1) - 1))
            if width == 1:
                data.append((value >> 0) + 128 & 0xff)
            else:
                data += value.to_bytes(width, "little", signed=True)
    return bytes(data)


def write_wav(path, frames, channels, width, rate=44100):
    with wave.open(path, "wb") as w:
        w.setnchannels(channels)
        w.setsampwidth(width)
        w.setframerate(rate)
        w.writeframes(tone(frames, channels, width))


def write_float_wav(path, frames, channels, rate=48000):
    samples = b"".join(struct.pack("<f", ((i % 100) - 50) / 60.0) for i in range(frames * channels))
    fmt = struct.pack("<HHIIHH", 3, channels, rate, rate * 4 * channels, 4 * channels, 32)
    body = b"WAVE" + b"fmt " + struct.pack("<I", len(fmt)) + fmt + b"data" + struct.pack("<I", len(samples)) + samples
    with open(path, "wb") as f:
        f.write(b"RIFF" + struct.pack("<I", len(body)) + body)


def write_aiff(path, frames, channels, width=2, rate=44100):
    samples = tone(frames, channels, width)
    samples = b"".join(samples[i:i + width][::-1] for i in range(0, len(samples), width))
    # The rate as an 80-bit extended float: a normalised 64-bit mantissa and a biased exponent.
    exponent, mantissa = 16383 + 63, rate
    while mantissa < (1 << 63):
        mantissa <<= 1
        exponent -= 1
    comm = struct.pack(">hIh", channels, frames, width * 8) + struct.pack(">HQ", exponent, mantissa)
    ssnd = struct.pack(">II", 0, 0) + samples
    body = b"AIFF" + b"COMM" + struct.pack(">I", len(comm)) + comm + b"SSND" + struct.pack(">I", len(ssnd)) + ssnd
    with open(path, "wb") as f:
        f.write(b"FORM" + struct.pack(">I", len(body)) + body)


def make_seeds(folder):
    os.makedirs(folder, exist_ok=True)
    write_wav(os.path.join(folder, "mono16.wav"), 2000, 1, 2)
    write_wav(os.path.join(folder, "stereo24.wav"), 1500, 2, 3, 48000)
    write_wav(os.path.join(folder, "mono8.wav"), 1000, 1, 1, 22050)
    write_float_wav(os.path.join(folder, "float.wav"), 1200, 2)
    write_aiff(os.path.join(folder, "mono16.aiff"), 1500, 1)
    write_aiff(os.path.join(folder, "stereo24.aiff"), 800, 2, 3)
    source = os.path.join(folder, "mono16.wav")
    if shutil.which("lame"):
        subprocess.run(["lame", "--quiet", "-b", "32", source, os.path.join(folder, "plain.mp3")], check=True)
        subprocess.run(["lame", "--quiet", "-b", "64", "--tt", "title", "--add-id3v2", source,
                        os.path.join(folder, "tagged.mp3")], check=True)
    for path in REAL_SEEDS:
        if os.path.isfile(path):
            shutil.copy(path, folder)
    seeds = []
    for path in sorted(glob.glob(os.path.join(folder, "*"))):
        with open(path, "rb") as f:
            seeds.append((os.path.splitext(path)[1], f.read()))
    return seeds


def mutate(rng, data, seeds):
    data = bytearray(data)
    for _ in range(rng.randint(1, 6)):
        roll = rng.random()
        # Headers hold the lengths and counts that readers trust: most changes go there.
        limit = len(data) if rng.random() < 0.3 else min(len(data), 256)
        position = rng.randrange(max(1, limit))
        if roll < 0.3 and data:
            data[min(position, len(data) - 1)] ^= 1 << rng.randrange(8)
        elif roll < 0.5 and data:
            data[min(position, len(data) - 1)] = rng.choice([0, 0xff, 0x7f, 0x80, rng.getrandbits(8)])
        elif roll < 0.7 and len(data) >= 4:
            position = min(position, len(data) - 4)
            order = rng.choice(["<", ">"])
            data[position:position + 4] = struct.pack(order + "I", rng.choice(INTERESTING_32))
        elif roll < 0.8 and data:
            del data[rng.randrange(len(data)):]
        elif roll < 0.9 and data:
            start = rng.randrange(len(data))
            piece = data[start:start + rng.randint(1, 512)]
            data[position:position] = piece * rng.randint(1, 8)
        else:
            other = rng.choice(seeds)[1]
            start = rng.randrange(max(1, len(other)))
            data[position:] = other[start:start + rng.randint(1, 4096)]
    return bytes(data)


class FileFuzz:
    def __init__(self, run, env, work, rng):
        self.run, self.env, self.rng = run, env, rng
        self.files = os.path.join(work, "files")
        self.crashes = os.path.join(work, "crashes")
        os.makedirs(self.files, exist_ok=True)
        os.makedirs(self.crashes, exist_ok=True)
        self.recent = []
        self.count = 0

    def request(self, **request):
        ended_before = len([f for f in self.run.failures if f[0] in ("engine ended", "no reply")])
        self.run.send(json.dumps(request).encode(), self.env)
        if len([f for f in self.run.failures if f[0] in ("engine ended", "no reply")]) > ended_before:
            # The engine went down or stopped answering: the files it had lately are suspects.
            for path in self.recent:
                shutil.copy(path, self.crashes)
            self.recent = []

    def insert_file(self, extension, data, midi, every_way=False):
        """Inserts the file one way chosen at random, or every way."""
        self.count += 1
        if midi:
            text = base64.b64encode(data).decode()
            if every_way or self.rng.random() < 0.5:
                self.request(cmd="insertSongClip", track=self.rng.randrange(3), midi=text)
            if every_way or self.rng.random() < 0.5:
                self.request(cmd="insertListenerClip", midi=text)
            return
        if self.rng.random() < 0.2 and not every_way:
            extension = self.rng.choice(AUDIO_EXTENSIONS)
        path = os.path.join(self.files, "f%06d%s" % (self.count, extension))
        with open(path, "wb") as f:
            f.write(data)
        self.recent = (self.recent + [path])[-6:]
        roll = self.rng.random()
        clip = '<AUDIOCLIP length="1" source="%s"/>' % path
        if every_way or roll < 0.4:
            self.request(cmd="insertSongClip", track="a0", audioFile=path, pos=self.rng.choice([0, 0.5]))
        if every_way or 0.4 <= roll < 0.8:
            self.request(cmd="insertListenerClip", audioFile=path)
        if every_way or roll >= 0.8:
            self.request(cmd=self.rng.choice(["insertSongClip", "insertListenerClip"]), track="a0", clip=clip, length=1)

    def housekeeping(self):
        roll = self.rng.random()
        if roll < 0.05:
            self.request(cmd="songPlay", start=0, end=2)
        elif roll < 0.1:
            self.request(cmd="listenerPlay", start=0, end=2)
        elif roll < 0.15:
            self.request(cmd="stop")
        elif roll < 0.2:
            self.request(cmd="clearSongClips", track="all")
            self.request(cmd="clearListenerClips")
            # Old files go, so that the folder stays small over a long run.
            for path in glob.glob(os.path.join(self.files, "*")):
                if path not in self.recent:
                    os.remove(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--engine", required=True)
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--work")
    parser.add_argument("--corpus", help="insert every file of this folder once (and fuzz for --seconds)")
    parser.add_argument("--settle", type=float, default=0.3, help="seconds each corpus file is given")
    parser.add_argument("--headless", action="store_true")
    parser.add_argument("--no-jack", action="store_true")
    args = parser.parse_args()

    args.engine = os.path.abspath(args.engine)
    args.work = args.work or tempfile.mkdtemp(prefix="file-fuzz-")
    rng = random.Random(args.seed)
    seeds = make_seeds(os.path.join(args.work, "seeds"))
    run = Run(args)
    corpus = sorted(glob.glob(os.path.join(args.corpus, "*"))) if args.corpus else []
    mutated = 0

    try:
        env = run.start_helpers()
        run.start_engine(env)
        fuzz = FileFuzz(run, env, args.work, rng)
        for path in corpus:
            with open(path, "rb") as f:
                data = f.read()
            extension = os.path.splitext(path)[1]
            # One file at a time, given time to be drawn and played: a file that takes the engine
            # down is then the one kept in "crashes".
            fuzz.recent = []
            fuzz.insert_file(extension, data, extension == ".mid", every_way=True)
            fuzz.request(cmd="songPlay", start=0, end=1)
            fuzz.request(cmd="listenerPlay", start=0, end=1)
            time.sleep(args.settle)
            fuzz.request(cmd="stop")
        deadline = time.monotonic() + args.seconds
        while time.monotonic() < deadline:
            extension, data = rng.choice(seeds)
            fuzz.insert_file(extension, mutate(rng, data, seeds), extension == ".mid")
            mutated += 1
            fuzz.housekeeping()
    finally:
        run.stop()

    reports = [path for path in glob.glob(os.path.join(run.sanitizer_logs, "report*")) if os.path.getsize(path) > 0]
    crashes = os.listdir(os.path.join(args.work, "crashes"))
    print("executions: %d requests, %d corpus files, %d mutated files in %.0f s"
          % (run.executions, len(corpus), mutated, args.seconds))
    print("failures: %d" % len(run.failures))
    for failure in run.failures[:20]:
        print("  ", failure)
    print("files kept from crashes: %d (%s)" % (len(crashes), os.path.join(args.work, "crashes")))
    print("sanitizer reports: %d" % len(reports))
    for path in reports[:5]:
        with open(path, errors="replace") as report:
            print(report.read()[:4000])
    return 1 if run.failures or reports else 0


if __name__ == "__main__":
    sys.exit(main())
