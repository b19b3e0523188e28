#pragma once

#include "daw/Plugin.h"
#include "daw/graph/MidiEventList.h"
#include "daw/model/LiveMidiFifo.h"
#include "daw/graph/ClipAudioStream.h"
#include "daw/engine/AudioFileCache.h"
#include "daw/plugins/AuxBusBuffers.h"
#include "daw/tempo/TempoMap.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

namespace daw
{

class Edit;
class RenderHelperThread;

/** What a graph is built for. */
struct RenderGraphOptions
{
    double sampleRate = 44100.0;
    int blockSize = 512;

    /** Bit i = track i of getAllTracks; only these tracks play their own clips (and they ignore
        solo). Unset: every audio track plays. */
    std::optional<juce::BigInteger> tracksToDo;

    bool usePlugins = true;

    /** Live playback reads the tracks' injected MIDI; offline renders leave it for the live graph. */
    bool readLiveMidi = true;

    /** Renders wait for a new audio file's check and proxy; live playback, built on a thread that
        requests wait for, leaves such a clip out and is built again when it is ready. */
    bool waitForAudioFiles = true;

    /** Offline renders: tracks that share nothing are processed on this many threads (the
        calling one and helpers of the graph's own). Live playback keeps 1: handing work to
        another thread waits, which the audio thread must not. */
    int numRenderThreads = 1;
};

/** One block of work for a graph. */
struct RenderBlock
{
    juce::AudioBuffer<float>* output = nullptr;   // the graph adds into channels 0 and 1
    int startSample = 0;
    int numSamples = 0;
    double editTime = 0.0;        // edit time of the block's first sample
    bool isPlaying = true;        // clips only sound while playing
    bool allNotesOff = false;     // playback jumped or stopped: end every sounding note first
    bool isRendering = false;

    /** Live playback: the arrival time (monotonicSeconds) that the block's first sample stands for,
        so that live MIDI plays at the offset of its arrival. Negative: live MIDI plays at the
        block's start. */
    double liveMidiTime = -1.0;
};

/** An edit compiled for playing: its tracks in processing order (sources before the tracks they
    feed), each with its clips, plugin chain, live MIDI and destination, and the master chain.

    Built on the message thread (buildRenderGraph), prepared off the audio thread (prepare()
    allocates buffers and acquires the plugins), then processed block by block on the audio or
    render thread without locks or allocation. Immutable apart from its scratch buffers; destroying
    it releases the plugins, so destroy it where prepare() may run, never on the audio thread. */
class RenderGraph
{
public:
    /** How a wave clip's level rises at its start or falls at its end. */
    enum class FadeShape { linear = 1, convex, concave, sCurve };

    struct Fade
    {
        juce::int64 length = 0;    // frames; 0 = none
        FadeShape shape = FadeShape::linear;

        /** Gain at proportion x (0..1) of a fade in. */
        float gainAt (float x) const noexcept;
    };

    struct ClipSource
    {
        double start = 0.0, end = 0.0, offset = 0.0;
        std::unique_ptr<ClipAudioStream> audio;        // wave clips
        float gainLeft = 1.0f, gainRight = 1.0f;
        Fade fadeIn, fadeOut;
        MidiEventList midi;                            // MIDI clips
    };

    struct TrackNode
    {
        juce::String name;
        int destination = -1;             // index of the node this one feeds; -1 = master
        bool audible = true;              // false: muted, or silenced by another track's solo
        bool playsOwnContent = true;      // false: only passes on what is routed into it
        std::vector<ClipSource> clips;
        std::vector<Plugin::Ptr> plugins;
        std::vector<Plugin::RenderUse> pluginUses;     // this graph's use of each plugin (set by prepare)
        LiveMidiFifo::Ptr liveMidi;

        juce::AudioBuffer<float> audio;
        std::unique_ptr<MidiMessageArray> midi;
    };

    explicit RenderGraph (const RenderGraphOptions&);
    ~RenderGraph();

    /** Allocates the buffers and acquires every plugin. Message or render thread. */
    void prepare();
    bool isPrepared() const noexcept                     { return prepared; }

    /** Wave clips read from disk on the thread from now on, their buffers first filled from the
        edit time playback is about to go on from (message thread, after prepare(), before the
        audio thread gets the graph); the first moments from returnEditTime (where playback will
        jump back to, when not negative) are kept ready as well. Without this they read the disk in process(), as offline
        renders may. */
    void startStreaming (juce::TimeSliceThread&, double cueEditTime, double returnEditTime = -1.0);
    bool isStreaming() const noexcept                    { return streaming; }
    bool hasWaveClips() const noexcept;

    /** Blocks in which a streamed clip found its audio not read yet (played as silence). */
    int getNumStreamUnderruns() const noexcept;

    /** While streaming (message thread): has the clips that play at the edit time read from
        there, ahead of a jump of the play head there. */
    void cueJumpTo (double editTime);
    /** Whether every clip would play at once after a jump to the edit time. */
    bool isReadyToJumpTo (double editTime) const noexcept;

    /** True while a clip's time-stretched proxy is still being made: renders wait for it (live
        playback plays the clip silent until it is there). */
    bool isWaitingForProxies() const noexcept;

    /** Audio or render thread. Blocks longer than the prepared size are done in parts. */
    void process (const RenderBlock&) noexcept;

    double getSampleRate() const noexcept                { return options.sampleRate; }
    int getBlockSize() const noexcept                    { return options.blockSize; }
    int getNumTrackNodes() const noexcept                { return (int) nodes.size(); }

    /** Every plugin the graph runs, once each. */
    std::vector<Plugin*> getAllPlugins() const;

    // Filled by the builder.
    std::vector<TrackNode> nodes;
    std::vector<Plugin::Ptr> masterPlugins;     // master plugins, then the master volume
    tempo::Sequence tempoMap;                   // the edit's tempo, for tempo-aware plugins
    bool waitingForAudioFiles = false;          // a clip was left out until its audio file is ready

private:
    RenderGraphOptions options;
    bool prepared = false;
    bool streaming = false;
    juce::AudioBuffer<float> clipAudio;     // one wave clip's frames for the block

    // Offline renders on several threads: groups of nodes that share nothing (empty: one thread),
    // taken one at a time by the rendering thread and the helpers.
    std::vector<std::vector<int>> independentGroups;
    std::vector<std::unique_ptr<RenderHelperThread>> helpers;
    std::vector<juce::AudioBuffer<float>> helperClipAudio;     // clipAudio of each helper
    std::atomic<size_t> nextGroup { 0 };

    struct PartInProgress
    {
        const RenderBlock* block = nullptr;
        double editTime = 0.0, liveMidiTime = -1.0;
        int numSamples = 0;
    };

    PartInProgress partInProgress;
    std::vector<Plugin*> acquiredPlugins;
    std::vector<Plugin::RenderUse> acquiredUses;       // one per acquired plugin
    std::vector<Plugin::RenderUse> masterPluginUses;
    juce::AudioBuffer<float> masterAudio;
    std::unique_ptr<MidiMessageArray> masterMidi;
    AuxBusBuffers auxBuses;

    void processPart (const RenderBlock&, int offset, int numSamples) noexcept;
    void startHelpers();
    void processGroupsInTurn (juce::AudioBuffer<float>& clipScratch) noexcept;
    void processNode (TrackNode&, juce::AudioBuffer<float>& clipScratch) noexcept;
    void mixWaveClip (const ClipSource&, juce::AudioBuffer<float>& dest, juce::AudioBuffer<float>& clipScratch,
                      double editTime, int numSamples) noexcept;
    void renderNodeContent (TrackNode&, juce::AudioBuffer<float>& clipScratch, const RenderBlock&, double editTime,
                            double liveMidiTime, int numSamples) noexcept;
    std::vector<Plugin::RenderUse> usesOf (const std::vector<Plugin::Ptr>&) const;
    void runPlugins (const std::vector<Plugin::Ptr>&, const std::vector<Plugin::RenderUse>&,
                     juce::AudioBuffer<float>&, MidiMessageArray&,
                     const RenderBlock&, double editTime, int numSamples, AuxBusBuffers*) noexcept;
};

/** Compiles the edit as it is now. Message thread. */
std::unique_ptr<RenderGraph> buildRenderGraph (Edit&, const RenderGraphOptions&);

} // namespace daw
