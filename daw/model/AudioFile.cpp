#include "daw/model/AudioFile.h"
#include "daw/audiofiles/AudioFileCheck.h"

namespace daw
{

AudioFile::AudioFile (Engine&, const juce::File& f) : file (f)
{
    // Known from the file's first read (in the checker's child process), never parsed here.
    const auto verdict = AudioFileCheck::check (file);

    if (! verdict.ok)
    {
        whyInvalid = verdict.whyNot;
        return;
    }

    sampleRate = verdict.sampleRate;
    numChannels = verdict.numChannels;
    lengthInSamples = verdict.lengthInSamples;
}

} // namespace daw
