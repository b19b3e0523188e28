#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace daw
{

/** One sound of the sampler, decoded into memory: played on the keys minNote..maxNote, at its
    recorded pitch on keyNote. */
struct SamplerSound
{
    juce::String name;
    juce::File file;
    juce::AudioBuffer<float> audio;
    double fileSampleRate = 44100.0;
    int keyNote = 60, minNote = 0, maxNote = 127;
    float gain = 1.0f, pan = 0.0f;
};

/** The sounds of a sampler's state ("SOUND" children), decoded on the message thread. A sound
    whose file cannot be read is left out, and its error kept. */
struct SamplerSoundSet
{
    std::vector<SamplerSound> sounds;
    juce::StringArray errors;

    static constexpr double maxSoundSeconds = 600.0;

    /** Reads every "SOUND" child; `source` paths that are not absolute are resolved by the
        resolver when given. Message thread. */
    static std::unique_ptr<SamplerSoundSet> fromState (const juce::ValueTree& samplerState,
                                                       const std::function<juce::File (const juce::String&)>& resolver);

    /** Decodes one file, or explains why it cannot be used. */
    static juce::Result readFile (const juce::File&, juce::AudioBuffer<float>& audio, double& sampleRate);
};

} // namespace daw
