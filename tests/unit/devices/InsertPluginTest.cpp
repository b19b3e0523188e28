/*
 * Tests an insert that sends a track's audio out on device output channels and plays what the
 * device inputs bring back in its place. The fixture builds track 0 as a sine 4OSC followed by the
 * insert. It drives a four-channel test device block by block with every input held at one
 * constant level, and collects output channel 0 (the main out) and output channel 2 (where the
 * insert sends) into two vectors. The tests name the insert's channels through its outputDevice
 * and inputDevice state properties, then compare RMS levels after a settling stretch. A last test
 * checks how a channel name turns into a channel index.
 */
#include "LiveEditFixture.h"

#include "daw/plugins/FourOscPlugin.h"
#include "daw/plugins/InsertPlugin.h"

namespace devicetests
{

namespace
{
    /** Track 0 plays a 480 Hz sine from a 4OSC through an insert on channels 3 and 4 of a
        four-channel test device. */
    struct InsertEdit : public LiveEditFixture
    {
        InsertEdit()
        {
            // At 480 samples a block is 10 ms at 48 kHz, so the 4800 samples the tests skip before
            // measuring are ten blocks.
            device = openTestDevice (engine->getDeviceManager().deviceManager, 4, 4, 48000.0, 480);

            auto synth = edit->getPluginCache().createNewPlugin (daw::FourOscPlugin::xmlTypeName, {});
            auto& osc = dynamic_cast<daw::FourOscPlugin&> (*synth);
            // A sine with no filter and full sustain keeps a steady level for as long as the note
            // is held, so the RMS after settling stays well above the 0.05 thresholds.
            osc.oscParams[0].waveShape->setParameter ((float) daw::FourOscPlugin::sine, juce::sendNotification);
            osc.filterType->setParameter ((float) daw::FourOscPlugin::noFilter, juce::sendNotification);
            osc.ampSustain->setParameter (1.0f, juce::sendNotification);
            // The synth goes in slot 0 and the insert in slot 1 behind it, so the insert receives
            // the synth's output.
            track (0).pluginList.insertPlugin (synth, 0, nullptr);

            insert = edit->getPluginCache().createNewPlugin (daw::InsertPlugin::xmlTypeName, {});
            track (0).pluginList.insertPlugin (insert, 1, nullptr);
            // The playback context has to exist before blocks run, or processBlock has no edit to
            // render.
            transport().ensureContextAllocated();
        }

        /** Runs blocks with the device inputs all at `returnLevel`; keeps output channels 0 and 2. */
        void runBlocks (int numBlocks, float returnLevel)
        {
            juce::AudioBuffer<float> in (4, 480), out (4, 480);

            for (int b = 0; b < numBlocks; ++b)
            {
                // Every input channel is filled, including indexes 2 and 3, which are the channels
                // an insert set to "Input 3" reads.
                for (int ch = 0; ch < 4; ++ch)
                    juce::FloatVectorOperations::fill (in.getWritePointer (ch), returnLevel, 480);

                ASSERT_TRUE (device->processBlock (in, out));
                // Index 0 is the main output, and index 2 is "Output 3", the insert's send.
                mainOut.insert (mainOut.end(), out.getReadPointer (0), out.getReadPointer (0) + 480);
                sendOut.insert (sendOut.end(), out.getReadPointer (2), out.getReadPointer (2) + 480);
            }
        }

        static double rms (const std::vector<float>& v, size_t from)
        {
            // from must not exceed v.size(); it skips the samples before the level settles.
            return tembrel_rms (v.data() + from, v.size() - from);
        }

        static double tembrel_rms (const float* s, size_t n)
        {
            double sum = 0.0;

            for (size_t i = 0; i < n; ++i)
                sum += (double) s[i] * s[i];

            // An empty range gives 0 instead of dividing by zero.
            return n > 0 ? std::sqrt (sum / (double) n) : 0.0;
        }

        daw::Plugin::Ptr insert;
        std::vector<float> mainOut, sendOut;
    };
}

TEST_F (InsertEdit, SendsToItsOutputChannelsAndPlaysWhatComesBack)
{
    // By the last test's rules, "Output 3" and "Input 3" both resolve to index 2, the pair on
    // channels 3 and 4.
    insert->state.setProperty ("outputDevice", "Output 3", nullptr);
    insert->state.setProperty ("inputDevice", "Input 3", nullptr);
    track (0).injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 71, (juce::uint8) 127), 0);

    // 40 blocks give 19200 samples of each output; the return level is 0, so whatever the insert
    // plays back is silence.
    runBlocks (40, 0.0f);
    EXPECT_GT (rms (sendOut, 4800), 0.05);         // the synth goes out on channel 3
    EXPECT_LT (rms (mainOut, 4800), 1.0e-6);       // nothing wired back: the return is silent

    // Only the main output is cleared; sendOut keeps growing but is not checked again.
    mainOut.clear();
    // 20 blocks are 9600 samples; skipping 4800 measures the last ten, where a constant 0.25
    // return gives an RMS of 0.25.
    runBlocks (20, 0.25f);
    EXPECT_GT (rms (mainOut, 4800), 0.05);         // what comes back is played instead
}

TEST_F (InsertEdit, UnknownChannelNamesSendNothingAndReturnSilence)
{
    // "Output 9" lies past the device's four channels, and "no such input" names no channel at
    // all.
    insert->state.setProperty ("outputDevice", "Output 9", nullptr);
    insert->state.setProperty ("inputDevice", "no such input", nullptr);
    track (0).injectLiveMidiMessage (juce::MidiMessage::noteOn (1, 71, (juce::uint8) 127), 0);

    runBlocks (20, 0.25f);
    // From 0 measures the whole run: silence must hold from the very first block.
    EXPECT_LT (rms (sendOut, 0), 1.0e-6);
    EXPECT_LT (rms (mainOut, 0), 1.0e-6);
}

TEST (InsertChannelNames, ResolveToTheFirstChannelOfThePair)
{
    const juce::StringArray names { "out_1", "out_2", "out_3", "out_4" };
    // An exact entry name gives its own index. The "Output" prefix with a number gives the
    // zero-based index of that numbered channel, including the "3 + 4" pair form. A number past
    // the list, a non-number or an empty name gives -1.
    EXPECT_EQ (daw::InsertPlugin::findChannel (names, "out_2", "Output"), 1);
    EXPECT_EQ (daw::InsertPlugin::findChannel (names, "Output 3", "Output"), 2);
    EXPECT_EQ (daw::InsertPlugin::findChannel (names, "Output 3 + 4", "Output"), 2);
    EXPECT_EQ (daw::InsertPlugin::findChannel (names, "Output 5", "Output"), -1);
    EXPECT_EQ (daw::InsertPlugin::findChannel (names, "Output x", "Output"), -1);
    EXPECT_EQ (daw::InsertPlugin::findChannel (names, "", "Output"), -1);
}

} // namespace devicetests
