// Feeds arbitrary bytes to the request frame and every parameter parser, the way the responder
// thread does with a request off the wire, and every string to the readers of what a request
// carries (XML and Standard MIDI Files, Base64-encoded or not). Any crash, sanitizer report or hang
// is a finding.

#include "protocol/RequestValueText.h"
#include "server/request/Base64.h"
#include "protocol/ErrorReplies.h"
#include "server/request/RequestFrame.h"
#include "server/request/RequestParsers.h"
#include "server/request/StandardMidiFile.h"
#include "server/request/ValueTreeXml.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace
{
    struct SilentLogger : public juce::Logger
    {
        void logMessage (const juce::String&) override {}
    };

    void exerciseParsers (const std::string& key, const RequestValue& v)
    {
        Position position;
        parsePosition (v, position, TimeUnit::seconds);

        TimeUnit unit;
        parseTimeUnit (v, unit, TimeUnit::beats);

        TrackId track;
        parseTrackId (v, track, true);
        parseTrackId (v, track, false);

        TrackKind kind;
        parseTrackKind (v, kind, TrackKind::midi);

        numberOr (v, 0.0);
        equalsInt (v, 3);
        isAtLeast (v, 20.0);

        if (v.isString())
        {
            juce::MidiFile file;
            juce::ValueTree tree;
            std::string reason;
            readStandardMidiFile (base64Decode (v.toStdString()), file, reason);
            readStandardMidiFile (v.toStdString(), file, reason);
            readValueTreeXml (v.getString(), tree, reason);
        }

        badParamReply (key, v, "details");
        errorReplyWithField ("badTrack", "track", v);
        valueToShortText (v, 2);
    }

    std::string dispatchForFuzzing (const RequestValue& request, const RequestValue& cmd)
    {
        for (std::size_t i = 0; i < request.size(); ++i)
            exerciseParsers (request.getMemberKey (i), request.getMemberValue (i));

        if (equalsString (cmd, "echo"))
            return valueToJson (request);

        return errorReplyWithField ("unknownCmd", "cmd", cmd);
    }
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static SilentLogger logger;
    static bool loggerInstalled = (juce::Logger::setCurrentLogger (&logger), true);
    juce::ignoreUnused (loggerInstalled);

    const std::string request (reinterpret_cast<const char*> (data), size);
    peekCommandName (request);
    auto reply = handleRequestText (request, dispatchForFuzzing);

    // Every request gets a reply that is a JSON object.
    if (reply.empty() || reply.front() != '{' || reply.back() != '}')
        __builtin_trap();

    return 0;
}
