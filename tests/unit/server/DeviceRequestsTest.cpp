/*
 * Table-driven tests for two device request readers. One is checkAudioSettingsRequest, which only
 * returns a refusal text and logs why. The other is readSetDevicesRequest, which fills a
 * DeviceSelection of optional names. badParam builds the exact refusal both readers are expected
 * to give, and each test holds a LogCapture so log lines can be checked. Some cases also fix which
 * parameter is checked first when several are bad.
 */
#include "support/LogCapture.h"
#include "RequestText.h"
#include "server/commands/DeviceRequests.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
    // The value is put in as raw JSON text, so a string must be passed with its quotes, as in
    // badParam ("sampleRate", R"("48000")").
    std::string badParam (const std::string& name, const std::string& value)
    {
        return R"({"result": "error", "error":"badParam", "param":")" + name + R"(","value":)" + value + "}";
    }

    //==============================================================================
    struct SettingsCase
    {
        const char* request;
        std::string refusal;
        const char* logLine;   // the refusal's log line, or null
    };

    class AudioSettingsRequestTest : public testing::TestWithParam<SettingsCase> {};

    // A refused request must log its line among the captured ones. An accepted one must log
    // nothing at all.
    TEST_P (AudioSettingsRequestTest, RangesAndAuto)
    {
        const auto& c = GetParam();
        LogCapture log;
        RequestText request (c.request);

        EXPECT_EQ (checkAudioSettingsRequest (request.root()), c.refusal) << c.request;

        if (c.logLine != nullptr)
            EXPECT_TRUE (log.getLines().contains (c.logLine)) << log.getLines().joinIntoString ("\n");
        else
            EXPECT_TRUE (log.getLines().isEmpty()) << log.getLines().joinIntoString ("\n");
    }

    // sampleRate is taken from 22050 to 192000 inclusive, with fractions inside the range
    // (44100.5), and also as 0, "auto", null or absent. bufferSize is taken from 16 to 2048, and
    // also as "auto". "Auto" is refused, since case matters, and so are numeric strings, booleans
    // and arrays. A refused fraction is echoed with six decimals, as in 192000.500000.
    INSTANTIATE_TEST_SUITE_P (Table, AudioSettingsRequestTest, testing::Values (
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":48000})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":22050})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":192000})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":44100.5})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":0})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":0.0})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":"auto"})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":null,"bufferSize":null})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings"})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings","bufferSize":16})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings","bufferSize":2048})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings","bufferSize":256.0})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings","bufferSize":"auto","sampleRate":"auto"})", "", nullptr },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":22049})", badParam ("sampleRate", "22049"), "Bad sample rate: 22049" },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":192000.5})", badParam ("sampleRate", "192000.500000"), "Bad sample rate: 192000.500000" },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":-48000})", badParam ("sampleRate", "-48000"), "Bad sample rate: -48000" },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":"48000"})", badParam ("sampleRate", R"("48000")"), R"(Bad sample rate: "48000")" },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":"Auto"})", badParam ("sampleRate", R"("Auto")"), R"(Bad sample rate: "Auto")" },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":true})", badParam ("sampleRate", "true"), "Bad sample rate: true" },
        SettingsCase { R"({"cmd":"setAudioSettings","sampleRate":[48000]})", badParam ("sampleRate", "[48000]"), "Bad sample rate: [48000]" },
        SettingsCase { R"({"cmd":"setAudioSettings","bufferSize":15})", badParam ("bufferSize", "15"), "Bad buffer size: 15" },
        SettingsCase { R"({"cmd":"setAudioSettings","bufferSize":2049})", badParam ("bufferSize", "2049"), "Bad buffer size: 2049" },
        SettingsCase { R"({"cmd":"setAudioSettings","bufferSize":false})", badParam ("bufferSize", "false"), "Bad buffer size: false" },
        // The rate is looked at first.
        SettingsCase { R"({"cmd":"setAudioSettings","bufferSize":1,"sampleRate":1})", badParam ("sampleRate", "1"), "Bad sample rate: 1" }
    ));

    //==============================================================================
    using Name = std::optional<juce::String>;

    struct DevicesCase
    {
        const char* request;
        std::string refusal;
        Name audioInput, audioOutput, midiInput, midiPlayback;
        bool allMidiInputs;
    };

    class SetDevicesRequestTest : public testing::TestWithParam<DevicesCase> {};

    // ASSERT stops the test on a refusal mismatch, so the selection is only checked when the
    // refusal is as expected.
    TEST_P (SetDevicesRequestTest, ItemsAndRefusals)
    {
        const auto& c = GetParam();
        LogCapture quiet;
        RequestText request (c.request);
        DeviceSelection out;

        ASSERT_EQ (readSetDevicesRequest (request.root(), out), c.refusal) << c.request;

        if (! c.refusal.empty())
            return;

        EXPECT_EQ (out.audioInput, c.audioInput) << c.request;
        EXPECT_EQ (out.audioOutput, c.audioOutput) << c.request;
        EXPECT_EQ (out.midiInput, c.midiInput) << c.request;
        EXPECT_EQ (out.midiPlayback, c.midiPlayback) << c.request;
        EXPECT_EQ (out.allMidiInputs, c.allMidiInputs) << c.request;
    }

    // none is an unset optional and empty holds an empty string. The table uses these as two
    // different expected outcomes.
    const Name none;
    const Name empty = juce::String();

    // For audio devices, absent or null gives none; true or "" gives empty; a string gives that
    // name; anything else is refused. midiInputs of true or "all" sets allMidiInputs, and false
    // gives an empty input name. midiPlayback of true gives empty, and false gives none. For both
    // MIDI fields, numbers and arrays are ignored rather than refused.
    INSTANTIATE_TEST_SUITE_P (Table, SetDevicesRequestTest, testing::Values (
        DevicesCase { R"({"cmd":"setDevices"})", "", none, none, none, none, false },
        DevicesCase { R"({"cmd":"setDevices","audioInput":true,"midiInputs":"all"})", "", empty, none, none, none, true },
        DevicesCase { R"({"cmd":"setDevices","audioInput":"hw:1","audioOutput":"system"})", "", Name ("hw:1"), Name ("system"), none, none, false },
        DevicesCase { R"({"cmd":"setDevices","audioInput":null,"audioOutput":true})", "", none, empty, none, none, false },
        DevicesCase { R"({"cmd":"setDevices","audioOutput":""})", "", none, empty, none, none, false },
        DevicesCase { R"({"cmd":"setDevices","midiInputs":true,"midiPlayback":true})", "", none, none, none, empty, true },
        DevicesCase { R"({"cmd":"setDevices","midiInputs":false,"midiPlayback":false})", "", none, none, empty, none, false },
        DevicesCase { R"({"cmd":"setDevices","midiInputs":"Keys","midiPlayback":"Synth"})", "", none, none, Name ("Keys"), Name ("Synth"), false },
        DevicesCase { R"({"cmd":"setDevices","midiInputs":5,"midiPlayback":[1]})", "", none, none, none, none, false },
        DevicesCase { R"({"cmd":"setDevices","audioOutput":5})", badParam ("audioOutput", "5"), none, none, none, none, false },
        DevicesCase { R"({"cmd":"setDevices","audioInput":false})", badParam ("audioInput", "false"), none, none, none, none, false },
        // The input is checked before the output.
        DevicesCase { R"({"cmd":"setDevices","audioOutput":{},"audioInput":[]})", badParam ("audioInput", "[]"), none, none, none, none, false }
    ));

    TEST (SetDevicesRequest, LogsTheMidiValues)
    {
        LogCapture log;
        RequestText request (R"({"cmd":"setDevices","midiPlayback":"Synth"})");
        DeviceSelection out;

        EXPECT_EQ (readSetDevicesRequest (request.root(), out), "");
        // Both MIDI fields are logged even when absent, with values in JSON form, and no line is
        // logged for the audio fields.
        EXPECT_EQ (log.getLines(), juce::StringArray ({ "midiInputs: null", R"(midiPlayback: "Synth")" }));
    }
}
