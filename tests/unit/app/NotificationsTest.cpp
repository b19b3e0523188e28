/*
 * Checks the exact JSON text of each notification the program sends, so any change in field order,
 * spacing or number format is caught. Most kinds are one table that compares a built string with
 * an expected string. The MIDI clip notification is built from a note sequence held in a value
 * tree. The clock test bounds the engine's seconds by the high-resolution millisecond counter.
 */
#include "protocol/Notifications.h"
#include "engine/EngineClock.h"
#include "engine/clips/ClipNotes.h"

#include "daw/model/MidiList.h"

#include <gtest/gtest.h>

namespace
{
    struct TextCase { std::string text; std::string expected; };

    class NotificationTextTest : public testing::TestWithParam<TextCase> {};

    TEST_P (NotificationTextTest, ExactText)
    {
        EXPECT_EQ (GetParam().text, GetParam().expected);
    }

    // Times and positions are written with six decimals, so a level of 1e-7 prints as 0.000000.
    // Rendering progress keeps at most six significant digits, drops trailing zeros and uses an
    // exponent for 1e-5; the float casts show that the float error of 1/3 does not reach the text.
    // In the MIDI rows the status byte splits into st and ch, so 0xC5 gives 192 and 5. data is the
    // packed word printed unsigned: 0xC0 + 5·256 + 7·65536 = 460224. Message text escapes quotes
    // and backslashes but leaves the newline as it is.
    INSTANTIATE_TEST_SUITE_P (Kinds, NotificationTextTest, testing::Values (
        TextCase { startedNotification(), R"({"msg":"started"})" },
        TextCase { quittingNotification(), R"({"msg":"quitting"})" },
        TextCase { fullTimeNotification (1234.5, 0, 0, -4),
                   R"({"msg":"time","time":1234.500000,"pos":0.000000,"songPos":0.000000,"listenerPos":-4.000000})" },
        TextCase { shortTimeNotification (7.25, 8), R"({"msg":"time","time":7.250000,"pos":8.000000})" },
        TextCase { playbackStartedNotification ("song", 8), R"({"msg":"playbackStarted","context":"song","pos":8.000000})" },
        TextCase { playbackStoppedNotification ("listener"), R"({"msg":"playbackStopped","context":"listener"})" },
        TextCase { recordingStartedNotification ("song", 12),
                   R"({"msg":"recordingStarted","context":"song", "pos":12.000000,"audioFile":""})" },
        TextCase { recordingStoppedNotification ("listener"), R"({"msg":"recordingStopped","context":"listener"})" },
        TextCase { inputLevelNotification (0), R"({"msg":"inputLevel","level":0.000000})" },
        TextCase { inputLevelNotification (1e-7), R"({"msg":"inputLevel","level":0.000000})" },
        TextCase { midiNotification (12.5, "virtual", 1681653904u, 0x90, 60, 100),
                   R"({"msg":"midi","time":12.500000,"device":"virtual","data":1681653904,"st":144,"ch":0,"d1":60,"d2":100})" },
        TextCase { midiNotification (0.25, "Keys \"2\"", 0xC0u | (5u << 8) | (7u << 16), 0xC5, 7, 0),
                   R"({"msg":"midi","time":0.250000,"device":"Keys \"2\"","data":460224,"st":192,"ch":5,"d1":7,"d2":0})" },
        TextCase { audioStatusChangeNotification (R"({"hosts":[]})"), R"({"msg":"audioStatusChange","devices":{"hosts":[]}})" },
        TextCase { midiStatusChangeNotification (R"({"hosts":["JACK"]})"), R"({"msg":"midiStatusChange","devices":{"hosts":["JACK"]}})" },
        TextCase { renderingProgressNotification ((double) 0.5f), R"({"msg":"rendering","progress":0.5})" },
        TextCase { renderingProgressNotification ((double) 0.25f), R"({"msg":"rendering","progress":0.25})" },
        TextCase { renderingProgressNotification ((double) 1.0f), R"({"msg":"rendering","progress":1})" },
        TextCase { renderingProgressNotification ((double) (1.0f / 3.0f)), R"({"msg":"rendering","progress":0.333333})" },
        TextCase { renderingProgressNotification (1e-5), R"({"msg":"rendering","progress":1e-05})" },
        TextCase { finishedRenderingNotification(), R"({"msg":"finishedRendering"})" },
        TextCase { messageNotification ("warning", "Can't play"), R"({"msg":"message","level":"warning","text":"Can't play"})" },
        TextCase { messageNotification ("info", "a \"b\" c\\d\ne"), "{\"msg\":\"message\",\"level\":\"info\",\"text\":\"a \\\"b\\\" c\\\\d\ne\"}" }));

    // The note attributes p, b, l and v come out as f0, pos, len and vel, one object per note in
    // the sequence's order. An empty sequence still writes the clip field, as an empty array.
    TEST (MidiClipNotification, TheClipsNotesInTheirOrder)
    {
        juce::ValueTree sequence ("SEQUENCE");
        sequence.appendChild (juce::ValueTree ("NOTE", { { "p", 60 }, { "b", 1.0 }, { "l", 0.5 }, { "v", 100 } }), nullptr);
        sequence.appendChild (juce::ValueTree ("NOTE", { { "p", 62 }, { "b", 2.25 }, { "l", 0.5 }, { "v", 90 } }), nullptr);
        daw::MidiList notes (sequence);

        EXPECT_EQ (midiClipNotification (clipNotesOf (notes)),
                   R"({"msg":"midiClip","clip":[{"pos":1.000000,"len":0.500000,"f0":60,"vel":100},{"pos":2.250000,"len":0.500000,"f0":62,"vel":90}]})");

        daw::MidiList empty (juce::ValueTree ("SEQUENCE"));
        EXPECT_EQ (midiClipNotification (clipNotesOf (empty)), R"({"msg":"midiClip","clip":[]})");
    }

    // The clock is read after the counter, so it may not be smaller. The one-second bound catches
    // a clock in other units or with another starting point.
    TEST (NotificationClock, SecondsOfTheHighResolutionCounter)
    {
        const auto before = juce::Time::getMillisecondCounterHiRes() * 0.001;
        const auto now = engineClockSeconds();
        EXPECT_GE (now, before);
        EXPECT_LT (now - before, 1.0);
    }
}
