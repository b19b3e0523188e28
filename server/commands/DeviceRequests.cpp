/*
 * Validates device requests before the engine sees them: readSetDevicesRequest turns the loosely
 * typed audio and MIDI items into a DeviceSelection, and checkAudioSettingsRequest range-checks
 * the sample rate and buffer size. Both return an error reply text, or an empty text when the
 * request is accepted.
 */
#include "server/commands/DeviceRequests.h"
#include "protocol/ErrorReplies.h"
#include "protocol/RequestValueText.h"

namespace
{
    juce::String nameOf (const RequestValue& value)
    {
        return juce::String::fromUTF8 (value.getString(), (int) value.getStringLength());
    }

    /** An audio device item: a name, true for the default device, absent or null for no change. */
    std::string readAudioDeviceItem (const RequestValue& request, const char* key, std::optional<juce::String>& out)
    {
        const auto value = request[key];

        // True stands for the default device and is stored as an empty name; false or a number
        // falls through to the refusal.
        if (value.isString())
            out = nameOf (value);
        else if (value.isTrue())
            out = juce::String();
        else if (! value.isNull())
            return badParamReply (key, value);

        return {};
    }

    /** Accepted: absent or null, the text "auto", a number equal to 0, or a number in [low, high]. */
    bool isAcceptedSetting (const RequestValue& value, double low, double high)
    {
        if (value.isNull())
            return true;

        if (value.isString())
            return value.toStdString() == "auto";

        if (! value.isNumber())
            return false;

        const auto number = value.getNumber();
        // For sampleRate, 44100 and 0 pass, while 8000 and the text "44100" do not.
        return number == 0.0 || (number >= low && number <= high);
    }
}

std::string readSetDevicesRequest (const RequestValue& request, DeviceSelection& out)
{
    // The selection is filled locally and moved into out only at the end, so a refusal leaves out
    // untouched.
    DeviceSelection selection;

    if (auto refusal = readAudioDeviceItem (request, "audioInput", selection.audioInput); ! refusal.empty())
        return refusal;

    if (auto refusal = readAudioDeviceItem (request, "audioOutput", selection.audioOutput); ! refusal.empty())
        return refusal;

    const auto midiInputs = request["midiInputs"];
    juce::Logger::writeToLog ("midiInputs: " + juce::String (valueToShortText (midiInputs)));

    // Unlike the audio items, a MIDI value of another type, such as a number, is not refused; it
    // leaves the item unset.
    if (midiInputs.isTrue() || (midiInputs.isString() && midiInputs.toStdString() == "all"))
        selection.allMidiInputs = true;
    else if (midiInputs.isFalse())
        selection.midiInput = juce::String();
    else if (midiInputs.isString())
        selection.midiInput = nameOf (midiInputs);

    const auto midiPlayback = request["midiPlayback"];
    juce::Logger::writeToLog ("midiPlayback: " + juce::String (valueToShortText (midiPlayback)));

    // False here is treated the same as absent, and the text "all" is taken as a device name.
    if (midiPlayback.isTrue())
        selection.midiPlayback = juce::String();
    else if (midiPlayback.isString())
        selection.midiPlayback = nameOf (midiPlayback);

    out = std::move (selection);
    return {};
}

std::string checkAudioSettingsRequest (const RequestValue& request)
{
    const auto sampleRate = request["sampleRate"];

    // sampleRate is checked first, so a request bad in both fields reports only sampleRate.
    if (! isAcceptedSetting (sampleRate, 22050.0, 192000.0))
    {
        juce::Logger::writeToLog ("Bad sample rate: " + juce::String (valueToShortText (sampleRate)));
        return badParamReply ("sampleRate", sampleRate);
    }

    const auto bufferSize = request["bufferSize"];

    if (! isAcceptedSetting (bufferSize, 16.0, 2048.0))
    {
        juce::Logger::writeToLog ("Bad buffer size: " + juce::String (valueToShortText (bufferSize)));
        return badParamReply ("bufferSize", bufferSize);
    }

    return {};
}
