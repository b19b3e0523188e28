/*
 * Runs the transport and context commands. A reader from TransportRequests either refuses, and its
 * reply is returned before the engine is touched, or fills the arguments the engine is called
 * with. Three helpers share this pattern: play for the two play commands, setPosition with a
 * default unit per context, and applyToContext for pause and resume through a member function
 * pointer.
 */
#include "server/commands/Commands.h"
#include "server/commands/TransportRequests.h"
#include "engine/Tembrel.h"
#include "protocol/ReplyJson.h"

namespace
{
    using ContextOperation = void (Tembrel::*) (ContextId);

    /** Reads the play request and hands it to play (PlayRequest) -> juce::Result. */
    template <typename PlayFunction>
    std::string play (const RequestValue& request, PlayFunction&& playFunction)
    {
        PlayRequest args;
        auto refusal = readPlayRequest (request, args);

        if (! refusal.empty())
            return refusal;

        // playFunction returns a juce::Result, so a failure the engine reports becomes the reply
        // too.
        return resultToJson (playFunction (args));
    }

    std::string setPosition (Tembrel& engine, const RequestValue& request, ContextId context, TimeUnit defaultUnit)
    {
        Position pos;
        auto refusal = readPositionRequest (request, defaultUnit, pos);

        if (! refusal.empty())
            return refusal;

        engine.setPlaybackPosition (context, pos);
        return okReply();
    }

    std::string applyToContext (Tembrel& engine, const RequestValue& request, ContextOperation operation)
    {
        // The song context is only a starting value; an accepted request always overwrites it.
        ContextId context = ContextIds::song;
        auto refusal = readContextRequest (request, context);

        if (! refusal.empty())
            return refusal;

        (engine.*operation) (context);
        return okReply();
    }
}

std::string playTestSoundCommand (Tembrel& engine, const RequestValue&)
{
    engine.playTestSound();
    return okReply();
}

std::string listenerPlayCommand (Tembrel& engine, const RequestValue& request)
{
    return play (request, [&engine] (const PlayRequest& args)
    {
        if (args.fromCurrentPosition)
            engine.listenerPlay();
        else
            engine.listenerPlay (args.start, args.end, args.loop);

        // listenerPlay gives no result, so the listener answers ok once the request is accepted.
        return juce::Result::ok();
    });
}

std::string songPlayCommand (Tembrel& engine, const RequestValue& request)
{
    return play (request, [&engine] (const PlayRequest& args)
    {
        // With no start both play commands continue from the current position, and end and loop
        // stay at their defaults.
        return args.fromCurrentPosition ? engine.songPlay() : engine.songPlay (args.start, args.end, args.loop);
    });
}

std::string stopCommand (Tembrel& engine, const RequestValue& request)
{
    engine.stopPlayback (request["discardRecording"].isTrue());
    return okReply();
}

std::string setSongPositionCommand (Tembrel& engine, const RequestValue& request)
{
    // A bare number for pos counts in beats for the song and in seconds for the listener.
    return setPosition (engine, request, ContextIds::song, TimeUnit::beats);
}

std::string setListenerPositionCommand (Tembrel& engine, const RequestValue& request)
{
    return setPosition (engine, request, ContextIds::listener, TimeUnit::seconds);
}

std::string isPlayingCommand (Tembrel& engine, const RequestValue&)
{
    // Reports only whether the listener context is playing, not the song.
    return dataReply (engine.isListenerPlaying() ? "true" : "false");
}

std::string pauseContextCommand (Tembrel& engine, const RequestValue& request)
{
    return applyToContext (engine, request, &Tembrel::pauseContext);
}

std::string resumeContextCommand (Tembrel& engine, const RequestValue& request)
{
    return applyToContext (engine, request, &Tembrel::resumeContext);
}

std::string followInputLevelCommand (Tembrel& engine, const RequestValue& request)
{
    int intervalMs = 0;
    auto refusal = readInputLevelRequest (request, intervalMs);

    if (! refusal.empty())
        return refusal;

    engine.followInputLevel (intervalMs);
    return okReply();
}
