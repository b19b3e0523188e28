#pragma once

#include <juce_core/juce_core.h>

namespace daw
{

/** The file of pass n (from 1) of a loop recording: "<recorded name>_take_<n>" with the same
    extension, beside the recorded file. */
juce::File getLoopTakeFile (const juce::File& recorded, int pass);

/** Splits a loop recording (one WAV file, the passes one after the other) into one WAV file per
    pass of passLength sample frames; the last pass keeps what was recorded of it. Only when every
    take file is complete is the recorded file removed; otherwise the takes written so far are
    removed and the recorded file stays as it was. Returns the take files in pass order, or
    nothing when the file was left whole. Message thread (it reads and writes whole files). */
juce::Array<juce::File> splitIntoLoopTakes (const juce::File& recorded, juce::int64 passLength);

} // namespace daw
