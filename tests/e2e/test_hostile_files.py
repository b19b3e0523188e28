"""Paths and files that are not audio, offered as audio: each refused at once with a clear error
(the reason in the log), and the engine goes on serving. Nothing here may block the engine: a FIFO
or a device opened for reading would, and a decoder handed a file that is not audio may crash."""

import glob
import json
import os
import shutil
import socket
import time

import pytest

from output_capture import rms

OK = '{"result": "ok"}'
SERVING_WITHIN_S = 0.5


def error(code):
    return '{"result": "error", "error":"%s"}' % code


def send(engine, **request):
    return engine.request(json.dumps(request))


def timed(engine, **request):
    start = time.monotonic()
    reply = send(engine, **request)
    return reply, time.monotonic() - start


def assert_serving(engine):
    reply, took = timed(engine, cmd="echo", x=1)
    assert reply == '{"cmd": "echo", "x": 1}' or json.loads(reply)["x"] == 1
    assert took < SERVING_WITHIN_S


@pytest.fixture
def paths(home):
    folder = os.path.join(home, "paths")
    os.makedirs(folder)
    fifo = os.path.join(folder, "fifo.wav")
    os.mkfifo(fifo)
    sock_path = os.path.join(folder, "socket.wav")
    listening = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    listening.bind(sock_path)
    folder_wav = os.path.join(folder, "folder.wav")
    os.makedirs(folder_wav)
    unreadable = os.path.join(folder, "unreadable.wav")
    shutil.copy("/usr/share/puredata/doc/sound/voice.wav", unreadable)
    os.chmod(unreadable, 0)
    loop = os.path.join(folder, "loop.wav")
    os.symlink(loop, loop)
    yield {"fifo": fifo, "/dev/zero": "/dev/zero", "/dev/urandom": "/dev/urandom", "socket": sock_path,
           "folder": folder_wav, "unreadable": unreadable, "symlink loop": loop}
    listening.close()


# What the log says about each: the reason, then the line every refused audio file gets.
REASONS = {"fifo": "a FIFO", "/dev/zero": "a character device", "/dev/urandom": "a character device",
           "unreadable": "not readable"}


def test_paths_that_are_no_regular_file_are_refused_at_once(engine, paths):
    for name, path in paths.items():
        # A folder, a socket and a symlink loop are no existing file to the request check already.
        missing = name in ("folder", "socket", "symlink loop")
        song_reply = ('{"result": "error", "error":"badParam", "param":"audioFile","value":"%s","details":"fileDoesNotExist"}' % path
                      if missing else error("couldNotLoadAudioFile"))
        listener_reply = song_reply.replace("error\":\"couldNotLoadAudioFile", "error\":\"unknownError")

        reply, took = timed(engine, cmd="insertSongClip", track="a0", audioFile=path)
        assert (reply, name) == (song_reply, name)
        assert took < SERVING_WITHIN_S, name

        reply, took = timed(engine, cmd="insertListenerClip", audioFile=path)
        assert (reply, name) == (listener_reply, name)
        assert took < SERVING_WITHIN_S, name
        assert_serving(engine)

    log = engine.log.tail(2000)
    for name, reason in REASONS.items():
        assert "Audio file refused: %s (%s)" % (paths[name], reason) in log, name
        assert "Not a valid audio file: " + os.path.basename(paths[name]) in log, name


def test_clip_states_naming_such_paths_play_nothing_and_block_nothing(engine, paths):
    for name, path in paths.items():
        clip = '<AUDIOCLIP length="1" source="%s"/>' % path
        assert send(engine, cmd="insertSongClip", track="a0", clip=clip, length=1) == OK, name
        assert send(engine, cmd="insertListenerClip", clip=clip, length=1) == OK, name
        # The clip view draws its waveform, and the song and the listener play it.
        assert send(engine, cmd="songPlay", start=0, end=1) == OK, name
        assert_serving(engine)
        assert send(engine, cmd="listenerPlay", start=0, end=1) == OK, name
        assert_serving(engine)
        assert send(engine, cmd="stop") == OK
        assert_serving(engine)


def non_audio_files():
    files = ["/usr/share/sounds/sf2/TimGM6mb.sf2", "/bin/ls", "/usr/share/doc/mma/pdf/mma.pdf",
             "/usr/share/puredata/doc/1.manual/fig7.6.jpg"] + sorted(glob.glob("/usr/share/python-wheels/*.whl"))[:1]
    assert all(os.path.isfile(f) for f in files) and len(files) == 5, "script/setup installs these packages"
    return files


@pytest.mark.parametrize("extension", ["", ".wav", ".mp3"])
def test_files_that_are_not_audio_are_refused_as_not_valid_audio(engine, home, extension):
    for original in non_audio_files():
        path = original
        if extension:
            path = os.path.join(home, os.path.basename(original) + extension)
            shutil.copy(original, path)
        assert send(engine, cmd="insertSongClip", track="a0", audioFile=path) == error("couldNotLoadAudioFile"), path
        assert send(engine, cmd="insertListenerClip", audioFile=path) == error("unknownError"), path
        assert "Not a valid audio file: " + os.path.basename(path) in engine.log.tail(400)
    assert_serving(engine)


def test_real_audio_files_are_still_taken(engine):
    for path in ["/usr/share/puredata/doc/sound/voice.wav", "/usr/share/puredata/doc/sound/bell.aiff",
                 "/usr/share/lmms/samples/drums/kick01.ogg", "/usr/share/lmms/samples/waveforms/saw1.flac",
                 "/usr/share/sounds/freedesktop/stereo/bell.oga"]:
        assert send(engine, cmd="insertSongClip", track="a0", audioFile=path) == OK, path
        assert send(engine, cmd="insertListenerClip", audioFile=path) == OK, path


def test_a_compressed_song_clip_plays_straight_from_its_file(jack_engine, capture):
    # An Ogg Vorbis bell of about a second and a half at 44.1 kHz on a 48 kHz device: checked when
    # inserted, then decoded and converted as it plays, so "songPlay" waits for nothing and the
    # bell is heard from the start.
    assert send(jack_engine, cmd="insertSongClip", track="a0", audioFile="/usr/share/sounds/freedesktop/stereo/bell.oga") == OK
    reply, took = timed(jack_engine, cmd="songPlay", start=0, end=3)
    assert reply == OK
    assert took < SERVING_WITHIN_S
    heard = capture.record(2.5)
    assert send(jack_engine, cmd="stop") == OK
    assert rms(heard[:len(heard) // 5]) > 0.01
