#pragma once

#include "daw/daw.h"
#include "ChannelStateMirror.h"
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
    default) shifts all channels through the coarse and fine tune generators. FluidSynth's reverb
    and chorus are on, with its default settings, so controllers 91 and 93 set each channel's
    sends; their parallel region runs on the rendering thread itself (InlineParallelRegions).

    Live playback and renders play through two FluidSynth instances on the same SoundFont. The
    live one keeps its channels' state for as long as the device's rate stays; the one for renders
    starts afresh (from FluidSynth's defaults) at every initialise, so a render does not depend on
    what was played before it and takes voices that have never sounded. Both take on the channel
    settings kept by keepChannelSetting whenever they are initialised.

    FluidSynth starts notes only at the beginnings of its 64-sample steps. The steps are counted
    from an instance's first sample, and each block where playback starts or jumps (all notes off
    while playing) drops what is left of the current step, so that the steps begin again at that
    block's first sample. A message is handed over at the 32-sample mark before it, so each note
    starts at the step beginning nearest to it.

    Threads: construction, initialise, loadSoundfont, setGain, keepChannelSetting and destruction
    on the message thread; applyToBuffer on the audio (or render) thread, which never locks, waits
    or allocates (tuning messages, tuning selections, reverb and chorus included, see NoteRetuner);
    setMasterTuning and setReverbAndChorus on any thread. Loading a SoundFont or starting a new
    instance never overlaps a rendering block: the audio thread skips blocks while either runs,
    and both wait for a block that was already running to finish. */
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

    /** Switches FluidSynth's reverb and chorus (on by default) on or off from the next block.
        Any thread. */
    void setReverbAndChorus (bool on)                               { effectsWanted.store (on); }
    bool getReverbAndChorus() const noexcept                        { return effectsWanted.load(); }

    /** Keeps a channel message (controller, program change, pitch bend, pressure) that the
        synthesiser is to hold from its next fresh start on, even when no graph plays it now: the
        track's settings travel live as MIDI, and reach the synthesiser only while a graph reads
        them. Message thread. */
    void keepChannelSetting (const juce::MidiMessage&);

    /** Hands one MIDI message to the live synthesiser. Audio thread (from applyToBuffer), or any
        thread while nothing renders. Messages of more than 8 bytes make a juce::MidiMessage allocate, so
        the render path calls the raw-byte form. */
    void handleMidiMessage (const juce::MidiMessage&);
    void handleMidiMessage (const juce::uint8* data, int numBytes) noexcept;

    /** Selects tuning bank 1, program c for every channel c and puts every key back in equal
        temperament (both instances). */
    void selectTunings();

    /** Sets the coarse and fine tune generators of every channel of the live instance from the
        master tuning. */
    void applyMasterTuning();

    /** Writes the log lines the audio thread could not write itself. A timer calls it on the
        message thread; tests may call it directly. */
    void writePendingLogLines();

    /** Samples rendered per synthesiser call, each call ending on a multiple of this many samples
        from the instance's start; MIDI is dispatched at this granularity. */
    static constexpr int subBlockSize = 32;

    /** FluidSynth's step: it renders this many samples at a time and applies what it was handed
        at the beginning of the next step. */
    static constexpr int gridSize = 64;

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

    /** One FluidSynth synthesiser and what the plugin keeps track of for it. */
    struct Instance
    {
        Instance() = default;
        ~Instance();

        fluid_synth_t* synth = nullptr;
        std::unique_ptr<NoteRetuner> retuner;
        int soundfontId = FLUID_FAILED;
        double sampleRate = 0.0;
        float lastAppliedTuning = 0.0f;     // 0: none, the next block applies masterTuning
        float lastAppliedGain = 1.0f;
        bool effectsApplied = true;
        juce::int64 framesRendered = 0;     // from its first sample

        JUCE_DECLARE_NON_COPYABLE (Instance)
    };

    void handleAsyncUpdate() override {}

    std::unique_ptr<Instance> makeInstance (double sampleRate);
    bool loadInto (Instance&, const juce::File&);
    void startFromKeptSettings (Instance&);
    void waitForRenderingBlock();
    void renderBlock (Instance&, const PluginRenderContext&) noexcept;
    void restartGrid (Instance&) noexcept;
    int collectBlockMidi (const PluginRenderContext&) noexcept;

    void handleMidiMessage (Instance&, const juce::uint8* data, int numBytes) noexcept;
    void handleSystemExclusive (Instance&, const juce::uint8* data, int numBytes) noexcept;
    void controllerChange (Instance&, int channel, int controller, int value) noexcept;
    static void selectTunings (Instance&);
    void applyMasterTuning (Instance&) noexcept;
    static void setGeneratorOnAllChannels (Instance&, int generator, float value) noexcept;
    static void applyReverbAndChorus (Instance&, bool on) noexcept;

    bool loadNow();
    void waitForPreloadOfNewFile();
    void finishLoadWaitingForPreload();
    void stopWaitingForPreload();

    //==============================================================================
    fluid_settings_t* settings = nullptr;

    // Live playback plays the first; every render plays a second one, started afresh from the
    // defaults and the kept settings whenever the plugin is initialised, so that renders do not
    // depend on what was played before them.
    std::unique_ptr<Instance> live, offline;

    juce::File soundfontFile;
    juce::File loadedFile;                           // what the instances hold; none after a failure
    std::atomic<bool> isLoading { false };
    std::atomic<bool> waitingForPreload { false };   // set and cleared on the message thread
    std::atomic<float> masterTuning { 440.0f };

    std::atomic<bool> isRendering { false };
    std::atomic<float> gain { 1.0f };
    std::atomic<bool> effectsWanted { true };
    std::atomic<int> pendingNoteFailures { 0 };
    std::atomic<int> pendingRefusedTunings { 0 };
    ChannelStateMirror channelSettings;

    std::array<float, gridSize> scratchLeft {}, scratchRight {};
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
