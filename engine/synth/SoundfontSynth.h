#pragma once

#include "daw/daw.h"
#include "NoteRetuner.h"

#include <fluidsynth.h>

#include <array>
#include <atomic>

namespace daw
{

/** The engine's synthesiser: plays the MIDI that reaches its track through FluidSynth with one
    SoundFont.

    Every MIDI channel c plays through its own key tuning (bank 1, program c), so MIDI Tuning
    Standard messages can retune single keys of one channel. A master tuning in hertz (440 by
    default) shifts all channels through the coarse and fine tune generators.

    Threads: construction, loadSoundfont, setGain and destruction on the message thread;
    applyToBuffer on the audio (or render) thread, which never locks, waits or allocates (tuning
    messages and tuning selections included, see NoteRetuner); setMasterTuning on any thread.
    Loading a SoundFont never overlaps a rendering block: the audio thread skips blocks while a
    load runs, and the load waits for a block that was already running to finish. */
class SoundfontSynth : public Plugin,
                       private juce::AsyncUpdater
{
public:
    static const char* xmlTypeName;

    explicit SoundfontSynth (const PluginCreationInfo&);
    ~SoundfontSynth() override;

    //==============================================================================
    juce::String getName() const override;
    juce::String getShortName (int suggestedLength) override;
    juce::String getPluginType() override                           { return xmlTypeName; }
    juce::String getSelectableDescription() override;

    void initialise (const PluginInitialisationInfo&) override;
    void deinitialise() override                                    {}
    void reset() override;
    void applyToBuffer (const PluginRenderContext&) override;

    int getNumOutputChannelsGivenInputs (int numInputs) override    { return juce::jmin (numInputs, 2); }
    bool producesAudioWhenNoAudioInput() override                   { return true; }
    bool takesAudioInput() override                                 { return false; }
    bool takesMidiInput() override                                  { return true; }
    bool isSynth() override                                         { return true; }

    /** Nothing of the synthesiser is kept in the edit; its creator loads the SoundFont. */
    void restorePluginStateFromValueTree (const juce::ValueTree&) override {}

    //==============================================================================
    /** Loads a SoundFont in place of the current one. Returns false when the file is the one
        requested last (nothing happens then), when the old SoundFont cannot be unloaded or when
        the new one cannot be loaded. Message thread. */
    bool loadSoundfont (const juce::File&);

    /** Finishes the loads that waited for a file still being read by
        SharedSoundfonts::preloadInBackground: waits for the reading to end, then every such
        synthesiser takes its file. Until then those synthesisers render nothing. Message thread. */
    static void finishLoadsWaitingForPreload();

    /** Wanted frequency of A4, 400 to 500 Hz; other values are refused with a log line. Applied at
        the start of the next block. Any thread. */
    void setMasterTuning (float hertz);
    float getMasterTuning() const noexcept                          { return masterTuning.load(); }

    /** Output gain, limited to 0..10. Reaches the synthesiser at the start of the next block. */
    void setGain (float gain);
    float getGain() const noexcept                                  { return gain.load(); }

    /** Hands one MIDI message to the synthesiser. Audio thread (from applyToBuffer), or any thread
        while nothing renders. Messages of more than 8 bytes make a juce::MidiMessage allocate, so
        the render path calls the raw-byte form. */
    void handleMidiMessage (const juce::MidiMessage&);
    void handleMidiMessage (const juce::uint8* data, int numBytes) noexcept;

    /** Selects tuning bank 1, program c for every channel c and puts every key back in equal
        temperament. */
    void selectTunings();

    /** Sets the coarse and fine tune generators of every channel from the master tuning. */
    void applyMasterTuning();

    /** Writes the log lines the audio thread could not write itself. A timer calls it on the
        message thread; tests may call it directly. */
    void writePendingLogLines();

    /** Samples rendered per synthesiser call; MIDI is dispatched at this granularity. */
    static constexpr int subBlockSize = 32;

private:
    //==============================================================================
    struct LogTimer : public juce::Timer
    {
        explicit LogTimer (SoundfontSynth& s) : owner (s) {}
        void timerCallback() override   { owner.writePendingLogLines(); }
        SoundfontSynth& owner;
    };

    /** A message of the block, by the sample index it is dispatched at. */
    struct TimedMessage
    {
        int position = 0;
        int index = 0;
    };

    void handleAsyncUpdate() override {}

    void handleSystemExclusive (const juce::uint8* data, int numBytes) noexcept;
    void controllerChange (int channel, int controller, int value) noexcept;
    void setGeneratorOnAllChannels (int generator, float value) noexcept;
    int collectBlockMidi (const PluginRenderContext&) noexcept;
    bool loadNow();
    void waitForPreloadOfNewFile();
    void finishLoadWaitingForPreload();
    void stopWaitingForPreload();
    void renderBlock (const PluginRenderContext&) noexcept;
    void alignToSynthesiserSteps();

    //==============================================================================
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::unique_ptr<NoteRetuner> retuner;
    int soundfontId = FLUID_FAILED;
    juce::File soundfontFile;
    std::atomic<bool> isLoading { false };
    std::atomic<bool> waitingForPreload { false };   // set and cleared on the message thread
    std::atomic<float> masterTuning { 440.0f };
    float lastAppliedTuning = 0.0f;

    std::atomic<bool> isRendering { false };
    std::atomic<float> gain { 1.0f };
    float lastAppliedGain = 1.0f;
    std::atomic<int> pendingNoteFailures { 0 };
    std::atomic<int> pendingRefusedTunings { 0 };

    std::array<float, subBlockSize> scratchLeft {}, scratchRight {};
    /** FluidSynth's step, and the samples rendered since its last step boundary. */
    int synthStep = 64;
    int samplesIntoStep = 0;
    std::array<TimedMessage, MidiMessageArray::maxMessages> blockMidi {};

    LogTimer logTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundfontSynth)
};

} // namespace daw

/** The folder "Resources/Soundfonts" beside the running executable (not checked for existence). */
juce::File getSoundfontDirectory();

/** A new, not yet inserted synthesiser from the edit's plugin cache with its gain set and, when the
    file exists, "drums.sf2" or "FluidR3_GM.sf2" of the SoundFont folder loaded; null when the cache
    cannot make one. */
daw::Plugin::Ptr createSoundfontSynth (daw::Edit& edit, double gain, bool drums);
