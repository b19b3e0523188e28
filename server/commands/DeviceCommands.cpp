/*
 * Handles the audio and MIDI device commands. The simple ones forward to the engine and reply ok
 * or with the engine's data. setDevices and setAudioSettings first run the DeviceRequests readers
 * and return any refusal from them unchanged.
 */
#include "server/commands/Commands.h"
#include "server/commands/DeviceRequests.h"
#include "protocol/ErrorReplies.h"
#include "engine/Tembrel.h"
#include "protocol/ReplyJson.h"

std::string devicesCommand (Tembrel& engine, const RequestValue&)
{
    return dataReply (engine.getDevicesJson (DevicesJsonParts::audio, DevicesJsonParts::midi));
}

std::string setAudioHostCommand (Tembrel& engine, const RequestValue& request)
{
    const auto host = request["host"];

    if (! host.isString())
        return missingParamReply ("host");

    // The host name is decoded with its byte length, so the whole string is taken rather than
    // stopping at a zero byte.
    return resultToJson (engine.setAudioHost (juce::String::fromUTF8 (host.getString(), (int) host.getStringLength())));
}

std::string showSettingsCommand (Tembrel& engine, const RequestValue&)
{
    engine.showSettings();
    return okReply();
}

std::string setDevicesCommand (Tembrel& engine, const RequestValue& request)
{
    DeviceSelection selection;

    if (auto refusal = readSetDevicesRequest (request, selection); ! refusal.empty())
        return refusal;

    // The engine's own reply text is returned; each item left unset in the selection is handed
    // over through DeviceSelection::pointerTo.
    return engine.setDevices (DeviceSelection::pointerTo (selection.audioInput),
                              DeviceSelection::pointerTo (selection.audioOutput),
                              DeviceSelection::pointerTo (selection.midiInput),
                              DeviceSelection::pointerTo (selection.midiPlayback),
                              selection.allMidiInputs);
}

std::string restartAudioCommand (Tembrel& engine, const RequestValue&)
{
    engine.restartAudio();
    return okReply();
}

std::string getAudioSettingsCommand (Tembrel& engine, const RequestValue&)
{
    return dataReply (engine.getAudioSettings());
}

std::string setAudioSettingsCommand (Tembrel& engine, const RequestValue& request)
{
    if (auto refusal = checkAudioSettingsRequest (request); ! refusal.empty())
        return refusal;

    // Only sampleRate and bufferSize were checked; the whole request goes to the engine.
    engine.setAudioSettings (request);
    return okReply();
}
