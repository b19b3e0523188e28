#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace daw
{

class Engine;

/** What the engine needs to know about an audio file; read when constructed. Invalid when the file
    is missing, a folder, empty, in no format the engine reads, or a WAV or AIFF cut short. */
class AudioFile
{
public:
    AudioFile (Engine&, const juce::File&);

    const juce::File& getFile() const     { return file; }
    bool isValid() const                  { return sampleRate > 0.0 && lengthInSamples >= 0; }
    double getLength() const              { return sampleRate > 0.0 ? (double) lengthInSamples / sampleRate : 0.0; }
    double getSampleRate() const          { return sampleRate; }
    int getNumChannels() const            { return numChannels; }
    juce::int64 getLengthInSamples() const { return lengthInSamples; }

private:
    juce::File file;
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 lengthInSamples = -1;
};

} // namespace daw
