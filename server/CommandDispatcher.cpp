#include "server/CommandDispatcher.h"
#include "server/commands/Commands.h"
#include "server/request/ErrorReplies.h"

namespace
{
    /** Every command in compare order. A new command takes its place in this order; names are
        unique, so the order only decides how long the search takes. */
    const Command commands[] =
    {
        { "quit",          quitCommand },
        { "bringToFront",  bringToFrontCommand },
        { "hide",          hideCommand },
        { "playTestSound", playTestSoundCommand },
        { "listenerPlay",  listenerPlayCommand },
        { "songPlay",      songPlayCommand },
        { "stop",          stopCommand },
        { "setSongPosition",     setSongPositionCommand },
        { "setListenerPosition", setListenerPositionCommand },
        { "playing?",      isPlayingCommand },
        { "setAudioHost",  setAudioHostCommand },
        { "devices",       devicesCommand },
        { "showSettings",  showSettingsCommand },
        { "setDevices",    setDevicesCommand },
        { "restartAudio",  restartAudioCommand },
        { "getAudioSettings", getAudioSettingsCommand },
        { "setAudioSettings", setAudioSettingsCommand },
        { "setListenerInput", setListenerInputCommand },
        { "setMasterTuning",  setMasterTuningCommand },
        { "midi",          midiCommand },
        { "noteOn",        noteOnCommand },
        { "noteOff",       noteOffCommand },
        { "pauseContext",  pauseContextCommand },
        { "resumeContext", resumeContextCommand },
        { "followInputLevel", followInputLevelCommand },
        { "echo",          echoCommand },
        { "publish",       publishCommand },
    };
}

std::string dispatchCommand (Tembrel& engine, const RequestValue& request, const RequestValue& cmd)
{
    for (auto& command : commands)
        if (equalsString (cmd, command.name))
            return command.handle (engine, request);

    return errorReplyWithField ("unknownCmd", "cmd", cmd);
}
