/*
 * Checks devicesToJson and writeDevicesJson against exact text. openJackDevice gives one fixed
 * DeviceState, and hosts, audioMembers and midiMembers are the pieces its JSON is made of. Each
 * parameterised case joins these pieces according to the two include flags and closes the object
 * with "}". The other tests cover an empty state, a closed device, number format and the stream
 * form.
 */
#include "ArrayOf.h"

#include <engine/devices/DevicesJson.h>

#include <gtest/gtest.h>

namespace
{
    // The second output name holds double quotes, so audioOutputs below expects them escaped with
    // backslashes; channels and MIDI ports mix active and inactive flags.
    DeviceState openJackDevice()
    {
        DeviceState s;
        s.hostNames = { "ALSA", "JACK" };
        s.currentHost = "JACK";
        s.separateInputsAndOutputs = true;
        s.audioInputs = arrayOf<AudioDeviceEntry> ({ { "system", 0, 0 } });
        s.audioOutputs = arrayOf<AudioDeviceEntry> ({ { "system", 0, 0 }, { "Out \"B\"", 0, 0 } });
        s.currentAudioInput = "system";
        s.currentAudioOutput = "system";
        s.currentSampleRate = 48000.0;
        s.currentLatency = 1024;
        s.audioInputChannels = arrayOf<AudioChannelEntry> ({ { "in_1", true }, { "in_2", false } });
        s.audioOutputChannels = arrayOf<AudioChannelEntry> ({ { "out_1", true }, { "out_2", true } });
        s.midiInputs = arrayOf<MidiDeviceEntry> ({ { "Keys", "hw:1", true } });
        s.midiOutputs = arrayOf<MidiDeviceEntry> ({ { "Synth", "out:1", false }, { "Thru", "out:2", true } });
        return s;
    }

    // Hosts always come first and carry the opening brace, so every expected string starts with
    // this and is left open for the optional members.
    const std::string hosts = R"({"hosts":["ALSA","JACK"])";

    // Each AudioDeviceEntry writes only its type and name, so the two numbers given in
    // openJackDevice never show up. The sample rate keeps six decimals, so 48000.0 is written as
    // 48000.000000.
    const std::string audioMembers =
        R"(,"currentHost":"JACK","separateInputsAndOutputs":true,)"
        R"("audioInputs":[{"type":"audio","name":"system"}],)"
        R"("audioOutputs":[{"type":"audio","name":"system"},{"type":"audio","name":"Out \"B\""}],)"
        R"("currentAudioInput":"system","currentAudioOutput":"system",)"
        R"("currentSampleRate":48000.000000,"currentLatency":1024,)"
        R"("audioInputChannels":[{"name":"in_1","active":true},{"name":"in_2","active":false}],)"
        R"("audioOutputChannels":[{"name":"out_1","active":true},{"name":"out_2","active":true}])";

    // MIDI entries also write their id and active flag, in the order they were listed.
    const std::string midiMembers =
        R"(,"midiInputs":[{"type":"midi","name":"Keys","id":"hw:1","active":true}],)"
        R"("midiOutputs":[{"type":"midi","name":"Synth","id":"out:1","active":false},)"
        R"({"type":"midi","name":"Thru","id":"out:2","active":true}])";

    struct FlagsCase
    {
        const char* name;
        bool includeAudio, includeMidi;
        std::string expected;
    };

    // Makes gtest print the case name instead of the struct's raw bytes in failure output.
    void PrintTo (const FlagsCase& c, std::ostream* out)   { *out << c.name; }

    class DevicesJson : public testing::TestWithParam<FlagsCase> {};

    TEST_P (DevicesJson, WritesHostsThenTheRequestedMembers)
    {
        const auto& c = GetParam();
        EXPECT_EQ (devicesToJson (openJackDevice(), c.includeAudio, c.includeMidi), c.expected);
    }

    // The lambda names each case, for example .../midiOnly. When both flags are set, the audio
    // members come before the MIDI members.
    INSTANTIATE_TEST_SUITE_P (Table, DevicesJson, testing::Values (
        FlagsCase { "hostsOnly", false, false, hosts + "}" },
        FlagsCase { "midiOnly",  false, true,  hosts + midiMembers + "}" },
        FlagsCase { "audioOnly", true,  false, hosts + audioMembers + "}" },
        FlagsCase { "both",      true,  true,  hosts + audioMembers + midiMembers + "}" }),
        [] (const auto& info) { return std::string (info.param.name); });

    TEST (DevicesJsonState, EmptyStateWritesEmptyListsAndZeros)
    {
        // A default DeviceState writes empty strings, false, zeros and empty arrays, and the rate
        // still has six decimals.
        EXPECT_EQ (devicesToJson (DeviceState(), true, true),
                   R"({"hosts":[],"currentHost":"","separateInputsAndOutputs":false,"audioInputs":[],"audioOutputs":[],)"
                   R"("currentAudioInput":"","currentAudioOutput":"","currentSampleRate":0.000000,"currentLatency":0,)"
                   R"("audioInputChannels":[],"audioOutputChannels":[],"midiInputs":[],"midiOutputs":[]})");
    }

    TEST (DevicesJsonState, ClosedDeviceKeepsItsChannelsWithRateZero)
    {
        // Clearing the device names and zeroing rate and latency, as for a closed device, must
        // still list the channels unchanged.
        auto state = openJackDevice();
        state.currentAudioInput = {};
        state.currentAudioOutput = {};
        state.currentSampleRate = 0.0;
        state.currentLatency = 0;

        auto json = devicesToJson (state, true, false);

        EXPECT_NE (json.find (R"("currentAudioInput":"","currentAudioOutput":"","currentSampleRate":0.000000,"currentLatency":0,)"), std::string::npos) << json;
        EXPECT_NE (json.find (R"("audioInputChannels":[{"name":"in_1","active":true})"), std::string::npos) << json;
    }

    TEST (DevicesJsonState, SampleRateKeepsSixDecimalsWithoutExponent)
    {
        auto state = DeviceState();
        state.currentSampleRate = 44100.5;
        EXPECT_NE (devicesToJson (state, true, false).find (R"("currentSampleRate":44100.500000,)"), std::string::npos);

        // 1234567.0 must stay in fixed form and not switch to exponent notation.
        state.currentSampleRate = 1234567.0;
        EXPECT_NE (devicesToJson (state, true, false).find (R"("currentSampleRate":1234567.000000,)"), std::string::npos);
    }

    TEST (DevicesJsonState, StreamFormAppendsToWhatIsAlreadyWritten)
    {
        std::ostringstream out;
        out << R"({"msg":"midiStatusChange","devices":)";
        // writeDevicesJson returns the stream, so the outer closing brace chains on. The object is
        // written after whatever the stream already holds.
        writeDevicesJson (out, openJackDevice(), false, true) << "}";

        EXPECT_EQ (out.str(), R"({"msg":"midiStatusChange","devices":)" + hosts + midiMembers + "}}");
    }
}
