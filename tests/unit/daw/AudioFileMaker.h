#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace daw::test
{

/** Cosines at hz: channel c at amplitude 0.5 / (c + 1), so that channels can be told apart. */
juce::AudioBuffer<float> makeCosines (int numChannels, double sampleRate, double hz, double seconds);

/** A mono ramp whose sample i is rampValue (i): every frame says where in the file it comes from. */
juce::AudioBuffer<float> makeRamp (int numFrames);
float rampValue (juce::int64 frame);

/** Writes the buffer through the format's own writer; a layout other than the default writes
    WAV's WAVE_FORMAT_EXTENSIBLE header. False when the format refuses. */
bool writeAudioFile (juce::AudioFormat&, const juce::File&, const juce::AudioBuffer<float>&, double sampleRate,
                     int bitsPerSample, const juce::AudioChannelSet& layout = {}, int qualityIndex = 0);

/** An MP3 of the buffer made by Debian's lame encoder; false when lame is missing or fails. */
bool writeMp3File (const juce::File&, const juce::AudioBuffer<float>&, double sampleRate);

} // namespace daw::test
