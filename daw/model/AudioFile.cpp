#include "daw/model/AudioFile.h"
#include "daw/engine/Engine.h"

namespace daw
{

AudioFile::AudioFile (Engine& engine, const juce::File& f) : file (f)
{
    if (! file.existsAsFile())
        return;

    if (std::unique_ptr<juce::AudioFormatReader> reader { engine.getAudioFormatManager().createReaderFor (file) })
    {
        sampleRate = reader->sampleRate;
        numChannels = (int) reader->numChannels;
        lengthInSamples = reader->lengthInSamples;
    }
}

} // namespace daw
