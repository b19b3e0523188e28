"""Audio host, devices and settings through the running engine: the six device commands, switching
between a private JACK dummy server and ALSA's null device, the "Audio Settings" dialog, and a JACK
server that dies and comes back during playback."""

import json
import os
import subprocess
import tempfile
import time

import pytest

from conftest import Engine
from output_capture import OutputCapture, rms, strongest_frequency
from test_playback import next_notification as next_notification_text

OK = '{"result": "ok"}'
JACK_RATE = 44100
JACK_NAME = "tembrel-e2e-devices"

# ALSA's null PCM, listed by JUCE's ALSA type under its description.
ASOUNDRC = """
pcm.tembrelnull {
    type null
    hint { show on description "Tembrel Null" }
}
"""


def next_notification(subscriber, wanted, timeout=10.0):
    """The first notification for which wanted(parsed) holds, parsed, and the texts seen on the way."""
    text, seen = next_notification_text(subscriber, wanted, timeout)
    return json.loads(text), seen


def audio_status(message):
    return message["msg"] == "audioStatusChange"


class JackServer:
    """A private JACK dummy server that a test can stop and start again under the same name."""

    def __init__(self, name, rate):
        self.name, self.rate, self.process = name, rate, None

    def start(self):
        realtime = [] if os.geteuid() == 0 else ["-r"]
        self.process = subprocess.Popen(
            ["jackd", "-n", self.name, *realtime, "-d", "dummy", "-r", str(self.rate), "-p", "512"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        env = dict(os.environ, JACK_DEFAULT_SERVER=self.name)
        subprocess.run(["jack_wait", "-w", "-t", "10"], env=env, check=True, stdout=subprocess.DEVNULL)

    def stop(self):
        if self.process is not None and self.process.poll() is None:
            self.process.terminate()
            self.process.wait(timeout=10)
        self.process = None


@pytest.fixture(scope="module")
def jack():
    server = JackServer(JACK_NAME, JACK_RATE)
    server.start()
    yield server
    server.stop()


@pytest.fixture(scope="module")
def module_engine(display, jack):
    """One engine for the module (its HOME declares ALSA's null device, so it starts on ALSA)."""
    with tempfile.TemporaryDirectory(prefix="tembrel-home-") as home:
        with open(os.path.join(home, ".asoundrc"), "w") as f:
            f.write(ASOUNDRC)
        engine = Engine(display, home, jack_server=jack.name)
        # A change of host closes the device, waits the 1.5 s JUCE waits for every host change and
        # opens JACK clients; on a busy machine that has taken over 5 s. A reply missed by the
        # time-out would leave the module's request socket unusable for every later test.
        engine.request_timeout_ms = 30000
        engine.wait_ready()
        yield engine
        engine.stop()


@pytest.fixture
def device_engine(module_engine):
    """The module's engine on the JACK server's "system" device, whatever the test before did."""
    if settings(module_engine)["outputDevice"] != "system":
        assert module_engine.request('{"cmd":"setAudioHost","host":"JACK"}') == OK
        assert module_engine.request('{"cmd":"setDevices","audioInput":"system","audioOutput":"system"}') == OK
    module_engine.request('{"cmd":"stop"}')
    assert settings(module_engine)["outputDevice"] == "system"
    return module_engine


def devices(engine):
    return json.loads(engine.request('{"cmd":"devices"}'))["result"]


def settings(engine):
    return json.loads(engine.request('{"cmd":"getAudioSettings"}'))["result"]


def note_frequency(engine, capture, tone):
    assert engine.request(json.dumps({"cmd": "noteOn", "tone": tone, "channel": 0})) == OK
    signal = capture.record(1.0)
    assert engine.request(json.dumps({"cmd": "noteOff", "tone": tone, "channel": 0})) == OK
    sounding = signal[capture.sample_rate // 10:]
    assert rms(sounding) > 0.01
    return strongest_frequency(sounding, capture.sample_rate, 200, 600)


def a4_frequency(engine, jack):
    """The measured pitch of A4 (tone 69) played through the listener, heard on the JACK server."""
    capture = OutputCapture(jack.name)
    try:
        return note_frequency(engine, capture, 69)
    finally:
        capture.close()


def song_range_wall_time(engine, subscriber):
    """Plays song seconds 1 to 2 and returns the wall-clock time from "playbackStarted" (sent when
    the range begins, after the lead-in) to "playbackStopped", and the song positions seen."""
    assert engine.request('{"cmd":"songPlay","start":[1,"s"],"end":[2,"s"]}') == OK
    next_notification(subscriber, lambda m: m["msg"] == "playbackStarted")
    started = time.monotonic()
    _, seen = next_notification(subscriber, lambda m: m["msg"] == "playbackStopped")
    positions = [json.loads(t)["songPos"] for t in seen
                 if json.loads(t)["msg"] == "time" and "songPos" in json.loads(t)]
    return time.monotonic() - started, positions


# -- requests and replies ---------------------------------------------------------------------

def bad_param(name, value):
    return '{"result": "error", "error":"badParam", "param":"%s","value":%s}' % (name, value)


@pytest.mark.parametrize("request_text, reply", [
    ('{"cmd":"setAudioHost"}', '{"result": "error", "error":"missingParam","param":"host"}'),
    ('{"cmd":"setAudioHost","host":7}', '{"result": "error", "error":"missingParam","param":"host"}'),
    ('{"cmd":"setAudioHost","host":"Nope"}', '{"result": "error", "error":"noSuchHost"}'),
    ('{"cmd":"setAudioHost","host":"jack"}', '{"result": "error", "error":"noSuchHost"}'),
    ('{"cmd":"setAudioHost","host":"JACK"}', OK),
    ('{"cmd":"setDevices","audioOutput":5}', bad_param("audioOutput", "5")),
    ('{"cmd":"setDevices","audioInput":false}', bad_param("audioInput", "false")),
    ('{"cmd":"setDevices","audioOutput":"No Such Card"}',
     '{"result": "error", "error":"noSuchDevice","device":"No Such Card"}'),
    ('{"cmd":"setDevices"}', OK),
    ('{"cmd":"setDevices","midiInputs":"all","midiPlayback":true}', OK),
    ('{"cmd":"setAudioSettings","sampleRate":22049}', bad_param("sampleRate", "22049")),
    ('{"cmd":"setAudioSettings","sampleRate":"48000"}', bad_param("sampleRate", '"48000"')),
    ('{"cmd":"setAudioSettings","bufferSize":2049,"sampleRate":1}', bad_param("sampleRate", "1")),
    ('{"cmd":"setAudioSettings","bufferSize":15}', bad_param("bufferSize", "15")),
    ('{"cmd":"setAudioSettings","sampleRate":"auto","bufferSize":"auto"}', OK),
    ('{"cmd":"setAudioSettings"}', OK),
    ('{"cmd":"restartAudio"}', OK),
])
def test_device_requests_get_their_replies(device_engine, request_text, reply):
    before = settings(device_engine)
    assert device_engine.request(request_text) == reply
    if "error" in reply:
        assert settings(device_engine) == before
    assert device_engine.request('{"cmd":"echo"}') == '{"cmd":"echo"}'


def test_audio_settings_describe_the_open_jack_device(device_engine):
    assert device_engine.request('{"cmd":"getAudioSettings"}') == \
        '{"result": {"inputDevice":"system","outputDevice":"system","bufferSize":512,"sampleRate":%d}}' % JACK_RATE
    listed = devices(device_engine)
    assert listed["currentHost"] == "JACK"
    assert listed["hosts"] == ["ALSA", "JACK"]
    assert listed["currentSampleRate"] == JACK_RATE


# -- switching hosts and settings on real devices ---------------------------------------------

def test_switching_to_alsa_and_back_keeps_pitch_and_timing(device_engine, jack):
    subscriber = device_engine.subscriber()

    assert device_engine.request('{"cmd":"setAudioHost","host":"ALSA"}') == OK
    status, _ = next_notification(subscriber, lambda m: audio_status(m) and m["devices"]["currentHost"] == "ALSA")
    assert "Tembrel Null" in [d["name"] for d in status["devices"]["audioOutputs"]]

    assert device_engine.request(
        '{"cmd":"setDevices","audioOutput":"Tembrel Null","audioInput":"Tembrel Null"}') == OK
    assert device_engine.request('{"cmd":"setAudioSettings","sampleRate":96000,"bufferSize":256}') == OK
    assert settings(device_engine) == {"inputDevice": "Tembrel Null", "outputDevice": "Tembrel Null",
                                       "bufferSize": 256, "sampleRate": 96000}
    assert devices(device_engine)["currentSampleRate"] == 96000

    # A device that cannot be opened leaves the engine serving and the setup as it was.
    assert device_engine.request('{"cmd":"setDevices","audioOutput":"hw:99"}') == \
        '{"result": "error", "error":"noSuchDevice","device":"hw:99"}'
    assert settings(device_engine)["outputDevice"] == "Tembrel Null"

    assert device_engine.request('{"cmd":"setAudioHost","host":"JACK"}') == OK
    status, _ = next_notification(subscriber, lambda m: audio_status(m) and m["devices"]["currentHost"] == "JACK"
                                  and m["devices"]["currentSampleRate"] == JACK_RATE)
    assert status["devices"]["currentAudioOutput"] == "system"
    assert settings(device_engine)["sampleRate"] == JACK_RATE

    # The song plays its one-second range in real time at the server's rate (a context still on
    # 48 kHz would take 1.088 s, one on 96 kHz 0.46 s).
    wall, positions = song_range_wall_time(device_engine, subscriber)
    assert 0.97 < wall < 1.07, wall
    assert positions and all(1.0 <= p <= 2.05 for p in positions), positions

    assert abs(a4_frequency(device_engine, jack) - 440.0) < 3.0


def test_switching_while_the_song_plays_stops_it_cleanly(device_engine):
    subscriber = device_engine.subscriber()
    assert device_engine.request('{"cmd":"songPlay","start":[0,"s"],"end":[30,"s"]}') == OK
    next_notification(subscriber, lambda m: m["msg"] == "playbackStarted")

    assert device_engine.request('{"cmd":"setAudioHost","host":"ALSA"}') == OK
    stopped, _ = next_notification(subscriber, lambda m: m["msg"] == "playbackStopped")
    assert stopped == {"msg": "playbackStopped", "context": "song"}
    assert device_engine.request('{"cmd":"playing?"}') == '{"result": false}'

    assert device_engine.request('{"cmd":"setAudioHost","host":"JACK"}') == OK
    next_notification(subscriber, lambda m: audio_status(m) and m["devices"]["currentSampleRate"] == JACK_RATE)


# -- the dialog --------------------------------------------------------------------------------

def top_level_titles(display):
    tree = subprocess.run(["xwininfo", "-root", "-tree"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, text=True, check=True).stdout
    return tree


def test_show_settings_opens_the_dialog_and_closing_it_changes_nothing(device_engine, display):
    before_devices, before_settings = devices(device_engine), settings(device_engine)
    assert '"Audio Settings"' not in top_level_titles(display)

    assert device_engine.request('{"cmd":"showSettings"}') == OK
    deadline = time.monotonic() + 5
    while '"Audio Settings"' not in top_level_titles(display) and time.monotonic() < deadline:
        time.sleep(0.1)
    assert '"Audio Settings"' in top_level_titles(display)

    env = dict(os.environ, DISPLAY=display)
    # Escape closes a JUCE dialog; without a window manager the dialog is given the focus first.
    # The window may be listed a moment before it can take the focus, so the key is sent again
    # until the dialog has gone.
    deadline = time.monotonic() + 10
    while '"Audio Settings"' in top_level_titles(display) and time.monotonic() < deadline:
        subprocess.run(["xdotool", "search", "--name", "^Audio Settings$", "windowfocus", "--sync", "key", "Escape"],
                       env=env, stderr=subprocess.DEVNULL, timeout=5)
        time.sleep(0.2)
    assert '"Audio Settings"' not in top_level_titles(display)

    assert devices(device_engine) == before_devices
    assert settings(device_engine) == before_settings


# -- the JACK server goes away and comes back --------------------------------------------------

def test_a_dying_jack_server_stops_playback_and_its_return_brings_sound_back(device_engine, jack):
    subscriber = device_engine.subscriber()
    assert device_engine.request('{"cmd":"songPlay","start":[0,"s"],"end":[30,"s"]}') == OK
    next_notification(subscriber, lambda m: m["msg"] == "playbackStarted")

    jack.stop()
    stopped, seen = next_notification(subscriber, lambda m: m["msg"] == "playbackStopped")
    assert stopped == {"msg": "playbackStopped", "context": "song"}
    lost = lambda m: audio_status(m) and m["devices"]["currentSampleRate"] == 0
    if not any(lost(json.loads(t)) for t in seen):
        next_notification(subscriber, lost)
    assert device_engine.request('{"cmd":"playing?"}') == '{"result": false}'

    jack.start()
    back, _ = next_notification(subscriber, lambda m: audio_status(m) and m["devices"]["currentSampleRate"] == JACK_RATE,
                                timeout=20)
    assert back["devices"]["currentHost"] == "JACK"
    assert back["devices"]["currentAudioOutput"] == "system"

    assert abs(a4_frequency(device_engine, jack) - 440.0) < 3.0
