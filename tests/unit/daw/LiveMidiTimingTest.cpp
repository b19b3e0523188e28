// Live MIDI keeps the intervals at which it arrived: the fifo places each message at the sample of
// its arrival, and the device block clock maps jittery callbacks onto a steady timeline.

#include "DawTestHelpers.h"
#include "daw/MonotonicClock.h"
#include "daw/graph/RenderGraph.h"
#include "daw/playback/DeviceBlockClock.h"

#include <random>

namespace daw::test
{
namespace
{
    /** Plays a single-sample click of 1.0 at every note-on, so that onsets are exact. */
    class ClickSynth : public Plugin
    {
    public:
        static const char* xmlTypeName;

        explicit ClickSynth (const PluginCreationInfo& info) : Plugin (info) {}

        juce::String getName() const override      { return "Click synth"; }
        juce::String getPluginType() override        { return xmlTypeName; }
        bool isSynth() override                      { return true; }
        bool takesMidiInput() override               { return true; }
        void initialise (const PluginInitialisationInfo&) override {}
        void deinitialise() override {}

        void applyToBuffer (const PluginRenderContext& c) override
        {
            auto& midi = *c.bufferForMidiMessages;

            for (int i = 0; i < midi.size(); ++i)
            {
                const auto* data = midi.getRawData (i);
                const auto sample = (int) midi[i].timeStamp;

                if (midi[i].size == 3 && (data[0] & 0xf0) == 0x90 && data[2] > 0
                     && sample >= c.bufferStartSample && sample < c.bufferStartSample + c.bufferNumSamples)
                    for (int ch = 0; ch < c.destBuffer->getNumChannels(); ++ch)
                        c.destBuffer->setSample (ch, sample, 1.0f);
            }
        }
    };

    const char* ClickSynth::xmlTypeName = "testClickSynth";

    constexpr double rate = 48000.0;

    struct ClickEdit : public EditFixture
    {
        ClickEdit()
        {
            engine->getPluginManager().createBuiltInType<ClickSynth>();
            edit->ensureNumberOfAudioTracks (2);
            auto synth = edit->getPluginCache().createNewPlugin (ClickSynth::xmlTypeName, {});
            track (0).pluginList.insertPlugin (synth, 0, nullptr);
            track (1).getOutput().setOutputToTrack (&track (0));
        }

        std::unique_ptr<RenderGraph> makeGraph (int blockSize)
        {
            RenderGraphOptions options;
            options.sampleRate = rate;
            options.blockSize = blockSize;
            auto graph = buildRenderGraph (*edit, options);
            graph->prepare();
            return graph;
        }

        LiveMidiFifo& fifo()   { return *track (1).getLiveMidiFifo(); }
    };

    juce::MidiMessage noteOn()   { return juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100); }

    std::vector<int> onsets (const std::vector<float>& signal)
    {
        std::vector<int> result;

        for (size_t i = 0; i < signal.size(); ++i)
            if (signal[i] > 0.5f)
                result.push_back ((int) i);

        return result;
    }

    /** Renders one stopped block of 512 whose first sample stands for liveMidiTime; gives channel 0. */
    std::vector<float> renderBlock (RenderGraph& graph, double liveMidiTime)
    {
        juce::AudioBuffer<float> out (2, 512);
        out.clear();
        RenderBlock block;
        block.output = &out;
        block.numSamples = 512;
        block.isPlaying = false;
        block.liveMidiTime = liveMidiTime;
        graph.process (block);
        return { out.getReadPointer (0), out.getReadPointer (0) + 512 };
    }

    /** Sends notes at the given arrival times through a simulated device whose callbacks run
        late by up to maxWakeDelay, and returns the rendered onsets (samples). */
    std::vector<int> renderArrivals (ClickEdit& fixture, const std::vector<double>& arrivals, int blockSize,
                                     double maxWakeDelay, unsigned seed)
    {
        auto graph = fixture.makeGraph (blockSize);
        DeviceBlockClock clock;
        std::mt19937 random (seed);
        std::uniform_real_distribution<double> wakeDelay (0.0, maxWakeDelay);

        const double period = blockSize / rate;
        const double firstCallback = 1000.0;
        const int numBlocks = (int) ((arrivals.back() - firstCallback) / period) + 4;

        std::vector<float> output;
        juce::AudioBuffer<float> buffer (2, blockSize);
        size_t nextArrival = 0;

        for (int k = 0; k < numBlocks; ++k)
        {
            const double callbackTime = firstCallback + k * period + wakeDelay (random);

            // What arrived before the callback ran is waiting in the fifo.
            for (; nextArrival < arrivals.size() && arrivals[nextArrival] < callbackTime; ++nextArrival)
                fixture.fifo().push (noteOn(), 0, arrivals[nextArrival]);

            buffer.clear();
            RenderBlock block;
            block.output = &buffer;
            block.numSamples = blockSize;
            block.isPlaying = false;
            block.liveMidiTime = clock.beginBlock (callbackTime, blockSize, rate);
            graph->process (block);

            output.insert (output.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
        }

        return onsets (output);
    }

    double maxIntervalError (const std::vector<double>& arrivals, const std::vector<int>& onsetSamples)
    {
        double worst = 0.0;

        for (size_t i = 1; i < arrivals.size(); ++i)
        {
            const double sent = arrivals[i] - arrivals[i - 1];
            const double played = (onsetSamples[i] - onsetSamples[i - 1]) / rate;
            worst = std::max (worst, std::abs (played - sent));
        }

        return worst;
    }
}

TEST_F (ClickEdit, MessagesPlayAtTheSampleOfTheirArrival)
{
    auto graph = makeGraph (512);
    const double start = 500.0;

    fifo().push (noteOn(), 0, start - 0.5);               // waited: plays at the first sample
    fifo().push (noteOn(), 0, start + 100 / rate);
    fifo().push (noteOn(), 0, start + 300.5 / rate);
    fifo().push (noteOn(), 0, start + 600 / rate);        // after this block: waits for the next

    EXPECT_EQ (onsets (renderBlock (*graph, start)), (std::vector<int> { 0, 100, 300 }));
    EXPECT_EQ (fifo().getNumReady(), 1);
    EXPECT_EQ (onsets (renderBlock (*graph, start + 512 / rate)), (std::vector<int> { 600 - 512 }));
}

TEST_F (ClickEdit, MessagesWithoutABlockTimePlayAtTheBlockStart)
{
    // Offline renders and callers without a device clock keep the old rule.
    auto graph = makeGraph (512);
    fifo().push (noteOn(), 0, monotonicSeconds());

    EXPECT_EQ (onsets (renderBlock (*graph, -1.0)), (std::vector<int> { 0 }));
}

TEST_F (ClickEdit, OrderOfArrivalIsKeptWhenALaterMessageHoldsBack)
{
    // A message that arrives after the block holds back those queued behind it, even if they
    // carry an earlier stamp, so that nothing overtakes.
    auto graph = makeGraph (512);
    const double start = 200.0;
    fifo().push (noteOn(), 0, start + 1.0);
    fifo().push (noteOn(), 0, start + 10 / rate);

    renderBlock (*graph, start);
    EXPECT_EQ (fifo().getNumReady(), 2);
}

TEST_F (ClickEdit, IntervalsAreKeptWithinAMillisecondAtEveryBlockSize)
{
    struct Case { int blockSize; double maxWakeDelay; };

    // Block sizes from small to large; callbacks waking up to 1.5 ms late.
    for (auto c : { Case { 128, 0.0005 }, Case { 512, 0.0015 }, Case { 1024, 0.0015 }, Case { 2048, 0.001 } })
    {
        SCOPED_TRACE (c.blockSize);
        std::mt19937 random ((unsigned) c.blockSize);
        std::uniform_real_distribution<double> gap (0.001, 0.020);

        // Two seconds for the clock to settle, then 200 notes 1 to 20 ms apart.
        std::vector<double> arrivals;
        double t = 1000.0 + 2.0;

        for (int i = 0; i < 200; ++i)
        {
            arrivals.push_back (t);
            t += gap (random);
        }

        const auto played = renderArrivals (*this, arrivals, c.blockSize, c.maxWakeDelay, 7u);
        ASSERT_EQ (played.size(), arrivals.size());
        EXPECT_LT (maxIntervalError (arrivals, played), 0.001);
    }
}

TEST (DeviceBlockClock, FollowsTheDevicesPaceOnceItIsSteady)
{
    DeviceBlockClock clock;
    const double period = 512 / rate;
    const double first = 10.0;
    int k = 0;

    // Until the device has kept its pace for a few blocks, there is no time to place MIDI by.
    for (; k <= DeviceBlockClock::blocksToLock; ++k)
        EXPECT_LT (clock.beginBlock (first + k * period, 512, rate), 0.0) << k;

    // Then every block stands for the period before it, however late its thread woke up.
    double last = clock.beginBlock (first + k * period, 512, rate);
    EXPECT_NEAR (last, first + (k - 1) * period, 1.0e-9);

    for (++k; k < 400; ++k)
    {
        const double jitter = (k % 3) * 0.0004;
        const double start = clock.beginBlock (first + k * period + jitter, 512, rate);
        EXPECT_NEAR (start - last, period, 0.0003);
        EXPECT_NEAR (start, first + (k - 1) * period, 0.0006);
        last = start;
    }
}

TEST (DeviceBlockClock, StartsAgainAfterAStopANewBlockSizeOrBlocksFasterThanRealTime)
{
    struct Case { const char* what; double gap; int numSamples; };
    const double period = 512 / rate;

    for (auto c : { Case { "a stop of a second", 1.0, 512 }, Case { "a new block size", period, 1024 },
                    Case { "a block at once", 1.0e-5, 512 } })
    {
        DeviceBlockClock clock;
        double t = 10.0;

        for (int k = 0; k < 10; ++k, t += period)
            clock.beginBlock (t, 512, rate);

        EXPECT_GE (clock.beginBlock (t, 512, rate), 0.0) << c.what;
        EXPECT_LT (clock.beginBlock (t + c.gap, c.numSamples, rate), 0.0) << c.what;
    }
}

TEST (DeviceBlockClock, KeepsTheDevicesPaceThroughLateBlocksAndSkippedCycles)
{
    // Callback times of device cycles 0, 1, 2, ... on a steady pace, some of them late or missing,
    // and the cycle each callback must stand for: a late block keeps its own place; a block late
    // by whole periods after one that came most of a period late is the device having skipped
    // cycles.
    struct Case { const char* what; std::vector<std::pair<double, int>> callbacks; };
    const double period = 512 / rate;

    const Case cases[] = {
        { "a block late by 0.7 of a period", { { 20.7, 20 }, { 21.0, 21 }, { 22.0, 22 } } },
        { "a block late by 1.2 periods, the next cycle skipped", { { 20.0 + 1.2, 20 }, { 22.0, 22 }, { 23.0, 23 } } },
        { "two cycles skipped after a late block", { { 20.9, 20 }, { 23.0, 23 }, { 24.0, 24 } } },
        { "two blocks late by 0.6 of a period in a row", { { 20.6, 20 }, { 21.6, 21 }, { 22.0, 22 } } },
    };

    for (auto& c : cases)
    {
        DeviceBlockClock clock;
        const double first = 10.0;

        for (int k = 0; k < 20; ++k)
            clock.beginBlock (first + k * period, 512, rate);

        for (auto [cycle, standsFor] : c.callbacks)
            EXPECT_NEAR (clock.beginBlock (first + cycle * period, 512, rate), first + (standsFor - 1) * period, 1.0e-4)
                << c.what << ", callback at cycle " << cycle;
    }
}

TEST (MonotonicClock, ArrivalIsTheMessagesStampWhenItIsARecentClockReading)
{
    const double now = 100.0;
    struct Case { double stamp; double arrival; };

    for (auto c : { Case { 99.9995, 99.9995 }, Case { 100.0, 100.0 }, Case { 100.5, now },
                    Case { 98.0, now }, Case { 0.0, now }, Case { -3.0, now } })
        EXPECT_DOUBLE_EQ (arrivalTimeOf (noteOn().withTimeStamp (c.stamp), now), c.arrival) << c.stamp;
}

} // namespace daw::test
