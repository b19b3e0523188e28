#include "engine/Tembrel.h"
#include "engine/EngineClock.h"
#include "engine/MessageThreadCall.h"
#include "protocol/JsonQuote.h"
#include "engine/midi/PackedMidi.h"

#include <sstream>

namespace
{
    /** The raw byte at an index, 0 where the message is shorter. */
    int rawByte (const juce::MidiMessage& message, int index)
    {
        return index < message.getRawDataSize() ? (int) message.getRawData()[index] : 0;
    }

    void logMissingVirtualInput()
    {
        juce::Logger::writeToLog ("injectMidi: no virtual MIDI input, the message reaches no edit");
    }
}

void Tembrel::injectMidi (const juce::MidiMessage& message, bool publish)
{
    auto copy = message;
    copy.setTimeStamp (engineClockSeconds());

    callOnMessageThread ([this, copy, publish]
    {
        juce::Logger::writeToLog ("inject single MIDI");

        if (virtualMidiInput != nullptr)
            virtualMidiInput->handleIncomingMidiMessage (copy);
        else
            logMissingVirtualInput();

        if (publish)
            handleIncomingMidiMessage (nullptr, copy);
    });
}

void Tembrel::injectMidi (const juce::Array<juce::MidiMessage>& messages, bool publish)
{
    const double timeStamp = engineClockSeconds();
    juce::Array<juce::MidiMessage> stamped;

    for (auto& m : messages)
    {
        stamped.add (m);
        stamped.getReference (stamped.size() - 1).setTimeStamp (timeStamp);
    }

    callOnMessageThread ([this, stamped, publish]
    {
        juce::Logger::writeToLog ("inject MIDI array " + juce::String (stamped.size()));

        if (stamped.isEmpty())
            return;

        // Every message reaches the edit before the first echo, so a retune, its note and the
        // retune back arrive together.
        if (virtualMidiInput != nullptr)
        {
            for (auto& m : stamped)
                virtualMidiInput->handleIncomingMidiMessage (m);
        }
        else
        {
            logMissingVirtualInput();
        }

        if (publish)
            for (auto& m : stamped)
                handleIncomingMidiMessage (nullptr, m);
    });
}

std::string Tembrel::midiMessageText (const juce::MidiInput* source, const juce::MidiMessage& message)
{
    const int status = rawByte (message, 0);

    std::ostringstream out;
    out << "{\"msg\":\"midi\",\"time\":" << toFixedText (message.getTimeStamp())
        << ",\"device\":" << (source != nullptr ? quoteJson (source->getName()) : std::string ("\"virtual\""))
        << ",\"data\":" << (juce::uint32) midiMessageToPackedInt (message)
        << ",\"st\":" << (status & 0xF0)
        << ",\"ch\":" << (status & 0x0F)
        << ",\"d1\":" << rawByte (message, 1)
        << ",\"d2\":" << rawByte (message, 2)
        << "}";
    return out.str();
}

void Tembrel::handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message)
{
    keyboardState.processNextMidiEvent (message);
    juce::Logger::writeToLog (midiMessageText (source, message));
}

bool Tembrel::setListenerInput (int channel)
{
    const juce::ScopedLock sl (listenerLock);
    listenerInputChannel = channel;
    return true;
}

void Tembrel::setMasterTuning (float)
{
}
