#pragma once

#include "protocol/RequestValue.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <string>

/*  Parameter readers of the device commands. Each returns the error reply for a refused request,
    or an empty text when it is accepted. They touch no engine. */

/** What "setDevices" asks for. An item without a value is not to be changed; an empty name means
    the host's default device for the audio items and no device for the MIDI items. */
struct DeviceSelection
{
    std::optional<juce::String> audioInput, audioOutput, midiInput, midiPlayback;
    bool allMidiInputs = false;

    static const juce::String* pointerTo (const std::optional<juce::String>& item)
    {
        return item.has_value() ? &*item : nullptr;
    }
};

/** setDevices: "audioInput" and "audioOutput" a name, true (the default device) or absent/null;
    "midiInputs" true or "all" (every input), false (none) or a name; "midiPlayback" true (no
    output) or a name. Only the audio items can be refused. Logs the two MIDI values. */
std::string readSetDevicesRequest (const RequestValue& request, DeviceSelection& out);

/** setAudioSettings: "sampleRate" absent, null, "auto", 0 or 22050..192000; "bufferSize" absent,
    null, "auto", 0 or 16..2048. The rate is checked first; a refusal is logged. */
std::string checkAudioSettingsRequest (const RequestValue& request);
