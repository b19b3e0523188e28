#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace daw
{

class Engine;

/** What the engine needs to know about an audio file, from the file's first read (AudioFileCheck:
    a child process reads a new file through once; its verdict is kept). Invalid when the file is
    missing, not a regular readable file (a folder, FIFO, device or socket is never opened), in no
    format the engine reads, or broken so that its decoder fails. */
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
    /** Why the file is not valid ("a FIFO", "not in a format the engine reads", ...). */
    const juce::String& getWhyInvalid() const { return whyInvalid; }

private:
    juce::File file;
    double sampleRate = 0.0;
    int numChannels = 0;
    juce::int64 lengthInSamples = -1;
    juce::String whyInvalid;
};

} // namespace daw
