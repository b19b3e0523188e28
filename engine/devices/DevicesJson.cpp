/*
 * Serialises a DeviceState into the devices JSON object. writeDevicesJson writes the hosts list
 * first, then the audio members and then the MIDI members when their flags are set. Each helper
 * begins its members with a comma, so they can only follow the hosts member. devicesToJson runs
 * the same writer into a string stream and returns the text.
 */
#include "DevicesJson.h"

#include "engine/json/DeviceJson.h"
#include "protocol/JsonQuote.h"

#include <sstream>

namespace
{
    void writeAudioMembers (std::ostream& out, const DeviceState& state)
    {
        out << ",\"currentHost\":";
        writeQuotedJson (out, state.currentHost);
        out << ",\"separateInputsAndOutputs\":" << toJsonBool (state.separateInputsAndOutputs)
            << ",\"audioInputs\":" << toJson (state.audioInputs)
            << ",\"audioOutputs\":" << toJson (state.audioOutputs)
            << ",\"currentAudioInput\":";
        writeQuotedJson (out, state.currentAudioInput);
        out << ",\"currentAudioOutput\":";
        writeQuotedJson (out, state.currentAudioOutput);
        // The sample rate goes through toFixedText, which always gives six decimals (48000.0
        // writes as 48000.000000), unlike writeAudioSetupJson, which uses the stream's default
        // number format.
        out << ",\"currentSampleRate\":" << toFixedText (state.currentSampleRate)
            << ",\"currentLatency\":" << state.currentLatency
            << ",\"audioInputChannels\":" << toJson (state.audioInputChannels)
            << ",\"audioOutputChannels\":" << toJson (state.audioOutputChannels);
    }

    void writeMidiMembers (std::ostream& out, const DeviceState& state)
    {
        out << ",\"midiInputs\":" << toJson (state.midiInputs)
            << ",\"midiOutputs\":" << toJson (state.midiOutputs);
    }
}

std::ostream& writeDevicesJson (std::ostream& out, const DeviceState& state, bool includeAudio, bool includeMidi)
{
    out << "{\"hosts\":";
    writeStringListJson (out, state.hostNames);

    if (includeAudio)
        writeAudioMembers (out, state);

    if (includeMidi)
        writeMidiMembers (out, state);

    return out << "}";
}

std::string devicesToJson (const DeviceState& state, bool includeAudio, bool includeMidi)
{
    std::ostringstream out;
    writeDevicesJson (out, state, includeAudio, includeMidi);
    return out.str();
}
