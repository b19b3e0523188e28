/*
 * Tests live recording through the test device. It covers audio takes written as WAV files beside
 * the edit, the clips made from them, refusals shown as warnings, the input's target bookkeeping,
 * latency compensation, stereo pairs, loop passes, the ways a recording can be cut off, and MIDI
 * taken from a virtual input. Every input sample carries signalAt of its edit sample, so a take
 * read back can be matched sample by sample against the edit position it should start at. The
 * fixture opens a two-input device, arms Input 1 on track 0, and adds one audio-thread flag client
 * before the playback context is allocated and one after it.
 */
#include "AudioThreadChecks.h"
#include "LiveEditFixture.h"
#include "tests/support/LogCapture.h"

#include <csignal>
#include <optional>
#include <sys/resource.h>

using devicetests::LiveEditFixture;
using devicetests::pumpMessages;

namespace
{
    // A signal that tells every edit sample apart, so a take can be checked sample by sample.
    float signalAt (juce::int64 editSample)
    {
        // Steps of 1/10007 from -0.5 that wrap every 10007 samples. Neighbouring samples differ by
        // about 1e-4, far above the 1e-6 tolerance, so a take shifted by even one sample fails.
        // Edit sample 168000 (3.5 s) gives 7888/10007 - 0.5, about 0.288.
        return (float) (editSample % 10007) / 10007.0f - 0.5f;
    }

    struct LiveRecordingTest : public LiveEditFixture
    {
        void SetUp() override
        {
            // Two inputs at the defaults of 48 kHz and 480-sample blocks; every sample count below
            // is reckoned at 48000 per second.
            openDevice (2);
            engine->getDeviceManager().addAudioCallbackClient (&flagOn);
            transport().ensureContextAllocated();
            engine->getDeviceManager().addAudioCallbackClient (&flagOff);

            auto& t = track (0);
            t.setName ("Listener Audio");
            // Wave input 0 is "Input 1", as the input-device tree test confirms.
            input = dynamic_cast<daw::WaveInputDeviceInstance*> (
                edit->getCurrentInstanceForInputDevice (engine->getDeviceManager().getWaveInDevice (0)));
            ASSERT_NE (input, nullptr);
            input->setTargetTrack (t, 0, true);
            input->setRecordingEnabled (t, true);
        }

        void TearDown() override
        {
            engine->getDeviceManager().removeAudioCallbackClient (&flagOn);
            engine->getDeviceManager().removeAudioCallbackClient (&flagOff);
        }

        /** Records with the listener's punch range from preRoll seconds before 4 s up to stopAt. */
        void recordListenerStyle (double preRoll, double stopAt, bool discard)
        {
            // With preRoll 2 the transport starts at 2.0; punch mode is on only when there is a
            // pre-roll, and the loop range from 4 s sets the punch-in.
            auto& t = transport();
            t.position = 4.0 - preRoll;
            edit->setRecordingPunchInOut (preRoll > 0);
            t.setLoopRange (daw::TimeRange::between (4.0, 10000.0));
            t.record (false, false);
            ASSERT_TRUE (t.isRecording());
            // The recording file and punch-in time are read here because the instance reports a
            // recording file only while it records.
            take = input->getRecordingFile();
            punchIn = input->getPunchInTime();

            // The run covers from the start position up to stopAt; for a pre-roll of 2 and a stop
            // at 5 that is 3 s, 144000 samples, or 300 blocks.
            run ((int) std::llround ((stopAt - (4.0 - preRoll)) * 48000.0), signalAt);
            t.stop (discard, false);
        }

        /** Starts recording at the end of the lead-in, without a punch range, from the first input. */
        void recordFromLeadInEnd()
        {
            auto& t = transport();
            t.position = 4.0;
            edit->setRecordingPunchInOut (false);
            t.record (false, false);
            ASSERT_TRUE (t.isRecording());
            take = input->getRecordingFile();
        }

        /** Records half a second from the end of the lead-in, cuts the recording off some other
            way than a stop, then checks the take and (with clipMade) its clip. */
        void recordThenCutOff (std::function<void()> cutOff, bool clipMade);

        devicetests::AudioThreadFlagClient flagOn { true }, flagOff { false };
        daw::WaveInputDeviceInstance* input = nullptr;
        juce::File take;
        double punchIn = -1.0;
    };
}

TEST_F (LiveRecordingTest, AKnownInputLandsSampleExactInTheTakeAndBecomesAClip)
{
    audiothreadchecks::reset();
    recordListenerStyle (2.0, 5.0, false);
    // Counts taken on the audio thread during the whole recording, stop included: none may
    // allocate or lock.
    EXPECT_EQ (audiothreadchecks::get().allocations, 0);
    EXPECT_EQ (audiothreadchecks::get().locks, 0);
    EXPECT_TRUE (ui->warnings.isEmpty()) << ui->warnings.joinIntoString ("; ");

    // The punch-in falls half a second ahead of the 4 s punch range.
    EXPECT_DOUBLE_EQ (punchIn, 3.5);
    EXPECT_EQ (input->getRecordingFile(), juce::File());   // only while recording
    const auto file = take;
    EXPECT_EQ (file.getParentDirectory(), folder);
    EXPECT_EQ (file.getFileName(), "_Listener Audio_Take_1.wav");

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 24u);
    // From 3.5 s to 5.0 s is 1.5 s, 72000 samples.
    ASSERT_EQ (reader->lengthInSamples, 72000);   // from the punch-in at 3.5 s to the stop at 5.0 s

    juce::AudioBuffer<float> take (1, 72000);
    reader->read (&take, 0, 72000, 0, true, false);

    // 168000 is 3.5 s, where the take begins.
    for (int i = 0; i < 72000; ++i)
        ASSERT_NEAR (take.getSample (0, i), signalAt (168000 + i), 1.0e-6f) << i;

    auto clips = track (0).getClips();
    ASSERT_EQ (clips.size(), 1);
    EXPECT_EQ (clips[0]->getName(), "Listener Audio Recording 1");
    EXPECT_DOUBLE_EQ (clips[0]->getPosition().getStart().inSeconds(), 4.0);
    EXPECT_DOUBLE_EQ (clips[0]->getPosition().getEnd().inSeconds(), 5.0);
    // The clip shows from 4 s, but its audio starts at 3.5 s, hence the 0.5 s offset into the
    // file.
    EXPECT_DOUBLE_EQ (clips[0]->getPosition().getOffset(), 0.5);
    EXPECT_DOUBLE_EQ (transport().position.get(), 5.0);
}

TEST_F (LiveRecordingTest, ADiscardedTakeLeavesNoClipAndNoFile)
{
    // Starts at 3.0 and stops at 4.5 with discard set, which must remove the file that was named.
    recordListenerStyle (1.0, 4.5, true);
    EXPECT_TRUE (take.getFileName().isNotEmpty());
    EXPECT_FALSE (take.existsAsFile());
    EXPECT_TRUE (track (0).getClips().isEmpty());
    EXPECT_DOUBLE_EQ (transport().position.get(), 3.0);   // back where the recording started
}

TEST_F (LiveRecordingTest, WithoutPreRollTheTakeStartsAtThePosition)
{
    recordListenerStyle (0.0, 4.5, false);
    EXPECT_DOUBLE_EQ (punchIn, 4.0);

    auto clips = track (0).getClips();
    ASSERT_EQ (clips.size(), 1);
    EXPECT_DOUBLE_EQ (clips[0]->getPosition().getStart().inSeconds(), 4.0);
    EXPECT_DOUBLE_EQ (clips[0]->getPosition().getEnd().inSeconds(), 4.5);
    EXPECT_DOUBLE_EQ (clips[0]->getPosition().getOffset(), 0.0);
}

TEST_F (LiveRecordingTest, RefusalsAreShownAsWarningsAndRecordNothing)
{
    struct Case
    {
        bool looping, punch, armed;
        double loopStart, loopEnd;
        const char* warning;
    };

    // Loop and punch together, a 1 s loop below the 2 s minimum, and an unarmed input. Each case
    // expects exactly one warning with this text, and nothing recorded.
    for (auto c : { Case { true, true, true, 4.0, 8.0, "Recording can be done in either loop mode or punch in/out mode, but not both at the same time!" },
                    Case { true, false, true, 4.0, 5.0, "To record in loop mode, the length of loop must be greater than 2 seconds." },
                    Case { false, false, false, 4.0, 8.0, "Recording is only possible  when at least one active input device is assigned to a track" } })
    {
        ui->warnings.clear();
        input->setRecordingEnabled (track (0), c.armed);
        transport().setLoopRange (daw::TimeRange::between (c.loopStart, c.loopEnd));
        transport().looping = c.looping;
        edit->setRecordingPunchInOut (c.punch);

        transport().record (false, false);
        EXPECT_FALSE (transport().isRecording());
        EXPECT_EQ (input->getRecordingFile(), juce::File());
        ASSERT_EQ (ui->warnings.size(), 1) << c.warning;
        EXPECT_EQ (ui->warnings[0], c.warning);
    }

    EXPECT_TRUE (track (0).getClips().isEmpty());
}

TEST_F (LiveRecordingTest, ChangingTargetsWhileRecordingIsRefused)
{
    auto& t = transport();
    t.position = 4.0;
    edit->setRecordingPunchInOut (false);
    t.record (false, false);
    ASSERT_TRUE (t.isRecording());

    // A target change is refused while recording, and the original target stays.
    EXPECT_TRUE (input->setTargetTrack (track (1), 0, true).failed());
    EXPECT_EQ (ui->warnings.joinIntoString ("|"), "Can't change tracks whilst recording is active");
    EXPECT_TRUE (input->isOnTargetTrack (track (0), 0));

    // Freeing the context ends the recording.
    t.freePlaybackContext();
    EXPECT_FALSE (t.isRecording());
}

TEST_F (LiveRecordingTest, DestinationsLiveInTheEditsInputDeviceTree)
{
    auto& a = track (0);
    auto& b = track (1);
    // The false argument is stored as the target's armed property, as the tree checks below show.
    input->setTargetTrack (b, 1, false);

    auto device = edit->state.getChildWithName ("INPUTDEVICES").getChildWithName ("INPUTDEVICE");
    ASSERT_TRUE (device.isValid());
    EXPECT_EQ (device["name"].toString(), "Input 1");
    ASSERT_EQ (device.getNumChildren(), 2);
    EXPECT_EQ (device.getChild (1)["targetTrack"].toString(), b.itemID.toString());
    EXPECT_EQ ((int) device.getChild (1)["targetIndex"], 1);
    EXPECT_FALSE ((bool) device.getChild (1)["armed"]);

    EXPECT_TRUE (input->isOnTargetTrack (b));
    EXPECT_TRUE (input->isOnTargetTrack (b, 1));
    EXPECT_FALSE (input->isOnTargetTrack (b, 0));
    EXPECT_EQ (input->getTargetTracks(), juce::Array<daw::AudioTrack*> ({ &a, &b }));

    // A disabled input reports no targets, though its tree entries stay.
    input->getWaveInput().setEnabled (false);
    EXPECT_TRUE (input->getTargetTracks().isEmpty());
    input->getWaveInput().setEnabled (true);

    input->removeAllTargets();
    EXPECT_FALSE (input->isOnTargetTrack (a));
    EXPECT_EQ (device.getNumChildren(), 0);
}

namespace
{
    /** Every frame of a WAV file, or nothing when it does not read as one. The length comes from
        the header; a header that claims more than the file holds fails the read. */
    std::optional<juce::AudioBuffer<float>> readWholeWav (const juce::File& file)
    {
        auto stream = file.createInputStream();

        if (stream == nullptr)
            return std::nullopt;

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));

        if (reader == nullptr)
            return std::nullopt;

        // The length the header claims, in bytes: 24000 mono 24-bit samples make 72000 bytes. A
        // file smaller than that is rejected rather than read as padded silence.
        const auto dataBytes = (juce::int64) reader->lengthInSamples * reader->numChannels * reader->bitsPerSample / 8;

        if (dataBytes > file.getSize())
            return std::nullopt;

        juce::AudioBuffer<float> buffer ((int) reader->numChannels, (int) reader->lengthInSamples);

        if (! reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true))
            return std::nullopt;

        return buffer;
    }

    void expectTakeHolds (const juce::AudioBuffer<float>& take, int channel, juce::int64 firstEditSample,
                          const std::function<float (juce::int64)>& signal)
    {
        // ASSERT stops at the first mismatch and names its sample.
        for (int i = 0; i < take.getNumSamples(); ++i)
            ASSERT_NEAR (take.getSample (channel, i), signal (firstEditSample + i), 1.0e-6f) << "sample " << i;
    }
}

void LiveRecordingTest::recordThenCutOff (std::function<void()> cutOff, bool clipMade)
{
    // Half a second is 24000 samples, starting at 4 s, which is edit sample 192000.
    recordFromLeadInEnd();
    run (24000, signalAt);
    cutOff();
    // Lets whatever the cut-off queued on the message thread finish before the take is read.
    pumpMessages();

    auto audio = readWholeWav (take);
    ASSERT_TRUE (audio.has_value());
    EXPECT_EQ (audio->getNumSamples(), 24000);
    expectTakeHolds (*audio, 0, 4 * 48000, signalAt);

    // When the edit is destroyed there is no track left to hold a clip, so only the file is
    // checked.
    if (clipMade)
    {
        EXPECT_FALSE (transport().isRecording());
        EXPECT_EQ (track (0).getClips().size(), 1);
    }
}


TEST_F (LiveRecordingTest, TheTakeIsMovedEarlierByTheDevicesInputAndOutputLatency)
{
    // What the player hears at edit sample E reaches the input latency later still: the device
    // reports 96 + 144 samples, so the input carries at E what belongs to E - 240.
    device->setLatencies (96, 144);
    auto& t = transport();
    recordFromLeadInEnd();

    run (48000, [] (juce::int64 e) { return signalAt (e - 240); });
    t.stop (false, false);

    auto audio = readWholeWav (take);
    ASSERT_TRUE (audio.has_value());
    // 48000 - 240 = 47760 samples: the take is shifted back so that it still starts at edit sample
    // 192000.
    EXPECT_EQ (audio->getNumSamples(), 48000 - 240);   // the last 240 samples heard have not arrived yet
    expectTakeHolds (*audio, 0, 4 * 48000, signalAt);

    auto clips = track (0).getClips();
    ASSERT_EQ (clips.size(), 1);
    EXPECT_DOUBLE_EQ (clips[0]->getPosition().getStart().inSeconds(), 4.0);
}

TEST_F (LiveRecordingTest, AStereoPairRecordsBothChannelsIntoOneTake)
{
    auto& devices = engine->getDeviceManager();
    // Pairs Inputs 1 and 2; the message pump lets the wave input list be rebuilt into one stereo
    // device.
    devices.setWaveInputPairStereo (0, true);
    pumpMessages();

    ASSERT_EQ (devices.getNumWaveInDevices(), 1);
    auto* stereo = devices.getWaveInDevice (0);
    EXPECT_EQ (stereo->getName(), "Input 1 + 2");
    EXPECT_EQ (stereo->getNumChannels(), 2);

    auto* instance = dynamic_cast<daw::WaveInputDeviceInstance*> (edit->getCurrentInstanceForInputDevice (stereo));
    ASSERT_NE (instance, nullptr);
    instance->setTargetTrack (track (0), 0, true);
    instance->setRecordingEnabled (track (0), true);

    auto& t = transport();
    t.position = 4.0;
    edit->setRecordingPunchInOut (false);
    t.record (false, false);
    ASSERT_TRUE (t.isRecording());
    take = instance->getRecordingFile();

    // The right channel is inverted and shifted by 17 samples, so a take with its channels swapped
    // or mixed fails the check.
    const auto right = [] (juce::int64 e) { return -signalAt (e + 17); };
    audiothreadchecks::reset();
    runChannels (24000, [&] (int channel, juce::int64 e) { return channel == 0 ? signalAt (e) : right (e); });
    EXPECT_EQ (audiothreadchecks::get().allocations, 0);
    EXPECT_EQ (audiothreadchecks::get().locks, 0);
    t.stop (false, false);

    auto audio = readWholeWav (take);
    ASSERT_TRUE (audio.has_value());
    ASSERT_EQ (audio->getNumChannels(), 2);
    EXPECT_EQ (audio->getNumSamples(), 24000);
    expectTakeHolds (*audio, 0, 4 * 48000, signalAt);
    expectTakeHolds (*audio, 1, 4 * 48000, right);

    // Unpairing brings back the two mono inputs under their own names.
    devices.setWaveInputPairStereo (0, false);
    EXPECT_EQ (devices.getNumWaveInDevices(), 2);
    EXPECT_EQ (devices.getWaveInDevice (1)->getName(), "Input 2");
}

TEST_F (LiveRecordingTest, EveryLoopPassIsKeptAsItsOwnTakeFile)
{
    auto& t = transport();
    // The loop is 2.5 s, 120000 samples; 6 s of input, 288000 samples, make two whole passes of
    // 120000 and 48000 of a third.
    t.setLoopRange (daw::TimeRange::between (4.0, 6.5));
    t.looping = true;
    edit->setRecordingPunchInOut (false);
    t.position = 4.0;
    t.record (false, false);
    ASSERT_TRUE (t.isRecording());
    take = input->getRecordingFile();

    // Two whole passes of 2.5 s and one second of a third.
    run (6 * 48000, [] (juce::int64 e) { return signalAt (e); });
    t.stop (false, false);

    // Once split into its passes, the base take file no longer exists.
    EXPECT_FALSE (take.existsAsFile());   // split up into the passes

    for (int pass = 1; pass <= 3; ++pass)
    {
        const auto file = take.getSiblingFile ("_Listener Audio_Take_1_take_" + juce::String (pass) + ".wav");
        auto audio = readWholeWav (file);
        ASSERT_TRUE (audio.has_value()) << file.getFullPathName();
        EXPECT_EQ (audio->getNumSamples(), pass < 3 ? 120000 : 48000);
        expectTakeHolds (*audio, 0, 4 * 48000, signalAt);   // every pass plays the loop from its start
    }

    auto clips = track (0).getClips();
    ASSERT_EQ (clips.size(), 1);
    auto* clip = dynamic_cast<daw::WaveAudioClip*> (clips[0]);
    ASSERT_NE (clip, nullptr);
    // The clip holds the last pass.
    EXPECT_EQ (clip->getSourceFile().getFileName(), "_Listener Audio_Take_1_take_3.wav");
}

// However a recording is cut off, the take holds everything recorded up to then as a complete
// file, and where the edit lives on, it is a clip as after a stop.
TEST_F (LiveRecordingTest, FreeingTheContextWhileRecordingKeepsTheTakeAndItsClip)
{
    // The cut-offs below each end a running recording without a stop.
    recordThenCutOff ([this] { transport().freePlaybackContext(); }, true);
}

TEST_F (LiveRecordingTest, TheDeviceStoppingEndsTheRecordingWithEverythingUpToThen)
{
    // Closing the audio device stops its callback.
    recordThenCutOff ([this] { engine->getDeviceManager().deviceManager.closeAudioDevice(); }, true);
}

TEST_F (LiveRecordingTest, AnInputThatGoesAwayWhileRecordingEndsItWithItsClip)
{
    // Pairing the channels replaces the mono inputs by a stereo one.
    recordThenCutOff ([this] { engine->getDeviceManager().setWaveInputPairStereo (0, true); }, true);
}

TEST_F (LiveRecordingTest, DestroyingTheEditWhileRecordingKeepsTheTakeAsACompleteFile)
{
    // Passing false skips the clip checks, since no edit is left to hold one.
    recordThenCutOff ([this] { edit.reset(); }, false);
}

TEST_F (LiveRecordingTest, WhileRecordingTheFileOnDiskAlreadyReadsAsACompleteWav)
{
    auto& t = transport();
    recordFromLeadInEnd();
    run (2 * 48000, signalAt);

    // The writer thread rewrites the header every half second of audio it writes.
    for (int i = 0; i < 100 && take.getSize() < 3 * 48000 * 3 / 2; ++i)
        juce::Thread::sleep (10);

    // A short extra wait before the file is read.
    juce::Thread::sleep (100);
    auto audio = readWholeWav (take);
    ASSERT_TRUE (audio.has_value());
    // At least 1 s must read back while the writer is still running.
    EXPECT_GE (audio->getNumSamples(), 48000);
    expectTakeHolds (*audio, 0, 4 * 48000, signalAt);
    t.stop (false, false);
}

TEST_F (LiveRecordingTest, AFullDiskStopsTheRecordingWithAWarningAndKeepsWhatWasWritten)
{
    // A file size limit fails writes past it as a full disk does.
    rlimit old {};
    ASSERT_EQ (getrlimit (RLIMIT_FSIZE, &old), 0);
    // With SIGXFSZ ignored, a write past the size limit fails instead of killing the process.
    auto oldHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // 200000 bytes hold about 66600 mono 24-bit samples, around 1.4 s, which allows for more than
    // the 48000 samples expected.
    small.rlim_cur = 200000;
    LogCapture log;

    auto& t = transport();
    recordFromLeadInEnd();
    // The limit is set after recording starts, so creating the take is not affected.
    ASSERT_EQ (setrlimit (RLIMIT_FSIZE, &small), 0);

    // Each round runs ten blocks, then pumps messages so the stop can reach the transport; 200
    // rounds cap the loop at 20 s of audio.
    for (int i = 0; i < 200 && t.isRecording(); ++i)
    {
        run (4800, signalAt);
        pumpMessages (10);
    }

    // The limit and signal handler are restored before any assertion can return early.
    setrlimit (RLIMIT_FSIZE, &old);
    std::signal (SIGXFSZ, oldHandler);

    EXPECT_FALSE (t.isRecording());
    ASSERT_EQ (ui->warnings.size(), 1) << ui->warnings.joinIntoString ("; ");
    EXPECT_TRUE (ui->warnings[0].startsWith ("The recording was stopped because " + take.getFullPathName())) << ui->warnings[0];
    EXPECT_FALSE (log.startingWith ("Recording stopped: could not write to " + take.getFullPathName()).isEmpty());

    auto audio = readWholeWav (take);
    ASSERT_TRUE (audio.has_value());
    EXPECT_GT (audio->getNumSamples(), 48000);
    EXPECT_LE (take.getSize(), 200000);
    expectTakeHolds (*audio, 0, 4 * 48000, signalAt);
    ASSERT_EQ (track (0).getClips().size(), 1);
    // The clip is as long as what was written: its length in seconds equals the take's sample
    // count / 48000.
    EXPECT_NEAR (track (0).getClips()[0]->getPosition().getLength().inSeconds(), audio->getNumSamples() / 48000.0, 1.0e-9);
}

TEST_F (LiveRecordingTest, AnUnwritableFolderIsAWarningAndALogLine)
{
    // The edit's folder is replaced by a plain file, so no take can be created inside it.
    folder.deleteRecursively();
    ASSERT_TRUE (folder.replaceWithText ("not a folder"));
    LogCapture log;

    auto& t = transport();
    t.position = 4.0;
    edit->setRecordingPunchInOut (false);
    t.record (false, false);

    EXPECT_EQ (input->getRecordingFile(), juce::File());
    ASSERT_FALSE (ui->warnings.isEmpty());
    EXPECT_TRUE (ui->warnings[0].startsWith ("Could not create ")) << ui->warnings[0];
    EXPECT_TRUE (! log.startingWith ("Recording refused for Input 1: Could not create ").isEmpty()) << log.getLines().joinIntoString ("\n");
    t.stop (false, false);
    // Removes that plain file.
    folder.deleteFile();
}

namespace
{
    /** Records a note (7 s to 8 s, channel 3) from the virtual input onto a song track, with the
        punch range 6 s to 10 s at 120 bpm and the transport from 6 s, stopping at 9 s. */
    struct MidiRecordingTest : public LiveRecordingTest
    {
        void SetUp() override
        {
            LiveRecordingTest::SetUp();
            auto& devices = engine->getDeviceManager();
            ASSERT_TRUE (devices.createVirtualMidiDevice ("Virtual").wasOk());
            virtualInput = devices.findVirtualMidiDevice ("Virtual");
            // The playback context picks up the new virtual input only after the message pump has
            // run.
            pumpMessages();   // the context picks up the new input

            songTrack = &track (2);
            songTrack->setName ("Song Track");
            auto* midiInput = edit->getCurrentInstanceForInputDevice (virtualInput);
            ASSERT_NE (midiInput, nullptr);
            midiInput->setTargetTrack (*songTrack, 0, true);
            midiInput->setRecordingEnabled (*songTrack, true);
            // Track 0's audio input is disarmed, so only MIDI records.
            input->setRecordingEnabled (track (0), false);
        }

        void recordNote()
        {
            auto& t = transport();
            edit->setRecordingPunchInOut (true);
            // Punch range 6 s to 10 s, with the transport starting at the punch-in.
            t.setLoopRange (daw::TimeRange::between (6.0, 10.0));
            t.position = 6.0;
            t.record (false, false);
            ASSERT_TRUE (t.isRecording());

            // Each run is 48000 samples, one second.
            run (48000);                                                           // to 7.0 s
            virtualInput->handleIncomingMidiMessage (juce::MidiMessage::noteOn (3, 64, 0.5f));
            run (48000);                                                           // to 8.0 s
            virtualInput->handleIncomingMidiMessage (juce::MidiMessage::noteOff (3, 64));
            run (48000);                                                           // to 9.0 s
            t.stop (false, false);
        }

        daw::VirtualMidiInputDevice* virtualInput = nullptr;
        daw::AudioTrack* songTrack = nullptr;
    };
}

TEST_F (MidiRecordingTest, MidiFromTheVirtualInputBecomesAClipWithTheNotesAtTheirBeats)
{
    recordNote();

    auto clips = songTrack->getClips();
    ASSERT_EQ (clips.size(), 1);
    auto* clip = dynamic_cast<daw::MidiClip*> (clips[0]);
    ASSERT_NE (clip, nullptr);
    EXPECT_EQ (clip->getName(), "Song Track Recording 1");
    EXPECT_DOUBLE_EQ (clip->getPosition().getStart().inSeconds(), 6.0);
    EXPECT_DOUBLE_EQ (clip->getPosition().getEnd().inSeconds(), 9.0);
    EXPECT_EQ (clip->getSequence().getMidiChannel().getChannelNumber(), 3);

    auto& notes = clip->getSequence().getNotes();
    ASSERT_EQ (notes.size(), 1);
    EXPECT_EQ (notes[0]->getNoteNumber(), 64);
    // At 120 bpm a beat is 0.5 s: the note starts 1 s after the clip starts at 6 s (2 beats) and
    // lasts 1 s (2 beats).
    EXPECT_DOUBLE_EQ (notes[0]->getStartBeat().inBeats(), 2.0);
    EXPECT_DOUBLE_EQ (notes[0]->getLengthBeats().inBeats(), 2.0);
}

TEST_F (MidiRecordingTest, ATakeOverAnExistingMidiClipIsMergedIntoIt)
{
    // An existing MIDI clip from 5 s to 8 s that overlaps the take's 6 s to 9 s.
    auto existing = songTrack->insertClipWithState ({}, "Earlier", daw::TrackItem::Type::midi,
                                                    { daw::TimeRange::between (5.0, 8.0), 0.0 }, false, false);
    ASSERT_NE (existing, nullptr);

    recordNote();

    auto clips = songTrack->getClips();
    ASSERT_EQ (clips.size(), 1);
    EXPECT_EQ (clips[0], existing.get());
    auto& notes = dynamic_cast<daw::MidiClip&> (*clips[0]).getSequence().getNotes();
    ASSERT_EQ (notes.size(), 1);
    // 7 s is 2 s, or 4 beats, into a clip starting at 5 s.
    EXPECT_DOUBLE_EQ (notes[0]->getStartBeat().inBeats(), 4.0);   // 7 s is 2 s into a clip that starts at 5 s
}

TEST_F (MidiRecordingTest, ADiscardedMidiTakeLeavesNothing)
{
    auto& t = transport();
    edit->setRecordingPunchInOut (false);
    t.position = 6.0;
    t.record (false, false);
    run (4800);
    virtualInput->handleIncomingMidiMessage (juce::MidiMessage::noteOn (3, 64, 0.5f));
    run (4800);
    // The first argument is discard, so the take must leave no clip.
    t.stop (true, false);

    EXPECT_TRUE (songTrack->getClips().isEmpty());
}
