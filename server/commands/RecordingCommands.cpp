/*
 * Runs listenerRecord and songRecordMidi: a reader from RecordingRequests checks the parameters,
 * and an accepted request goes to the engine, whose own reply text is returned.
 */
#include "server/commands/Commands.h"
#include "server/commands/RecordingRequests.h"
#include "engine/Tembrel.h"

// Both operations answer their own complete reply text, which is sent unchanged.

std::string listenerRecordCommand (Tembrel& engine, const RequestValue& request)
{
    Position preroll;

    if (auto refusal = readListenerRecordRequest (request, preroll); ! refusal.empty())
        return refusal;

    return engine.listenerRecord (preroll);
}

std::string songRecordMidiCommand (Tembrel& engine, const RequestValue& request)
{
    SongRecordRequest args;

    if (auto refusal = readSongRecordRequest (request, args); ! refusal.empty())
        return refusal;

    // The positions arrive in beats as parsed; their ranges are the engine's to check.
    return engine.songRecordMidi (args.track, args.start, args.end, args.preroll);
}
