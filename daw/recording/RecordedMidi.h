#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <optional>

namespace daw
{

/** What a MIDI take leaves behind once it is fitted into the time it may cover. */
struct MidiTake
{
    juce::MidiMessageSequence events;   // time stamps in edit seconds
    double start = 0.0, end = 0.0;      // edit seconds of the clip the take becomes
    int channel = 1;
};

/** Fits the messages a MIDI input recorded (time stamps in edit seconds) into the recorded range
    [start, end]. In punch mode the range is held inside the loop range (and a take that ends before
    the loop starts is dropped); a take lasts at least 0.1 s. Notes that began before the start but
    still sound are moved to the start, other earlier events are dropped; later events are dropped
    except note-offs, which, like any missing note-off, end at the end of the range. Every channel
    message is put on the given channel, or (channel 0) on the first channel found.
    Returns nothing when no event is left. */
std::optional<MidiTake> fitRecordedMidi (const juce::MidiMessageSequence& recorded,
                                         double recordedStart, double recordedEnd,
                                         bool punchInOut, double loopStart, double loopEnd, int channel = 0);

} // namespace daw
