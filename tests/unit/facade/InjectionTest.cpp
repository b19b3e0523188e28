/*
 * Drives the facade's MIDI injection end to end. Each test opens the test device with a
 * TinySoundFont on the listener edit, injects messages, renders blocks through run and measures
 * the pitch and RMS level of the captured output. Other tests check the JSON echo that the facade
 * appends to midiTexts when publishing is asked for, as well as the log lines, the keyboard state
 * and the text form of short messages. listen clears output before it renders, so each measurement
 * covers only the blocks it has just run.
 */
#include "FacadeFixture.h"

#include "support/SignalMeasures.h"
#include "support/TinySoundFont.h"

#include "engine/midi/TuningMessages.h"

using namespace facadetests;

namespace
{
    struct InjectionTest : public FacadeFixture
    {
        void SetUp() override
        {
            // The device is opened before useTinySoundFont is handed the listener edit, so
            // injected notes render through that synth in every test of this suite.
            openTestDevice();
            useTinySoundFont (facade->listener());
        }

        /** Pitch and level of the last `seconds` of output, after running that long. */
        std::pair<double, double> listen (double seconds)
        {
            // The sample count follows from a fixed 48 kHz rate, so 0.5 s gives 24000 samples.
            const int n = (int) (48000 * seconds);
            output.clear();
            run (n);
            // This drops the first 0.1 s at 48 kHz from both measures, so any call must ask for
            // more than 0.1 s or the measured span is empty or negative.
            const int skip = 4800;   // the attack
            return { tembrel::test::estimatePitch (output.data() + skip, (int) output.size() - skip, 48000.0),
                     tembrel::test::rmsLevel (output.data() + skip, (int) output.size() - skip) };
        }

        // This is the equal-tempered frequency of a key that may be fractional: key 69 gives 440
        // Hz, and key 60.5 gives 440·2^(-8.5/12), about 269.3 Hz.
        static double frequencyOf (double key)   { return 440.0 * std::pow (2.0, (key - 69.0) / 12.0); }
    };
}

TEST_F (InjectionTest, AnInjectedNoteSoundsThroughTheListenerMidiTrackAndStops)
{
    // The false flag means no echo is published, which is why midiTexts is still empty at the end.
    facade->injectMidi (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), false);
    auto [pitch, level] = listen (0.5);
    EXPECT_GT (level, 0.01);
    EXPECT_NEAR (tembrel::test::centsBetween (440.0, pitch), 0.0, 2.0);

    facade->injectMidi (juce::MidiMessage::noteOff (1, 69), false);
    // The first 0.2 s after the note-off lets the release die away and is thrown away. Only the
    // second 0.2 s is measured against the near-silence limit.
    listen (0.2);
    auto [pitchAfter, levelAfter] = listen (0.2);
    EXPECT_LT (levelAfter, 0.001);
    EXPECT_TRUE (facade->midiTexts.empty());
}

TEST_F (InjectionTest, ARetunedNoteSoundsAQuarterToneHigher)
{
    // Key 60 is raised by half a semitone before the note-on and set back to 0 right after it. The
    // expected pitch of key 60.5 shows that the tuning in force at note-on stays with the sounding
    // note.
    facade->injectMidi (juce::Array<juce::MidiMessage> { makeRetuneSysex (60, 0.5f, 0),
                                                         juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100),
                                                         makeRetuneSysex (60, 0.0f, 0) },
                        false);

    auto [pitch, level] = listen (0.5);
    EXPECT_GT (level, 0.01);
    EXPECT_NEAR (tembrel::test::centsBetween (frequencyOf (60.5), pitch), 0.0, 3.0);
}

TEST_F (InjectionTest, PublishingEchoesEveryMessageAsVirtualWithTheInjectionTime)
{
    LogCapture log;
    // The injection time is taken in seconds from the same high-resolution counter, so the echoed
    // time can be compared with it to within 1 s.
    const double before = juce::Time::getMillisecondCounterHiRes() * 0.001;
    facade->injectMidi (juce::Array<juce::MidiMessage> { juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100),
                                                         juce::MidiMessage::controllerEvent (2, 7, 100) },
                        true);

    ASSERT_EQ (facade->midiTexts.size(), 2u);
    EXPECT_EQ (log.getLines()[0], "inject MIDI array 2");

    // getDoubleValue reads the number after the "time" key and stops at the following comma.
    auto timeOf = [] (const std::string& text)
    {
        return juce::String (text).fromFirstOccurrenceOf ("\"time\":", false, false).getDoubleValue();
    };

    EXPECT_NEAR (timeOf (facade->midiTexts[0]), before, 1.0);
    // Both echoes of one array carry the identical injection time, so exact equality is expected.
    EXPECT_EQ (timeOf (facade->midiTexts[0]), timeOf (facade->midiTexts[1]));

    // The tail includes the device key and drops the time field, so it can be compared as a fixed
    // string.
    const auto tail0 = juce::String (facade->midiTexts[0]).fromFirstOccurrenceOf (",\"device\"", true, false);
    const auto tail1 = juce::String (facade->midiTexts[1]).fromFirstOccurrenceOf (",\"device\"", true, false);
    // The ch field is zero-based, taken from the low nibble of the status byte. noteOn on channel
    // 3 gives st 144 and ch 2, and a controller on channel 2 gives st 176 and ch 1.
    EXPECT_EQ (tail0, ",\"device\":\"virtual\",\"data\":1681654416,\"st\":144,\"ch\":2,\"d1\":60,\"d2\":100}");
    EXPECT_EQ (tail1, ",\"device\":\"virtual\",\"data\":1678180784,\"st\":176,\"ch\":1,\"d1\":7,\"d2\":100}");
    EXPECT_TRUE (juce::String (facade->midiTexts[0]).startsWith ("{\"msg\":\"midi\",\"time\":"));

    // The echo also reaches the keyboard state.
    EXPECT_TRUE (facade->keyboard().isNoteOn (3, 60));
}

TEST_F (InjectionTest, ASingleMessageIsLoggedAndEchoedOnlyWhenAsked)
{
    LogCapture log;
    // A program change has only one data byte, so the echo reports d1 5 and d2 0, with st 192 and
    // ch 0 for channel 1.
    facade->injectMidi (juce::MidiMessage::programChange (1, 5), true);
    EXPECT_EQ (log.getLines()[0], "inject single MIDI");
    ASSERT_EQ (facade->midiTexts.size(), 1u);
    EXPECT_TRUE (juce::String (facade->midiTexts[0]).endsWith (",\"data\":327872,\"st\":192,\"ch\":0,\"d1\":5,\"d2\":0}"));
}

TEST_F (InjectionTest, AnEmptyArrayOnlyLogs)
{
    LogCapture log;
    // An empty array writes only its count line, even with publishing on, and echoes nothing.
    facade->injectMidi (juce::Array<juce::MidiMessage>(), true);
    EXPECT_EQ (log.getLines(), juce::StringArray { "inject MIDI array 0" });
    EXPECT_TRUE (facade->midiTexts.empty());
}

TEST(MidiMessageText, ShortMessagesReportMissingBytesAsZero)
{
    // Status 0xF8 alone splits into st 240 (high nibble) and ch 8 (low nibble). The absent data
    // bytes print as 0, a null device prints as "virtual", and the 1.25 timestamp prints with six
    // decimals.
    auto clock = juce::MidiMessage (0xF8, 1.25);
    EXPECT_EQ (Tembrel::midiMessageText (nullptr, clock),
               "{\"msg\":\"midi\",\"time\":1.250000,\"device\":\"virtual\",\"data\":2288,\"st\":240,\"ch\":8,\"d1\":0,\"d2\":0}");
}

TEST_F (InjectionTest, ListenerInputIsStoredAndMasterTuningChangesNothing)
{
    EXPECT_TRUE (facade->setListenerInput (3));
    EXPECT_EQ (facade->inputChannel(), 3);

    // A 452 Hz master tuning is set, yet the A4 note must still measure 440 Hz within 2 cents.
    facade->setMasterTuning (452.0f);
    facade->injectMidi (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), false);
    auto [pitch, level] = listen (0.5);
    EXPECT_NEAR (tembrel::test::centsBetween (440.0, pitch), 0.0, 2.0);
}

TEST_F (InjectionTest, WithoutAVirtualInputNothingSoundsButTheEchoStillComes)
{
    // With the virtual input dropped, the injection only logs and echoes. Calling updateMidiInputs
    // afterwards does not bring the sound back, so the level stays below 0.001.
    facade->forgetVirtualInput();
    LogCapture log;
    facade->injectMidi (juce::MidiMessage::noteOn (1, 69, (juce::uint8) 100), true);
    facade->updateMidiInputs();

    EXPECT_TRUE (log.getLines().contains ("injectMidi: no virtual MIDI input, the message reaches no edit"));
    EXPECT_EQ (facade->midiTexts.size(), 1u);

    auto [pitch, level] = listen (0.3);
    EXPECT_LT (level, 0.001);
}
