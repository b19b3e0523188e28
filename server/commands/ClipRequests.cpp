#include "server/commands/ClipRequests.h"
#include "server/request/Base64.h"
#include "protocol/ErrorReplies.h"
#include "server/request/RequestParsers.h"
#include "server/request/StandardMidiFile.h"
#include "server/request/ValueTreeXml.h"

#include <cmath>

namespace
{
    juce::String textOf (const RequestValue& value)
    {
        return juce::String::fromUTF8 (value.toStdString().c_str());
    }

    /** Turns the tick times of a track of the file into seconds through the file's tempo map,
        giving what juce::MidiFile::convertTimestampTicksToSeconds gives: 120 bpm until the first
        tempo event, the last of several tempo events at one tick winning. It walks the tempo map
        once alongside the track instead of from its start for every event, which matters for
        files of many thousands of notes. */
    void convertTicksToSeconds (const juce::MidiFile& file, juce::MidiMessageSequence& track)
    {
        const auto timeFormat = file.getTimeFormat();

        if (timeFormat < 0)
        {
            const double ticksPerSecond = -(timeFormat >> 8) * (timeFormat & 0xff);

            for (auto* event : track)
                event->message.setTimeStamp (event->message.getTimeStamp() / ticksPerSecond);

            return;
        }

        juce::MidiMessageSequence tempoEvents;
        file.findAllTempoEvents (tempoEvents);

        const double tickLength = 1.0 / (timeFormat & 0x7fff);
        double secondsPerTick = 0.5 * tickLength, lastTempoTick = 0.0, secondsAtLastTempo = 0.0, previousTick = 0.0;
        int nextTempo = 0;

        for (auto* event : track)
        {
            const double tick = event->message.getTimeStamp();

            // Tracks are in time order; should one not be, start the walk again.
            if (tick < previousTick)
            {
                secondsPerTick = 0.5 * tickLength;
                lastTempoTick = secondsAtLastTempo = 0.0;
                nextTempo = 0;
            }

            previousTick = tick;

            for (; nextTempo < tempoEvents.getNumEvents(); ++nextTempo)
            {
                const auto& tempo = tempoEvents.getEventPointer (nextTempo)->message;

                if (tempo.getTimeStamp() >= tick)
                    break;

                secondsAtLastTempo += (tempo.getTimeStamp() - lastTempoTick) * secondsPerTick;
                lastTempoTick = tempo.getTimeStamp();
                secondsPerTick = tickLength * tempo.getTempoSecondsPerQuarterNote();
            }

            event->message.setTimeStamp (secondsAtLastTempo + (tick - lastTempoTick) * secondsPerTick);
        }
    }
}

std::string readClipName (const RequestValue& request)
{
    auto name = request["name"];
    return name.isString() ? textOf (name).toStdString() : std::string();
}

std::string readClipStateRequest (const RequestValue& request, ClipStateRequest& out)
{
    juce::ValueTree state;

    if (std::string reason; ! readValueTreeXml (request["clip"].getString(), state, reason))
    {
        juce::Logger::writeToLog ("invalidClip: " + juce::String (reason));
        return errorReply (ErrorCode::invalidClip);
    }

    auto length = request["length"];

    if (! state.hasProperty ("length") && ! length.isNumber())
        return errorReply (ErrorCode::unspecifiedClipLength);

    out.state = state;
    out.position = numberOr (request["pos"], state.hasProperty ("start") ? (double) state.getProperty ("start") : 0.0);
    out.length = numberOr (length, (double) state.getProperty ("length"));
    return {};
}

std::string readMidiFileParam (const RequestValue& request, juce::MidiFile& out)
{
    std::string reason;
    bool beyondLimits = false;

    // Decoded straight from the request's text, which may be tens of megabytes.
    const auto midi = request["midi"];

    if (! readStandardMidiFile (base64Decode ({ midi.getString(), midi.getStringLength() }), out, reason, &beyondLimits))
    {
        // A file too large to take is told apart from one that cannot be read.
        if (beyondLimits)
            return errorReplyWithField (ErrorCode::badMidiData, "msg", "The file holds " + reason + ".");

        juce::Logger::writeToLog ("badMidiData: " + juce::String (reason));
        return errorReply (ErrorCode::badMidiData);
    }

    return {};
}

std::string readAudioFileParam (const RequestValue& request, juce::File& out)
{
    auto value = request["audioFile"];
    const auto path = textOf (value);

    if (! juce::File::isAbsolutePath (path))
        return badParamReply ("audioFile", value, "notAnAbsolutePath");

    juce::File file (path);

    if (! file.existsAsFile())
        return badParamReply ("audioFile", value, "fileDoesNotExist");

    out = file;
    return {};
}

std::string readSongTrackParam (const RequestValue& request, TrackId& out)
{
    auto track = request["track"];

    if (! parseTrackId (track, out, false))
        return errorReplyWithField (ErrorCode::badTrack, "track", track);

    return {};
}

std::string readSongMidiSequence (const RequestValue& request, const juce::MidiFile& file, juce::MidiMessageSequence& out)
{
    // A type 1 file keeps its tempo map in track 0 and its music from track 1 on; a file with a
    // single track (type 0) keeps everything there.
    const int trackIndex = file.getNumTracks() == 1 ? 0 : 1;

    if (file.getNumTracks() <= trackIndex)
    {
        juce::Logger::writeToLog ("badMidiData: the file has no track to insert");
        return errorReply (ErrorCode::badMidiData);
    }

    TimeUnit unit = TimeUnit::beats;

    if (! parseTimeUnit (request["unit"], unit, TimeUnit::beats))
        return errorReply (ErrorCode::badUnit);

    out = *file.getTrack (trackIndex);

    if (unit == TimeUnit::beats)
    {
        convertTicksToSeconds (file, out);
        return {};
    }

    if (unit == TimeUnit::milliseconds)
        for (auto* event : out)
            event->message.setTimeStamp (event->message.getTimeStamp() * 0.001);

    return {};
}

namespace
{
    bool isFiniteProperty (const juce::ValueTree& v, const char* name)
    {
        return ! v.hasProperty (name) || std::isfinite ((double) v.getProperty (name));
    }

    bool isPositiveProperty (const juce::ValueTree& v, const char* name)
    {
        return ! v.hasProperty (name) || (double) v.getProperty (name) > 0.0;
    }

    /** Tempos and time signatures the edit can count with: a tempo of 0 or less, or a value that
        is no finite number, would leave no way to turn beats into time. */
    bool hasUsableSettings (const juce::ValueTree& tempoSequence)
    {
        for (auto child : tempoSequence)
        {
            for (auto name : { "bpm", "startBeat", "curve", "numerator", "denominator" })
                if (! isFiniteProperty (child, name))
                    return false;

            if (child.hasType ("TEMPO") && ! isPositiveProperty (child, "bpm"))
                return false;

            if (child.hasType ("TIMESIG") && (! isPositiveProperty (child, "numerator") || ! isPositiveProperty (child, "denominator")))
                return false;
        }

        return true;
    }
}

std::string readTempoSequenceRequest (const RequestValue& request, juce::ValueTree& out)
{
    auto xml = request["xml"];

    if (! xml.isString())
        return missingParamReply ("xml");

    // Any other tree would take the tempo sequence's place in the edit without being one.
    juce::ValueTree state;

    if (std::string reason; ! readValueTreeXml (xml.getString(), state, reason))
    {
        juce::Logger::writeToLog ("invalidTempoSequence: " + juce::String (reason));
        return errorReply (ErrorCode::invalidTempoSequence);
    }

    if (! state.hasType ("TEMPOSEQUENCE") || ! hasUsableSettings (state))
        return errorReply (ErrorCode::invalidTempoSequence);

    out = state;
    return {};
}
