"""Every refusal of the transport, context, input-level, MIDI, tuning and device commands, and the
replies of the ones that answer data, against one running engine."""

ERROR = '{"result": "error", "error":'
BAD_PARAM = ERROR + '"badParam", "param":'
OK = '{"result": "ok"}'

CASES = [
    ('{"cmd":"songPlay","start":2,"loop":true}', ERROR + '"loopWithoutEnd"}'),
    ('{"cmd":"listenerPlay","start":2,"end":null,"loop":true}', ERROR + '"loopWithoutEnd"}'),
    ('{"cmd":"songPlay","start":2,"end":3,"loop":1}', BAD_PARAM + '"loop","value":1}'),
    ('{"cmd":"listenerPlay","start":"2"}', BAD_PARAM + '"start","value":"2"}'),
    ('{"cmd":"songPlay","start":[2,"bars"]}', BAD_PARAM + '"start","value":[2,"bars"]}'),
    ('{"cmd":"listenerPlay","start":0,"end":{}}', BAD_PARAM + '"end","value":{}}'),
    ('{"cmd":"setSongPosition"}', BAD_PARAM + '"pos","value":null}'),
    ('{"cmd":"setListenerPosition","pos":[1,"min"]}', BAD_PARAM + '"pos","value":[1,"min"]}'),
    ('{"cmd":"pauseContext","context":"Song"}',
     BAD_PARAM + '"context","value":"Song","details":"must be \'song\' or \'listener\'"}'),
    ('{"cmd":"resumeContext"}',
     BAD_PARAM + '"context","value":null,"details":"must be \'song\' or \'listener\'"}'),
    ('{"cmd":"followInputLevel","interval":-0.6}',
     BAD_PARAM + '"interval","value":-0.600000,"details":"Cannot be negative"}'),
    ('{"cmd":"followInputLevel","interval":10}',
     BAD_PARAM + '"interval","value":10,"details":"Cannot be < 20 ms"}'),
    ('{"cmd":"setMasterTuning","a":"440"}', ERROR + '"missingParam","param":"a"}'),
    ('{"cmd":"setMasterTuning","a":399.9}',
     BAD_PARAM + '"a","value":399.900000,"details":"not between 400 and 460"}'),
    ('{"cmd":"setMasterTuning","a":460.5}',
     BAD_PARAM + '"a","value":460.500000,"details":"not between 400 and 460"}'),
    ('{"cmd":"midi","data":[144,"x"]}', ERROR + '"badMidiData"}'),
    ('{"cmd":"midi","data":[144,16]}', ERROR + '"badStatus"}'),
    ('{"cmd":"midi","st":145}', ERROR + '"badStatus"}'),
    ('{"cmd":"midi","st":256}', ERROR + '"badStatus"}'),
    ('{"cmd":"midi","st":-16}', ERROR + '"badStatus"}'),
    ('{"cmd":"midi","st":112,"ch":0}', ERROR + '"badStatus"}'),
    ('{"cmd":"midi","st":144,"ch":16}', ERROR + '"badChannel"}'),
    ('{"cmd":"noteOn","tone":60,"channel":16}', ERROR + '"badParam","param":"channel"}'),
    ('{"cmd":"noteOn","tone":60,"channel":1.0}', ERROR + '"missingParam","param":"channel"}'),
    ('{"cmd":"noteOn","channel":0}', ERROR + '"missingParam","param":"tone"}'),
    ('{"cmd":"noteOff","tone":60,"channel":-1}', ERROR + '"badParam","param":"channel"}'),
    ('{"cmd":"noteOff","tone":"60","channel":0}', ERROR + '"missingParam","param":"tone"}'),
    ('{"cmd":"noteOff","tone":60}', ERROR + '"missingParam","param":"channel"}'),
    # Accepted forms around the refusals.
    ('{"cmd":"followInputLevel","interval":19.6}', OK),
    ('{"cmd":"followInputLevel","on":false}', OK),
    ('{"cmd":"setMasterTuning","a":460.00001}', OK),
    ('{"cmd":"setListenerInput","ch":"x"}', OK),
    ('{"cmd":"playTestSound"}', OK),
    ('{"cmd":"stop","discardRecording":true}', OK),
    ('{"cmd":"playing?"}', '{"result": false}'),
    ('{"cmd":"midi","st":192,"ch":0,"d1":5}', OK),
    ('{"cmd":"noteOff","tone":60,"channel":0}', OK),
]


def test_every_refusal_and_data_reply(engine):
    mismatches = []
    for request, reply in CASES:
        answer = engine.request(request)
        if answer != reply:
            mismatches.append((request, answer, reply))
    assert not mismatches


def test_devices_answers_the_device_lists(engine):
    reply = engine.request('{"cmd":"devices"}')
    assert reply.startswith('{"result": {"hosts":[')
    for key in ('"currentHost":', '"audioInputs":', '"audioOutputChannels":', '"midiInputs":', '"midiOutputs":'):
        assert key in reply
    assert reply.endswith("]}}")
