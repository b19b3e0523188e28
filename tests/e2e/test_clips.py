"""Clips, tempo, song-track settings and "dump" through the running engine: the replies of every
command, and the song heard on a private JACK dummy server."""

import base64
import json
import math
import os

import pytest

from midi_files import midi_file
from notification_wait import await_notification
from output_capture import rms, strongest_frequency

OK = '{"result": "ok"}'


def error(code):
    return '{"result": "error", "error":"%s"}' % code


def b64(data):
    return base64.b64encode(data).decode()


def send(engine, **request):
    return engine.request(json.dumps(request))


@pytest.fixture
def files(home):
    folder = os.path.join(home, "files")
    os.makedirs(os.path.join(folder, "folder.wav"))
    open(os.path.join(folder, "empty.wav"), "wb").close()
    with open(os.path.join(folder, "text.wav"), "w") as f:
        f.write("not a recording\n")
    return folder


def test_every_clip_command_answers_as_documented(engine, files):
    good = b64(midi_file([(60, 0, 1)]))
    cases = [
        ({"cmd": "clearSongClips"}, '{"result": "error", "error":"badTrack","track":null}'),
        ({"cmd": "clearSongClips", "track": 26}, error("unknownError")),
        ({"cmd": "clearSongClips", "track": "all"}, OK),
        ({"cmd": "clearListenerClips"}, OK),
        ({"cmd": "insertListenerClip"}, '{"result": "error", "error":"missingParam","param":"clip, midi or audioFile"}'),
        ({"cmd": "insertListenerClip", "clip": "no xml"}, error("invalidClip")),
        ({"cmd": "insertListenerClip", "clip": "<MIDICLIP/>"}, error("unspecifiedClipLength")),
        ({"cmd": "insertListenerClip", "midi": "!!!"}, error("badMidiData")),
        ({"cmd": "insertListenerClip", "midi": good, "track": "x"},
         '{"result": "error", "error":"badParam", "param":"track","value":"x"}'),
        ({"cmd": "insertListenerClip", "audioFile": "rel.wav"},
         '{"result": "error", "error":"badParam", "param":"audioFile","value":"rel.wav","details":"notAnAbsolutePath"}'),
        ({"cmd": "insertListenerClip", "audioFile": files + "/folder.wav"},
         '{"result": "error", "error":"badParam", "param":"audioFile","value":"%s/folder.wav","details":"fileDoesNotExist"}' % files),
        ({"cmd": "insertListenerClip", "audioFile": files + "/empty.wav"}, error("unknownError")),
        ({"cmd": "insertListenerClip", "clip": '<MIDICLIP length="2"/>'}, OK),
        ({"cmd": "insertSongClip"}, '{"result": "error", "error":"missingParam","param":"midi"}'),
        ({"cmd": "insertSongClip", "midi": good, "track": "all"}, '{"result": "error", "error":"badTrack","track":"all"}'),
        ({"cmd": "insertSongClip", "midi": good, "track": 30}, error("badTrack")),
        ({"cmd": "insertSongClip", "midi": b64(b"MThd\0\0\0\6\0\1\0\2"), "track": 0}, error("badMidiData")),
        ({"cmd": "insertSongClip", "midi": good, "track": 0, "unit": "bars"}, error("badUnit")),
        ({"cmd": "insertSongClip", "audioFile": files + "/text.wav", "track": "a0"}, error("couldNotLoadAudioFile")),
        ({"cmd": "insertSongClip", "clip": "<TRACK length=\"1\"/>", "track": 0}, error("couldNotInsertClip")),
        ({"cmd": "insertSongClip", "midi": good, "track": 0}, OK),
        ({"cmd": "loadAudioFile"}, OK),
        ({"cmd": "setSongTempo"}, '{"result": "error", "error":"missingParam","param":"xml"}'),
        ({"cmd": "setSongTempo", "xml": "<TRACK/>"}, error("invalidTempoSequence")),
        ({"cmd": "setSongTempo", "xml": '<TEMPOSEQUENCE><TEMPO startBeat="0" bpm="90"/></TEMPOSEQUENCE>'}, OK),
        ({"cmd": "setListenerTempo"}, '{"result": "error", "error":"missingParam","param":"bpm"}'),
        ({"cmd": "setListenerTempo", "bpm": 90}, OK),
        ({"cmd": "updateSongTrack", "track": "all"}, '{"result": "error", "error":"badTrack","track":"all"}'),
        ({"cmd": "updateSongTrack", "track": 0, "program": 128}, error("badProgram")),
        ({"cmd": "updateSongTrack", "track": 0, "a": 399.9}, error("badA")),
        ({"cmd": "updateSongTrack", "track": 0, "mode": "drums"}, error("badMode")),
        ({"cmd": "updateSongTrack", "track": "a0", "color": "ff00ff00", "reverb": {"wet": 0.2}}, OK),
        ({"cmd": "dump"}, OK),
    ]
    for request, reply in cases:
        assert send(engine, **request) == reply, request


def test_dump_writes_every_song_track_to_the_log(start_engine, home):
    log = os.path.join(home, "engine.log")
    engine = start_engine(args=("-l", log)).wait_ready()
    assert send(engine, cmd="dump") == OK
    engine.stop()
    with open(log) as f:
        lines = [line.rstrip("\n") for line in f]
    first = lines.index("=== SONG TRACKS ===")
    assert lines[first + 1:first + 5] == ["Song Click", "  ch: 10", "Synth 0-14", "  ch: 0"]


def frequency_of(key):
    return 440.0 * 2 ** ((key - 69) / 12)


def test_an_inserted_midi_file_plays_and_follows_the_tuning_of_a(jack_engine, capture):
    # A long A on MIDI track 0 (synthesiser channel 3).
    assert send(jack_engine, cmd="insertSongClip", track=0, midi=b64(midi_file([(69, 0, 16)]))) == OK

    subscriber = jack_engine.subscriber()
    measured = {}
    for a in (440.0, 446.0, 432.0):
        # An accordion holds its tone, which lets the pitch be read closely; and it sends nothing
        # to the chorus, whose moving copies would move the peak read from a short capture.
        assert send(jack_engine, cmd="updateSongTrack", track=0, a=a, program=23) == OK
        assert send(jack_engine, cmd="songPlay", start=0, end=3) == OK
        await_notification(subscriber, "playbackStarted", "song")
        # The attack is left out of the pitch measurement.
        sounding = capture.record(2.0)[capture.sample_rate // 2:]
        assert send(jack_engine, cmd="stop") == OK
        await_notification(subscriber, "playbackStopped", "song")
        assert rms(sounding) > 0.005, a
        measured[a] = strongest_frequency(sounding, capture.sample_rate, 380, 520)

    # Each A moves the note by its own distance from 440 Hz (23 and 32 cents); the sample's own
    # tuning cancels out. Read from a real-time capture on a shared machine, the peak is trusted to
    # two cents here; the engine's unit tests hold the pitch to one cent on a pure sine.
    for a in (446.0, 432.0):
        assert abs(1200 * math.log2((measured[a] / measured[440.0]) / (a / 440.0))) < 2.0, measured


def test_clearing_one_song_track_silences_only_it(jack_engine, capture):
    assert send(jack_engine, cmd="insertSongClip", track=0, midi=b64(midi_file([(60, 0, 16)]))) == OK
    assert send(jack_engine, cmd="insertSongClip", track=13, midi=b64(midi_file([(72, 0, 16)]))) == OK
    assert send(jack_engine, cmd="clearSongClips", track=0) == OK

    subscriber = jack_engine.subscriber()
    assert send(jack_engine, cmd="songPlay", start=0, end=3) == OK
    await_notification(subscriber, "playbackStarted", "song")
    sounding = capture.record(2.0)[capture.sample_rate // 2:]
    assert send(jack_engine, cmd="stop") == OK

    assert rms(sounding) > 0.005
    assert strongest_frequency(sounding, capture.sample_rate, 200, 600) == pytest.approx(frequency_of(72), rel=0.01)


def test_a_real_midi_file_from_a_debian_package_plays(jack_engine, capture):
    path = "/usr/share/games/openttd/baseset/openmsx/tttheme2.mid"
    with open(path, "rb") as f:
        data = f.read()
    for track in range(0, 26):
        assert send(jack_engine, cmd="insertSongClip", track=track, midi=b64(data)) == OK
    subscriber = jack_engine.subscriber()
    assert send(jack_engine, cmd="songPlay", start=0, end=10) == OK
    await_notification(subscriber, "playbackStarted", "song")
    sounding = capture.record(4.0)
    assert send(jack_engine, cmd="stop") == OK
    assert rms(sounding) > 0.001
