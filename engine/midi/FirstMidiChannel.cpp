/*
 * Scans a MIDI sequence in order and returns the channel of the first channel message, statuses
 * 0x80 to 0xEF, or 0 when none is found.
 */
#include "FirstMidiChannel.h"

int firstMidiChannel (const juce::MidiMessageSequence& sequence)
{
    for (const auto* event : sequence)
    {
        const auto& message = event->message;

        if (message.getRawDataSize() < 1)
            continue;

        const auto status = message.getRawData()[0];

        if (status >= 0x80 && status < 0xf0)
            return message.getChannel();
    }

    return 0;
}
