#include "HostingTestSupport.h"

#include "support/AllocationCounter.h"

#include "daw/engine/Utf8TextsProcessor.h"

#include <thread>

namespace daw::test
{

/** The hosting side of a block (copying in and out, the MIDI buffer) never allocates. The amplifier
    is used because it allocates nothing itself. */
TEST_F (HostingEdit, ABlockThroughAHostedPluginDoesNotAllocate)
{
    auto* amp = insertExternal ("LV2", egAmpUri);
    ASSERT_NE (amp, nullptr);
    const auto use = amp->acquireForRendering ({ testSampleRate, 512 });

    juce::AudioBuffer<float> buffer (2, 512);
    MidiMessageArray midi;
    midi.add (juce::MidiMessage::noteOn (1, 60, 0.5f), 10.0);

    PluginRenderContext rc;
    rc.destBuffer = &buffer;
    rc.bufferNumSamples = 512;
    rc.bufferForMidiMessages = &midi;
    amp->applyToBuffer (rc);   // the first block may settle the plugin in

    int allocations = 0;

    {
        tembrel::test::ScopedAllocationCounter counter;

        for (int i = 0; i < 50; ++i)
            amp->applyToBuffer (rc);

        allocations = counter.getNumAllocations();
    }

    amp->releaseFromRendering (use);
    EXPECT_EQ (allocations, 0);
}

/** The same plugin on the master, run by the graph as playback and bounces run it. */
TEST_F (HostingEdit, AHostedPluginOnTheMasterDoesNotAllocateInAGraph)
{
    addNoteClip (track (0), 0.0, 2.0, 69, 1);
    const auto found = scanPlugin (engine->getPluginManager(), "LV2", egAmpUri);
    ASSERT_EQ (found.size(), 1);
    edit->getMasterPluginList().insertPlugin (edit->getPluginCache().createNewPlugin (ExternalPlugin::xmlTypeName, found.getReference (0)),
                                              0, nullptr);

    auto graph = makePreparedGraph (*edit);
    juce::AudioBuffer<float> out (2, 512);
    auto block = makeBlock (out, 480);
    graph->process (block);   // the first block may settle the plugin in
    block.editTime += block.numSamples / testSampleRate;

    int allocations = 0;

    {
        tembrel::test::ScopedAllocationCounter counter;

        for (int i = 0; i < 100; ++i)
        {
            graph->process (block);
            block.editTime += block.numSamples / testSampleRate;
        }

        allocations = counter.getNumAllocations();
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (out.getMagnitude (0, 480), 0.0f);
}

/** The plugin changes a value on its audio thread while a generic editor's stand-in listens: the
    stand-in allocates nothing there and takes no lock beyond the one the parameter's listeners
    are called under anyway. */
TEST_F (HostingEdit, AValueChangeOnTheAudioThreadReachesAnEditorsStandInWithoutAllocatingOrLocking)
{
    auto* amp = insertExternal ("LV2", egAmpUri);
    ASSERT_NE (amp, nullptr);
    auto& gain = *amp->getAudioPluginInstance()->getParameters()[0];

    struct Counts { int allocations = -1, locks = -1; };

    auto changeOnAnotherThread = [&gain] (float value)
    {
        Counts counts;
        std::thread audioThread ([&]
        {
            tembrel::test::ScopedAllocationCounter counter;
            gain.setValueNotifyingHost (value);
            counts = { counter.getNumAllocations(), counter.getNumLocks() };
        });
        audioThread.join();
        return counts;
    };

    const auto bare = changeOnAnotherThread (0.25f);
    Utf8TextsProcessor standIn (*amp->getAudioPluginInstance());
    const auto heard = changeOnAnotherThread (0.75f);

    EXPECT_EQ (heard.allocations, 0);
    EXPECT_EQ (heard.locks, bare.locks);
    EXPECT_FLOAT_EQ (standIn.getParameters()[0]->getValue(), 0.75f);
}

} // namespace daw::test
