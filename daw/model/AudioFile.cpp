#include "daw/model/AudioFile.h"
#include "daw/engine/Engine.h"
#include "daw/engine/PlayableAudio.h"

namespace daw
{

AudioFile::AudioFile (Engine& engine, const juce::File& f) : file (f)
{
    if (! file.existsAsFile())
        return;

    // A WAV or AIFF whose data ends before the frames its header announces was cut short.
    if (auto mapped = createMappedReader (file))
        if (! holdsAllItsFrames (*mapped))
            return;

    if (std::unique_ptr<juce::AudioFormatReader> reader { createAudioFileReader (engine.getAudioFormatManager(), file) })
    {
        sampleRate = reader->sampleRate;
        numChannels = (int) reader->numChannels;
        lengthInSamples = reader->lengthInSamples;
    }
}

} // namespace daw
