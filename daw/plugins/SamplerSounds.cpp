/*
 * Decodes sampler sounds from audio files into memory. fromState walks the "SOUND" children of the
 * sampler's state, bounds each one's keys, gain and pan, and resolves its source path. It then
 * calls readFile, which checks the file and decodes up to two channels. A sound that fails is left
 * out, and its message is added to errors. readFile also serves on its own to check a file before
 * it is added.
 */
#include "daw/plugins/SamplerSounds.h"

#include "daw/audiofiles/AudioFileReaders.h"

namespace daw
{

juce::Result SamplerSoundSet::readFile (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    if (! file.existsAsFile())
        return juce::Result::fail ("No such audio file: " + file.getFullPathName());

    auto reader = createAudioFileReader (file);

    if (reader == nullptr)
        return juce::Result::fail ("Not a readable audio file: " + file.getFullPathName());

    if (reader->sampleRate <= 0.0 || reader->numChannels == 0 || reader->lengthInSamples <= 0)
        return juce::Result::fail ("The audio file holds no sound: " + file.getFullPathName());

    // Longer than 600 seconds is refused: at 48000 Hz, more than 28,800,000 frames.
    if ((double) reader->lengthInSamples > maxSoundSeconds * reader->sampleRate)
        return juce::Result::fail ("The audio file is too long for the sampler: " + file.getFullPathName());

    // A file with more than two channels keeps only its first two.
    const int numChannels = (int) juce::jmin (2u, reader->numChannels);
    audio.setSize (numChannels, (int) reader->lengthInSamples);

    // Fills channel 0 from the file's left channel, and channel 1 from its right only when two
    // channels are kept.
    if (! reader->read (&audio, 0, (int) reader->lengthInSamples, 0, true, numChannels > 1))
        return juce::Result::fail ("Could not read the audio file: " + file.getFullPathName());

    // sampleRate is written only on success; on failure the caller's value is left unchanged.
    sampleRate = reader->sampleRate;
    return juce::Result::ok();
}

std::unique_ptr<SamplerSoundSet> SamplerSoundSet::fromState (const juce::ValueTree& samplerState,
                                                             const std::function<juce::File (const juce::String&)>& resolver)
{
    auto set = std::make_unique<SamplerSoundSet>();

    for (auto child : samplerState)
    {
        if (! child.hasType ("SOUND"))
            continue;

        const auto source = child["source"].toString();
        // Absolute sources are used as they are, and relative ones go through the resolver. With
        // no resolver the result is an empty File, which readFile rejects as missing.
        auto file = juce::File::isAbsolutePath (source) ? juce::File (source)
                                                        : (resolver ? resolver (source) : juce::File());
        SamplerSound sound;
        sound.name = child["name"].toString();
        sound.file = file;
        // Absent properties give keyNote 60, the full range 0..127, 0 dB and centre pan. min and
        // max are not reordered here, so a stored minNote above maxNote matches no note.
        sound.keyNote = juce::jlimit (0, 127, (int) child.getProperty ("keyNote", 60));
        sound.minNote = juce::jlimit (0, 127, (int) child.getProperty ("minNote", 0));
        sound.maxNote = juce::jlimit (0, 127, (int) child.getProperty ("maxNote", 127));
        sound.gain = juce::Decibels::decibelsToGain (juce::jlimit (-100.0f, 24.0f, (float) child.getProperty ("gainDb", 0.0f)), -100.0f);
        sound.pan = juce::jlimit (-1.0f, 1.0f, (float) child.getProperty ("pan", 0.0f));

        // A non-finite stored value resets both gain and pan to unity and centre.
        if (! std::isfinite (sound.gain) || ! std::isfinite (sound.pan))
            sound.gain = 1.0f, sound.pan = 0.0f;

        // Checked before reading, so an empty source gets its own message instead of a file error.
        if (source.isEmpty())
        {
            set->errors.add ("A sound has no audio file");
            continue;
        }

        const auto result = readFile (file, sound.audio, sound.fileSampleRate);

        if (result.failed())
        {
            set->errors.add (result.getErrorMessage());
            continue;
        }

        set->sounds.push_back (std::move (sound));
    }

    return set;
}

} // namespace daw
