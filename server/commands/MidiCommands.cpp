/*
 * Runs the MIDI and tuning commands: each reads its parameters with a reader from MidiRequests,
 * returns that reader's refusal unchanged, and otherwise calls the engine and replies ok. midi,
 * noteOn and noteOff share inject, which takes the reader as a function pointer.
 */
#include "server/commands/Commands.h"
#include "server/commands/MidiRequests.h"
#include "engine/Tembrel.h"
#include "protocol/ReplyJson.h"

namespace
{
    using MidiReader = std::string (*) (const RequestValue&, MidiInjection&);

    std::string inject (Tembrel& engine, const RequestValue& request, MidiReader read)
    {
        MidiInjection injection;
        // Every message is read and checked before the first engine call, so a refused request
        // injects nothing.
        auto refusal = read (request, injection);

        if (! refusal.empty())
            return refusal;

        // noteOn sets asOneCall so its retune, note on and tuning reset share one time stamp; midi
        // and noteOff inject each message in its own call.
        if (injection.asOneCall)
            engine.injectMidi (injection.messages, injection.publish);
        else
            for (auto& message : injection.messages)
                engine.injectMidi (message, injection.publish);

        return okReply();
    }
}

std::string setListenerInputCommand (Tembrel& engine, const RequestValue& request)
{
    // The operation's result says nothing the client could act on.
    engine.setListenerInput (readListenerInputChannel (request));
    return okReply();
}

std::string setMasterTuningCommand (Tembrel& engine, const RequestValue& request)
{
    float hz = 440.0f;
    auto refusal = readMasterTuningRequest (request, hz);

    if (! refusal.empty())
        return refusal;

    engine.setMasterTuning (hz);
    return okReply();
}

std::string midiCommand (Tembrel& engine, const RequestValue& request)
{
    return inject (engine, request, readMidiRequest);
}

std::string noteOnCommand (Tembrel& engine, const RequestValue& request)
{
    return inject (engine, request, readNoteOnRequest);
}

std::string noteOffCommand (Tembrel& engine, const RequestValue& request)
{
    return inject (engine, request, readNoteOffRequest);
}
