#include "server/commands/ClipRequests.h"
#include "server/request/Base64.h"
#include "server/request/ErrorReplies.h"
#include "server/request/RequestParsers.h"
#include "server/request/StandardMidiFile.h"

namespace
{
    juce::String textOf (const RequestValue& value)
    {
        return juce::String::fromUTF8 (value.toStdString().c_str());
    }
}

std::string readClipName (const RequestValue& request)
{
    auto name = request["name"];
    return name.isString() ? textOf (name).toStdString() : std::string();
}

std::string readClipStateRequest (const RequestValue& request, ClipStateRequest& out)
{
    auto state = juce::ValueTree::fromXml (textOf (request["clip"]));

    if (! state.isValid())
        return errorReply ("invalidClip");

    auto length = request["length"];

    if (! state.hasProperty ("length") && ! length.isNumber())
        return errorReply ("unspecifiedClipLength");

    out.state = state;
    out.position = numberOr (request["pos"], state.hasProperty ("start") ? (double) state.getProperty ("start") : 0.0);
    out.length = numberOr (length, (double) state.getProperty ("length"));
    return {};
}

std::string readMidiFileParam (const RequestValue& request, juce::MidiFile& out)
{
    std::string reason;

    if (! readStandardMidiFile (base64Decode (request["midi"].toStdString()), out, reason))
    {
        juce::Logger::writeToLog ("badMidiData: " + juce::String (reason));
        return errorReply ("badMidiData");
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
        return errorReplyWithField ("badTrack", "track", track);

    return {};
}

std::string readSongMidiSequence (const RequestValue& request, juce::MidiFile& file, juce::MidiMessageSequence& out)
{
    // A type 1 file keeps its tempo map in track 0 and its music from track 1 on; a file with a
    // single track (type 0) keeps everything there.
    const int trackIndex = file.getNumTracks() == 1 ? 0 : 1;

    if (file.getNumTracks() <= trackIndex)
    {
        juce::Logger::writeToLog ("badMidiData: the file has no track to insert");
        return errorReply ("badMidiData");
    }

    TimeUnit unit = TimeUnit::beats;

    if (! parseTimeUnit (request["unit"], unit, TimeUnit::beats))
        return errorReply ("badUnit");

    if (unit == TimeUnit::beats)
    {
        file.convertTimestampTicksToSeconds();
        out = *file.getTrack (trackIndex);
        return {};
    }

    out = *file.getTrack (trackIndex);

    if (unit == TimeUnit::milliseconds)
        for (auto* event : out)
            event->message.setTimeStamp (event->message.getTimeStamp() * 0.001);

    return {};
}

std::string readTempoSequenceRequest (const RequestValue& request, juce::ValueTree& out)
{
    auto xml = request["xml"];

    if (! xml.isString())
        return missingParamReply ("xml");

    // Any other tree would take the tempo sequence's place in the edit without being one.
    auto state = juce::ValueTree::fromXml (textOf (xml));

    if (! state.hasType ("TEMPOSEQUENCE"))
        return errorReply ("invalidTempoSequence");

    out = state;
    return {};
}
