#pragma once

#include "daw/plugins/BuiltInPlugin.h"
#include "daw/plugins/RealtimeSwap.h"
#include "daw/plugins/SamplerSounds.h"
#include "daw/plugins/StateWatcher.h"

#include <array>

namespace daw
{

/** Plays audio files from MIDI notes. Each "SOUND" child of the state names a file (`source`),
    the key it sounds at its recorded pitch (`keyNote`), its key range (`minNote`..`maxNote`), its
    gain (`gainDb`) and pan (-1..1). A note plays every sound whose range holds it, transposed by
    its distance from the sound's key note, until the note ends (then fades over a short release)
    or the file does. Sixteen voices; the oldest gives way when all sound.

    Files are decoded on the message thread whenever the sounds change and handed to the audio
    thread without locks; sounding notes stop when the sounds are replaced. */
class SamplerPlugin : public BuiltInPlugin
{
public:
    explicit SamplerPlugin (const PluginCreationInfo&);
    ~SamplerPlugin() override;

    static const char* xmlTypeName;
    static constexpr int numVoices = 16;
    static constexpr double releaseSeconds = 0.01;

    juce::String getName() const override                   { return "Sampler"; }
    juce::String getPluginType() override                   { return xmlTypeName; }
    bool takesMidiInput() override                          { return true; }
    bool takesAudioInput() override                         { return false; }
    bool isSynth() override                                 { return true; }

    void initialise (const PluginInitialisationInfo&) override;
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;

    /** Adds a sound from a file; fails, changing nothing, when the file is not usable audio. */
    juce::Result addSound (const juce::File&, const juce::String& name, int keyNote, int minNote, int maxNote,
                           float gainDb = 0.0f, float pan = 0.0f);
    void removeSound (int index);
    int getNumSounds() const;

    /** Why sounds of the state were left out when they were last read. */
    juce::StringArray getLoadErrors() const                 { return loadErrors; }

    /** Overall level, -100..12 dB. */
    const AutomatableParameter::Ptr levelDb;

private:
    struct Voice
    {
        const SamplerSound* sound = nullptr;
        int note = -1, channel = 0;
        double position = 0.0, increment = 1.0;
        float gainLeft = 1.0f, gainRight = 1.0f;
        juce::ADSR envelope;
        juce::uint32 startOrder = 0;
    };

    RealtimeSwap<SamplerSoundSet> sounds;
    StateWatcher soundsWatcher;
    juce::StringArray loadErrors;
    std::array<Voice, numVoices> voices;
    double sampleRate = 44100.0;
    juce::uint32 noteCounter = 0;

    void reloadSounds();
    void startNote (const SamplerSoundSet&, int channel, int note, float velocity) noexcept;
    void stopNote (int channel, int note) noexcept;
    void stopAllVoices() noexcept;
    void renderVoices (juce::AudioBuffer<float>&, int start, int num) noexcept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplerPlugin)
};

} // namespace daw
