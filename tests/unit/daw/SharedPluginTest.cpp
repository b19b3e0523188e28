#include "AudioMeasure.h"
#include "SynthEditFixture.h"

#include <atomic>
#include <thread>

namespace daw::test
{

namespace
{
    /** Notices when it is initialised or deinitialised while a block renders it. Initialising
        takes a moment, so an overlap has time to show. */
    class RenderWatch : public Plugin
    {
    public:
        static const char* xmlTypeName;

        explicit RenderWatch (const PluginCreationInfo& info) : Plugin (info) {}

        juce::String getName() const override      { return "Render watch"; }
        juce::String getPluginType() override        { return xmlTypeName; }

        void initialise (const PluginInitialisationInfo& info) override
        {
            changing = true;
            if (rendering.load() > 0)
                ++overlaps;

            std::this_thread::sleep_for (std::chrono::microseconds (200));
            rate = info.sampleRate;
            changing = false;
        }

        void deinitialise() override
        {
            if (rendering.load() > 0)
                ++overlaps;

            rate = 0.0;
        }

        void applyToBuffer (const PluginRenderContext& c) override
        {
            ++rendering;

            if (changing.load())
                ++overlaps;

            // Leaves the rate it runs at in the audio, so the graph's owner can check it.
            c.destBuffer->setSample (0, c.bufferStartSample, (float) (rate.load() / 100000.0));
            --rendering;
        }

        std::atomic<int> rendering { 0 }, overlaps { 0 };
        std::atomic<bool> changing { false };
        std::atomic<double> rate { 0.0 };
    };

    const char* RenderWatch::xmlTypeName = "renderWatch";

    std::unique_ptr<RenderGraph> preparedGraph (Edit& edit, double sampleRate, int blockSize = 512)
    {
        RenderGraphOptions options;
        options.sampleRate = sampleRate;
        options.blockSize = blockSize;
        auto graph = buildRenderGraph (edit, options);
        graph->prepare();
        return graph;
    }

    juce::AudioBuffer<float> renderNote (RenderGraph& graph, double seconds)
    {
        const auto numSamples = (int) (seconds * graph.getSampleRate());
        juce::AudioBuffer<float> out (2, numSamples);
        out.clear();
        RenderBlock block = makeBlock (out, numSamples);
        block.allNotesOff = true;
        graph.process (block);
        return out;
    }
}

TEST_F (SynthEdit, AGraphAtAnotherRateWaitsForThePluginUntilTheFirstReleasesIt)
{
    addNoteClip (track (1), 0.0, 2.0, 69, 1);

    auto live = preparedGraph (*edit, 48000.0);
    EXPECT_EQ (synth->numInitialise, 1);

    // A second graph at another rate: the synthesiser stays as the first graph needs it.
    auto render = preparedGraph (*edit, 44100.0);
    EXPECT_EQ (synth->numInitialise, 1);
    EXPECT_EQ (synth->numDeinitialise, 0);
    EXPECT_EQ (synth->getNumRenderUsers(), 2);

    auto liveOut = renderNote (*live, 1.0);
    EXPECT_NEAR (frequencyBetween (liveOut, 0.1, 0.9, 48000.0), 440.0, 0.05);

    auto waitingOut = renderNote (*render, 1.0);
    EXPECT_EQ (waitingOut.getMagnitude (0, waitingOut.getNumSamples()), 0.0f);   // passed by, not played wrongly

    // The first graph goes: the synthesiser is initialised for the second one and plays in it.
    live.reset();
    EXPECT_EQ (synth->numDeinitialise, 1);
    EXPECT_EQ (synth->numInitialise, 2);
    EXPECT_EQ (synth->getCurrentInitialisation().sampleRate, 44100.0);

    auto renderOut = renderNote (*render, 1.0);
    EXPECT_NEAR (frequencyBetween (renderOut, 0.1, 0.9, 44100.0), 440.0, 0.05);

    render.reset();
    EXPECT_EQ (synth->numDeinitialise, 2);
    EXPECT_EQ (synth->getNumRenderUsers(), 0);
}

TEST_F (SynthEdit, GraphsWhoseSettingsTheCurrentInitialisationServesShareIt)
{
    auto large = preparedGraph (*edit, 48000.0, 1024);
    auto small = preparedGraph (*edit, 48000.0, 256);     // a smaller block fits
    EXPECT_EQ (synth->numInitialise, 1);

    auto larger = preparedGraph (*edit, 48000.0, 2048);   // a larger one waits
    auto other = preparedGraph (*edit, 96000.0, 2048);    // and so does another rate, behind it
    EXPECT_EQ (synth->numInitialise, 1);

    large.reset();
    EXPECT_EQ (synth->numInitialise, 1);                  // the small graph still holds it
    small.reset();
    EXPECT_EQ (synth->numInitialise, 2);
    EXPECT_EQ (synth->getCurrentInitialisation().blockSizeSamples, 2048);

    other.reset();                                        // a waiting graph leaves without a trace
    larger.reset();
    EXPECT_EQ (synth->numInitialise, 2);
    EXPECT_EQ (synth->numDeinitialise, 2);
}

TEST_F (SynthEdit, APluginIsNeverReinitialisedWhileAnotherGraphRendersIt)
{
    // On a track of its own that feeds the master (the synthesiser's track replaces what reaches it).
    engine->getPluginManager().createBuiltInType<RenderWatch>();
    edit->ensureNumberOfAudioTracks (4);
    auto watch = addPlugin (track (3), RenderWatch::xmlTypeName);
    auto* watcher = dynamic_cast<RenderWatch*> (watch.get());
    ASSERT_NE (watcher, nullptr);

    auto live = preparedGraph (*edit, 48000.0, 256);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 }, wrongRate { 0 };
    std::atomic<float> firstMark { 0.0f };

    std::thread audioThread ([&]
    {
        juce::AudioBuffer<float> out (2, 256);

        while (! stop.load())
        {
            out.clear();
            auto block = makeBlock (out, 256);
            live->process (block);

            // The mark (the rate, scaled by the master chain) must never change.
            auto mark = out.getSample (0, 0);

            if (blocks.load() == 0)
                firstMark = mark;
            else if (mark != firstMark.load())
                ++wrongRate;

            ++blocks;
        }
    });

    // Meanwhile graphs at other rates and block sizes come and go, some rendering on a thread of
    // their own as a bounce would.
    for (int round = 0; round < 40; ++round)
    {
        auto rate = round % 2 == 0 ? 44100.0 : 96000.0;
        auto other = preparedGraph (*edit, rate, 512 + 256 * (round % 3));

        std::thread renderThread ([&]
        {
            juce::AudioBuffer<float> out (2, 512);

            for (int i = 0; i < 5; ++i)
            {
                out.clear();
                auto block = makeBlock (out, 512);
                block.isRendering = true;
                other->process (block);
                EXPECT_EQ (out.getSample (0, 0), 0.0f);   // the live graph holds the plugin
            }
        });

        renderThread.join();
        other.reset();
    }

    while (blocks.load() < 100)
        std::this_thread::yield();

    stop = true;
    audioThread.join();

    EXPECT_EQ (watcher->overlaps.load(), 0);
    EXPECT_GT (firstMark.load(), 0.0f);
    EXPECT_EQ (wrongRate.load(), 0);
    EXPECT_EQ (watcher->getNumInitialisations(), 1);

    live.reset();
    EXPECT_EQ (watcher->getNumRenderUsers(), 0);
}

} // namespace daw::test
