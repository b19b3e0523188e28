/*
 * Checks how the SoundFont synthesiser loads files. Loading the file already in use is refused and
 * leaves tuning alone, a new file resets tunings but keeps the master tuning, and a missing or
 * unreadable file fails and leaves the synth silent. The LoadingTest helpers build a synth with no
 * SoundFont and measure key 60 on channel 1 in cents. SharedSoundfonts counts held files through
 * static calls, so the sharing tests compare against a count taken at their own start. The last
 * test needs a large system SoundFont and drives a background preload to completion.
 */
#include "SynthTestFixture.h"

#include "engine/synth/SharedSoundfonts.h"

namespace tembrel::test
{

class LoadingTest : public SynthTest
{
public:
    // Pitch of key 60 on channel 1 in cents from equal temperament, measured after the given
    // messages are rendered at position 0.
    double centsOfKey60 (daw::SoundfontSynth& s, std::vector<TimedMidi> before = {})
    {
        return centsOfNote (s, 1, 60, std::move (before));
    }

    std::unique_ptr<daw::SoundfontSynth> makeUnloadedSynth()
    {
        // Built and initialised exactly like the fixture's makeSynth, but no SoundFont is loaded.
        auto s = std::make_unique<daw::SoundfontSynth> (daw::PluginCreationInfo { nullptr, juce::ValueTree ("PLUGIN"), true });
        s->initialise ({ sampleRate, hostBlockSize });
        return s;
    }
};

TEST_F (LoadingTest, SameFileAgainIsRefusedWithoutResetting)
{
    render (*synth, 512, { sysex (0, key60UpAQuarterOnProgram0) });

    // Both the same File object and a File rebuilt from its full path are refused, so the
    // comparison goes by path.
    EXPECT_FALSE (synth->loadSoundfont (soundFont));
    EXPECT_FALSE (synth->loadSoundfont (juce::File (soundFont.getFullPathName())));

    // The quarter-tone retune made before the refused loads still gives +25 cents, so a refused
    // load does not reset tunings.
    EXPECT_NEAR (centsOfKey60 (*synth), 25.0, centsTolerance);
}

TEST_F (LoadingTest, PathsDifferingInLetterCaseAreDifferentFiles)
{
    // Linux file names are case-sensitive: both files exist side by side.
    auto upperCase = writeTinySoundFont (folder.getFile(), "TINY.sf2");
    // Guards the premise: if the two names did not give different File objects, the loads below
    // would prove nothing.
    ASSERT_NE (upperCase, soundFont);

    EXPECT_TRUE (synth->loadSoundfont (upperCase));
    EXPECT_TRUE (synth->loadSoundfont (soundFont));
    // Only the load that names the file already in use is refused.
    EXPECT_FALSE (synth->loadSoundfont (soundFont));
}

TEST_F (LoadingTest, LoadResetsTuningsAndReappliesTheMasterTuning)
{
    synth->setMasterTuning (500.0f);
    render (*synth, 512, { sysex (0, key60UpAQuarterOnProgram0) });

    ASSERT_TRUE (synth->loadSoundfont (writeTinySoundFont (folder.getFile(), "other.sf2")));

    // The +25 from the retune is gone and only the master tuning is left: 1200 × log2(500 / 440) ≈
    // 221.3 cents.
    EXPECT_NEAR (centsOfKey60 (*synth), 1200.0 * std::log2 (500.0 / 440.0), centsTolerance);
}

TEST_F (LoadingTest, MissingFileFailsAndLeavesTheSynthSilentWithLoggedNoteOns)
{
    LogCapture log;
    auto missing = folder.getFile().getChildFile ("missing.sf2");

    EXPECT_FALSE (synth->loadSoundfont (missing));
    // A second failed load is also refused, so failing twice does not count as the same file.
    EXPECT_FALSE (synth->loadSoundfont (missing));

    auto out = render (*synth, 4096, { noteOn (0, 1, 69), noteOn (100, 2, 69) });
    // Flushes queued log lines so that LogCapture sees them before counting.
    synth->writePendingLogLines();

    EXPECT_LT (peakLevel (out.getReadPointer (0), 4096), 1.0e-5f);
    // One line for each of the two note-ons, on channels 1 and 2.
    EXPECT_EQ (log.count ("noteOn/noteOff failed"), 2);

    // A good load after the failures still works and the synth plays again.
    EXPECT_TRUE (synth->loadSoundfont (soundFont));
    EXPECT_GT (rmsLevel (render (*synth, 4096, { noteOn (0, 1, 69) }), 0, 2048, 2048), 0.05);
}

TEST_F (LoadingTest, UnreadableFileFails)
{
    auto notASoundFont = folder.getFile().getChildFile ("text.sf2");
    notASoundFont.replaceWithText ("not a SoundFont");

    EXPECT_FALSE (synth->loadSoundfont (notASoundFont));
}

TEST_F (LoadingTest, SynthWithoutSoundFontRendersSilence)
{
    auto empty = makeUnloadedSynth();
    auto out = render (*empty, 4096, { noteOn (0, 1, 69) });

    EXPECT_LT (peakLevel (out.getReadPointer (0), 4096), 1.0e-5f);
}

//==============================================================================
TEST_F (LoadingTest, SynthsOnTheSameFileShareItAndPlayIndependently)
{
    // The store is static and may already hold files, so only the change from this count is
    // checked.
    auto before = daw::SharedSoundfonts::getNumFilesHeld();
    auto shared = writeTinySoundFont (folder.getFile(), "shared.sf2");

    auto first = makeSynth (shared);
    auto second = makeSynth (shared);
    // Two synths on one file add one held file, not two.
    EXPECT_EQ (daw::SharedSoundfonts::getNumFilesHeld(), before + 1);

    first->setMasterTuning (466.16f);

    EXPECT_NEAR (centsOfKey60 (*first, { sysex (0, key60UpAQuarterOnProgram0) }),
                 1200.0 * std::log2 (466.16 / 440.0) + 25.0, centsTolerance);
    EXPECT_NEAR (centsOfKey60 (*second), 0.0, centsTolerance);

    first.reset();
    // Destroying the first synth leaves the second one playing in tune.
    EXPECT_NEAR (centsOfKey60 (*second), 0.0, centsTolerance);
}

TEST_F (LoadingTest, FileStaysSharedAfterItsLastSynthesiserLetsGo)
{
    auto other = writeTinySoundFont (folder.getFile(), "other.sf2");
    ASSERT_TRUE (synth->loadSoundfont (other));
    auto held = daw::SharedSoundfonts::getNumFilesHeld();

    // Switching away while a note sounds and back again reuses what is held.
    render (*synth, 4096, { noteOn (0, 1, 69) });
    ASSERT_TRUE (synth->loadSoundfont (soundFont));
    ASSERT_TRUE (synth->loadSoundfont (other));
    // Switching back to a file that no synth was using adds nothing, because it was still held.
    EXPECT_EQ (daw::SharedSoundfonts::getNumFilesHeld(), held);
    EXPECT_GT (rmsLevel (render (*synth, 4096, { noteOn (0, 1, 69) }), 0, 2048, 2048), 0.05);
}

//==============================================================================
// A file still being read in the background is taken once it is in; until then the synthesiser
// renders nothing (and never waits on the rendering thread).
TEST_F (LoadingTest, ASynthesiserAskingForAFileStillBeingReadRendersNothingUntilItTakesIt)
{
    const juce::File large ("/usr/share/sounds/sf2/FluidR3_GM.sf2");
    // The test depends on this system file and stops here if it is not installed.
    ASSERT_TRUE (large.existsAsFile());
    const auto path = large.getFullPathName().toStdString();

    daw::SharedSoundfonts::preloadInBackground ({ path });
    // Right after queueing, the path counts as preloading.
    ASSERT_TRUE (daw::SharedSoundfonts::isPreloading (path));

    auto waiting = makeUnloadedSynth();
    // Asking for a file that is still preloading is accepted, but the synth renders silence.
    EXPECT_TRUE (waiting->loadSoundfont (large));
    EXPECT_LT (peakLevel (render (*waiting, 4096, { noteOn (0, 1, 69) }).getReadPointer (0), 4096), 1.0e-5f);

    // After this static call the preload is finished and the waiting synth has taken the file.
    daw::SoundfontSynth::finishLoadsWaitingForPreload();
    EXPECT_FALSE (daw::SharedSoundfonts::isPreloading (path));
    // The threshold is lower than the tiny SoundFont's 0.05 because a different instrument plays
    // here.
    EXPECT_GT (rmsLevel (render (*waiting, 4096, { noteOn (0, 1, 69) }), 0, 2048, 2048), 0.005);

    // Asking again for the same file changes nothing; a synthesiser made now takes it at once.
    EXPECT_FALSE (waiting->loadSoundfont (large));
    auto later = makeUnloadedSynth();
    EXPECT_TRUE (later->loadSoundfont (large));
    EXPECT_GT (rmsLevel (render (*later, 4096, { noteOn (0, 1, 69) }), 0, 2048, 2048), 0.005);
}

} // namespace tembrel::test
