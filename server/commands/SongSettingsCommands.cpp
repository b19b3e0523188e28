/*
 * Runs the song and listener settings commands: setSongTempo and updateSongTrack check their
 * parameters with readers from ClipRequests before calling the engine, setListenerTempo needs only
 * a numeric bpm, and dump asks the engine to dump its song tracks.
 */
#include "server/commands/ClipRequests.h"
#include "server/commands/Commands.h"
#include "protocol/ErrorReplies.h"
#include "engine/Tembrel.h"
#include "protocol/ReplyJson.h"

std::string setSongTempoCommand (Tembrel& engine, const RequestValue& request)
{
    juce::ValueTree tempoSequence;

    if (auto refusal = readTempoSequenceRequest (request, tempoSequence); ! refusal.empty())
        return refusal;

    engine.setSongTempo (tempoSequence);
    return okReply();
}

std::string setListenerTempoCommand (Tembrel& engine, const RequestValue& request)
{
    auto bpm = request["bpm"];

    if (! bpm.isNumber())
        return missingParamReply ("bpm");

    engine.setListenerTempo (bpm.getNumber());
    return okReply();
}

std::string updateSongTrackCommand (Tembrel& engine, const RequestValue& request)
{
    TrackId track = 0;

    if (auto refusal = readSongTrackParam (request, track); ! refusal.empty())
        return refusal;

    // The whole request goes to the engine, and its result becomes the reply.
    return resultToJson (engine.updateSongTrack (track, request));
}

std::string dumpCommand (Tembrel& engine, const RequestValue&)
{
    engine.dumpSongTracks();
    return okReply();
}
