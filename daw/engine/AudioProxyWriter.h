#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace daw
{

/** Writes a playable copy of an audio file: decoded, converted to the given sample rate, at most
    two channels, as a 32-bit float WAV. The copy is written in pieces, so memory stays small
    whatever the length, under a temporary name that becomes the target's only when complete.
    Returns false (leaving nothing behind) when the source cannot be read or the disk refuses. */
bool writeAudioProxy (juce::AudioFormatReader& source, const juce::File& target, double sampleRate);

/** Frames a conversion of numSourceFrames frames from one rate to another produces. */
juce::int64 convertedLength (juce::int64 numSourceFrames, double sourceRate, double destRate);

} // namespace daw
