/*
 * Turns clip requests into engine calls: each command reads its parameters through the
 * ClipRequests readers, returns the first refusal they give, and only then calls the engine on the
 * Tembrel it is handed. A listener insertion may insert more than one clip from one request, while
 * a song insertion picks a single form. Engine results come back either as a bool, mapped by
 * boolReply, or as a result passed to resultToJson.
 */
#include "server/commands/ClipRequests.h"
#include "server/commands/Commands.h"
#include "protocol/ErrorReplies.h"
#include "server/request/RequestParsers.h"
#include "engine/Tembrel.h"
#include "protocol/ReplyJson.h"

namespace
{
    // A false from the engine carries no reason, so it becomes the generic unknownError reply.
    std::string boolReply (bool done)
    {
        return done ? okReply() : errorReply (ErrorCode::unknownError);
    }

    // Empty text when parseTrackKind accepts "track", with TrackKind::midi passed to it; otherwise
    // a badParam reply naming the field and its value.
    std::string readListenerKind (const RequestValue& request, TrackKind& kind)
    {
        auto track = request["track"];

        if (! parseTrackKind (track, kind, TrackKind::midi))
            return badParamReply ("track", track);

        return {};
    }

    /** The content step of insertListenerClip: a clip state, else a MIDI file. Sets `ran` when
        the request carries either. */
    std::string insertListenerContent (Tembrel& engine, const RequestValue& request, bool& ran)
    {
        // Only the MIDI form uses this position; the clip form takes clip.position, which falls
        // back to the state's "start".
        const auto position = numberOr (request["pos"], 0.0);
        TrackKind kind = TrackKind::midi;

        // A clip state wins over a MIDI file, so a request carrying both inserts only the clip;
        // the track is read only after the content has been accepted.
        if (request["clip"].isString())
        {
            ran = true;
            ClipStateRequest clip;

            if (auto refusal = readClipStateRequest (request, clip); ! refusal.empty())
                return refusal;

            if (auto refusal = readListenerKind (request, kind); ! refusal.empty())
                return refusal;

            if (! engine.insertListenerClip (kind, clip.state, readClipName (request), clip.position, clip.length))
                return errorReply (ErrorCode::unknownError);

            return {};
        }

        if (request["midi"].isString())
        {
            ran = true;
            juce::MidiFile file;

            if (auto refusal = readMidiFileParam (request, file); ! refusal.empty())
                return refusal;

            if (auto refusal = readListenerKind (request, kind); ! refusal.empty())
                return refusal;

            if (! engine.insertListenerClip (kind, file, readClipName (request), position))
                return errorReply (ErrorCode::unknownError);
        }

        return {};
    }
}

std::string clearSongClipsCommand (Tembrel& engine, const RequestValue& request)
{
    auto track = request["track"];
    TrackId id = 0;

    // The third argument is true here, whereas readSongTrackParam passes false for the insert
    // commands.
    if (! parseTrackId (track, id, true))
        return errorReplyWithField (ErrorCode::badTrack, "track", track);

    return boolReply (engine.clearSongClips (id));
}

std::string clearListenerClipsCommand (Tembrel& engine, const RequestValue&)
{
    return boolReply (engine.clearListenerClips());
}

std::string insertListenerClipCommand (Tembrel& engine, const RequestValue& request)
{
    // Set by either step, so a request with "clip" and "audioFile" inserts two clips: one on a
    // listener track of the requested kind and one on the audio track.
    bool ran = false;

    // A content insertion that succeeded stays done when the audio step is then refused.
    if (auto refusal = insertListenerContent (engine, request, ran); ! refusal.empty())
        return refusal;

    if (request["audioFile"].isString())
    {
        ran = true;
        juce::File file;

        if (auto refusal = readAudioFileParam (request, file); ! refusal.empty())
            return refusal;

        // The audio clip always goes to TrackKind::audio, and "track" is not read for it.
        if (! engine.insertListenerClip (TrackKind::audio, file, readClipName (request), numberOr (request["pos"], 0.0)))
            return errorReply (ErrorCode::unknownError);
    }

    if (! ran)
        return missingParamReply ("clip, midi or audioFile");

    return okReply();
}

std::string insertSongClipCommand (Tembrel& engine, const RequestValue& request)
{
    TrackId track = 0;
    const auto position = numberOr (request["pos"], 0.0);

    // Forms are tried in the order audioFile, clip, midi, and only the first one present is
    // inserted; each form checks the track before the content, so a bad track is reported even
    // when the content is bad too.
    if (request["audioFile"].isString())
    {
        juce::File file;

        if (auto refusal = readSongTrackParam (request, track); ! refusal.empty())
            return refusal;

        if (auto refusal = readAudioFileParam (request, file); ! refusal.empty())
            return refusal;

        return resultToJson (engine.insertSongClip (track, file, readClipName (request), position));
    }

    if (request["clip"].isString())
    {
        ClipStateRequest clip;

        if (auto refusal = readSongTrackParam (request, track); ! refusal.empty())
            return refusal;

        if (auto refusal = readClipStateRequest (request, clip); ! refusal.empty())
            return refusal;

        return resultToJson (engine.insertSongClip (track, clip.state, readClipName (request), clip.position, clip.length));
    }

    // With no form present, the reply names only "midi".
    if (! request["midi"].isString())
        return missingParamReply ("midi");

    juce::MidiFile file;
    juce::MidiMessageSequence sequence;

    if (auto refusal = readSongTrackParam (request, track); ! refusal.empty())
        return refusal;

    if (auto refusal = readMidiFileParam (request, file); ! refusal.empty())
        return refusal;

    if (auto refusal = readSongMidiSequence (request, file, sequence); ! refusal.empty())
        return refusal;

    // deleteExistingClips is read only in this MIDI form; the other forms ignore it.
    return resultToJson (engine.insertSongClip (track, sequence, readClipName (request), position,
                                                request["deleteExistingClips"].isTrue()));
}

// Replies ok without reading the request or calling the engine.
std::string loadAudioFileCommand (Tembrel&, const RequestValue&)
{
    return okReply();
}
