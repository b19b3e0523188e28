#include "engine/Tembrel.h"
#include "engine/EngineClock.h"
#include "engine/MessageThreadCall.h"
#include "protocol/Notifications.h"
#include "engine/midi/PackedMidi.h"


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

void Tembrel::deliverToVirtualInput (const juce::MidiMessage* messages, int numMessages)
{
    // Straight from the thread the request came in on, as a MIDI input thread would: live MIDI is
    // placed by its arrival stamp, one block after it arrived, so it must be queued for the audio
    // thread within that block. The hop to the message thread that logs and publishes it took
    // longer than a block now and then on a loaded machine, and the note then sounded late.
    // The virtual input lives as long as the engine; its consumers come and go under its lock.
    if (virtualMidiInput == nullptr || MessageThreadCaller::getInstance().isShuttingDown())
        return;

    for (int i = 0; i < numMessages; ++i)
        virtualMidiInput->handleIncomingMidiMessage (messages[i]);
}

void Tembrel::injectMidi (const juce::MidiMessage& message, bool publish)
{
    auto copy = message;
    copy.setTimeStamp (engineClockSeconds());
    deliverToVirtualInput (&copy, 1);

    callOnMessageThread ([this, copy, publish]
    {
        juce::Logger::writeToLog ("inject single MIDI");

        if (virtualMidiInput == nullptr)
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

    // Every message reaches the edit before the first echo, so a retune, its note and the retune
    // back arrive together.
    deliverToVirtualInput (stamped.begin(), stamped.size());

    callOnMessageThread ([this, stamped, publish]
    {
        juce::Logger::writeToLog ("inject MIDI array " + juce::String (stamped.size()));

        if (stamped.isEmpty())
            return;

        if (virtualMidiInput == nullptr)
            logMissingVirtualInput();

        if (publish)
            for (auto& m : stamped)
                handleIncomingMidiMessage (nullptr, m);
    });
}

std::string Tembrel::midiMessageText (const juce::MidiInput* source, const juce::MidiMessage& message)
{
    return midiNotification (message.getTimeStamp(), source != nullptr ? source->getName() : juce::String ("virtual"),
                             (juce::uint32) midiMessageToPackedInt (message),
                             rawByte (message, 0), rawByte (message, 1), rawByte (message, 2));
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
