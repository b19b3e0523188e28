/*
 * Checks that rendering with a prepared graph makes no heap allocations, for MIDI, controller and
 * sysex clips, live MIDI, built-in track and master plugins, and aux buses. Each test builds the
 * edit first and prepares the graph, then opens a scoped allocation counter around hundreds of
 * process calls, so that setup allocations are never counted. allocationsWhilePlaying runs the
 * shared loop for the plugin tests. Those two tests also check that the last block is not silent,
 * so a graph that does nothing cannot pass.
 */
#include "SynthEditFixture.h"
#include "AudioMeasure.h"
#include "support/AllocationCounter.h"
#include "daw/plugins/AuxReturnPlugin.h"
#include "daw/plugins/AuxSendPlugin.h"

namespace daw::test
{

namespace
{
    /** Plays 300 blocks of 441 samples from the start (the first one ending every note) into out,
        and counts the allocations meanwhile. */
    int allocationsWhilePlaying (RenderGraph& graph, juce::AudioBuffer<float>& out)
    {
        // Only the first 441 samples of out are written per block, and out is cleared each time,
        // so after the loop out holds just the last block.
        auto block = makeBlock (out, 441);
        block.allNotesOff = true;

        // Opened after the block is made, so only allocations inside the loop are counted.
        tembrel::test::ScopedAllocationCounter counter;

        for (int i = 0; i < 300; ++i)
        {
            out.clear();
            graph.process (block);
            // Advancing editTime by the block's length in seconds moves the clips forward; 300
            // blocks of 441 samples cover 132300 samples.
            block.editTime += block.numSamples / testSampleRate;
            block.allNotesOff = false;
        }

        // Read while the counter is still in scope.
        return counter.getNumAllocations();
    }
}

TEST_F (SynthEdit, ProcessingBlocksNeverAllocates)
{
    addNoteClip (track (1), 0.0, 1.0, 69, 1);
    addNoteClip (track (2), 0.5, 2.0, 81, 1);
    // Adds a MIDI clip from 2.0 to 3.0 holding a controller event and a sysex message, so non-note
    // events also go through the graph.
    track (2).insertClipWithState (treeFromXml ("<MIDICLIP><SEQUENCE channelNumber='1'>"
                                                "<CONTROL b='0.5' type='7' val='12800'/>"
                                                "<SYSEX time='1' data='f07e7f0901f7'/></SEQUENCE></MIDICLIP>"),
                                   "ctl", TrackItem::Type::midi, { TimeRange::between (2.0, 3.0), 0.0 }, false, false);
    addPlugin (track (0), GainPlugin::xmlTypeName);

    // Prepared before counting starts, so preparation's allocations are excluded.
    auto graph = makePreparedGraph (*edit);

    // 4096 samples leaves room for the 1500-sample blocks used below.
    juce::AudioBuffer<float> out (2, 4096);
    auto block = makeBlock (out, 441);
    block.allNotesOff = true;

    // Queued before the counter opens; the note-on is consumed during the first processed block.
    track (1).injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90), 0);

    tembrel::test::ScopedAllocationCounter counter;

    for (int i = 0; i < 400; ++i)
    {
        graph->process (block);
        block.editTime += block.numSamples / testSampleRate;
        // Set for the next block, so all-notes-off lands on blocks 0, 50, 100 and so on.
        block.allNotesOff = (i % 50) == 49;
        // Also set for the next block: blocks 0 and 1 are 441 samples, then lengths alternate
        // 1500, 441. editTime on the line above still uses the length of the block just processed.
        block.numSamples = i % 2 == 0 ? 441 : 1500;    // longer than the graph's block size too
    }

    EXPECT_EQ (counter.getNumAllocations(), 0);
}

TEST_F (SynthEdit, BuiltInPluginsOnTracksNeverAllocateInAGraph)
{
    // Aux buses between tracks, a tempo-following delay and a 4OSC playing the routed notes.
    addNoteClip (track (1), 0.0, 2.0, 69, 1);
    track (0).pluginList.removePlugin (synth);
    // The 4osc goes in slot 0, ahead of the effects appended at -1 below.
    track (0).pluginList.insertPlugin (edit->getPluginCache().createNewPlugin ("4osc", {}), 0, nullptr);

    for (auto* type : { "delay", "chorus", "phaser", "lowpass", "pitchShifter", "patchbay" })
        track (0).pluginList.insertPlugin (edit->getPluginCache().createNewPlugin (type, {}), -1, nullptr);

    auto send = edit->getPluginCache().createNewPlugin (AuxSendPlugin::xmlTypeName, {});
    track (0).pluginList.insertPlugin (send, -1, nullptr);
    // The send on track 0 and the return on track 2 share bus 1, which links the two tracks
    // outside normal output routing.
    dynamic_cast<AuxSendPlugin&> (*send).setBusNumber (1);

    auto ret = edit->getPluginCache().createNewPlugin (AuxReturnPlugin::xmlTypeName, {});
    track (2).pluginList.insertPlugin (ret, 0, nullptr);
    dynamic_cast<AuxReturnPlugin&> (*ret).setBusNumber (1);
    track (2).getOutput().setOutputToTrack (nullptr);

    // Each MIDI plugin goes in at slot 0, so midipatchbay ends up ahead of midiModifier on track
    // 1.
    for (auto* type : { "midiModifier", "midipatchbay" })
        track (1).pluginList.insertPlugin (edit->getPluginCache().createNewPlugin (type, {}), 0, nullptr);

    auto graph = makePreparedGraph (*edit);

    juce::AudioBuffer<float> out (2, 4096);
    EXPECT_EQ (allocationsWhilePlaying (*graph, out), 0);
    EXPECT_GT (out.getMagnitude (0, 441), 0.0f);    // the return plays what was sent
}

TEST_F (SynthEdit, MasterPluginsNeverAllocateInAGraph)
{
    addNoteClip (track (1), 0.0, 2.0, 69, 1);

    for (auto* type : { "reverb", "compressor", "4bandEq", "delay", "chorus", "volume" })
        edit->getMasterPluginList().insertPlugin (edit->getPluginCache().createNewPlugin (type, {}), -1, nullptr);

    auto graph = makePreparedGraph (*edit);

    juce::AudioBuffer<float> out (2, 4096);
    EXPECT_EQ (allocationsWhilePlaying (*graph, out), 0);
    EXPECT_GT (out.getMagnitude (0, 441), 0.0f);
}

} // namespace daw::test
