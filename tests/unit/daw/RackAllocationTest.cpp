#include "SynthEditFixture.h"
#include "AudioMeasure.h"
#include "support/AllocationCounter.h"
#include "daw/plugins/RackInstance.h"

namespace daw::test
{

/** A rack holding a volume plugin and a reverb in parallel, after the synth of track 0, and two
    instances of it: blocks are rendered while the rack is rewired between them. */
TEST_F (SynthEdit, RacksNeverAllocateOnTheAudioThreadEvenWhileRewired)
{
    addNoteClip (track (0), 0.0, 10.0, 69, 1);

    juce::PluginDescription newRack;
    newRack.fileOrIdentifier = "rackpreset::-1";
    auto rack = edit->getPluginCache().createNewPlugin (RackInstance::xmlTypeName, newRack);
    track (0).pluginList.insertPlugin (rack, -1, nullptr);

    juce::PluginDescription firstRack;
    firstRack.fileOrIdentifier = "RACK__0";
    track (0).pluginList.insertPlugin (edit->getPluginCache().createNewPlugin (RackInstance::xmlTypeName, firstRack), -1, nullptr);

    auto type = edit->getRackList().getRackType (0);
    auto volume = edit->getPluginCache().createNewPlugin (VolumeAndPanPlugin::xmlTypeName, {});
    auto reverb = edit->getPluginCache().createNewPlugin (ReverbPlugin::xmlTypeName, {});
    type->addPlugin (volume);
    type->addPlugin (reverb, false);
    type->addConnection (type->rackID, 1, reverb->itemID(), 1);
    type->addConnection (reverb->itemID(), 1, type->rackID, 2);
    type->addConnection (type->rackID, 0, reverb->itemID(), 0);

    auto graph = makePreparedGraph (*edit);

    juce::AudioBuffer<float> out (2, 4096);
    auto block = makeBlock (out, 441);
    block.allNotesOff = true;

    auto renderBlocks = [&] (int count)
    {
        tembrel::test::ScopedAllocationCounter counter;

        for (int i = 0; i < count; ++i)
        {
            out.clear();
            graph->process (block);
            block.editTime += block.numSamples / testSampleRate;
            block.allNotesOff = false;
            block.numSamples = i % 2 == 0 ? 441 : 1500;    // longer than the graph's block size too
        }

        return counter.getNumAllocations();
    };

    EXPECT_EQ (renderBlocks (100), 0);

    // Rewired on the message thread: the audio thread takes the new rack without allocating.
    type->removeConnection (reverb->itemID(), 1, type->rackID, 2);
    EXPECT_EQ (renderBlocks (50), 0);

    type->removePlugin (*volume);
    EXPECT_EQ (renderBlocks (50), 0);

    edit->getRackList().removeRackType (type);
    EXPECT_EQ (renderBlocks (50), 0);

    EXPECT_GT (out.getMagnitude (0, 441), 0.0f);    // the missing rack passes the synth through
}

} // namespace daw::test
