/*
 * Maps a request's cmd string to its handler through a fixed table searched front to back, and
 * returns that handler's reply unchanged. A cmd that names no command gets the unknownCmd error
 * built from its own value. This includes a cmd that is not a string at all. The engine and the
 * whole request are passed through untouched, and each handler reads its own parameters.
 */
#include "server/CommandDispatcher.h"
#include "server/commands/Commands.h"
#include "protocol/ErrorReplies.h"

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
        { "listenerRecord", listenerRecordCommand },
        { "songRecordMidi", songRecordMidiCommand },
        { "setSongPosition",     setSongPositionCommand },
        { "setListenerPosition", setListenerPositionCommand },
        { "clearSongClips",      clearSongClipsCommand },
        { "clearListenerClips",  clearListenerClipsCommand },
        { "insertListenerClip",  insertListenerClipCommand },
        { "insertSongClip",      insertSongClipCommand },
        { "playing?",      isPlayingCommand },
        { "setAudioHost",  setAudioHostCommand },
        { "devices",       devicesCommand },
        { "loadAudioFile",    loadAudioFileCommand },
        { "setSongTempo",     setSongTempoCommand },
        { "setListenerTempo", setListenerTempoCommand },
        { "showSettings",  showSettingsCommand },
        { "setDevices",    setDevicesCommand },
        { "restartAudio",  restartAudioCommand },
        { "getAudioSettings", getAudioSettingsCommand },
        { "setAudioSettings", setAudioSettingsCommand },
        { "setListenerInput", setListenerInputCommand },
        { "setMasterTuning",  setMasterTuningCommand },
        { "updateSongTrack",  updateSongTrackCommand },
        { "midi",          midiCommand },
        { "noteOn",        noteOnCommand },
        { "noteOff",       noteOffCommand },
        { "pauseContext",  pauseContextCommand },
        { "resumeContext", resumeContextCommand },
        { "followInputLevel", followInputLevelCommand },
        { "bounce",        bounceCommand },
        { "echo",          echoCommand },
        { "publish",       publishCommand },
        { "dump",          dumpCommand },
    };
}

std::string dispatchCommand (Tembrel& engine, const RequestValue& request, const RequestValue& cmd)
{
    for (auto& command : commands)
        if (equalsString (cmd, command.name))
            return command.handle (engine, request);

    // The cmd value itself is handed on, so the reply can show what was asked for under the "cmd"
    // field.
    return errorReplyWithField (ErrorCode::unknownCmd, "cmd", cmd);
}
