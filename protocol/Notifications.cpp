/*
 * Composes each publish-socket notification as JSON text, joining fixed keys with values formatted
 * on the spot. Positions, times and levels go through toFixedText, and integers go through
 * std::to_string. Texts from outside, such as device names, message levels and message texts, go
 * through quoteJson. Context names are inserted between quotes without escaping. Only
 * renderingProgressNotification uses a stream, and it uses the classic locale.
 */
#include "protocol/Notifications.h"
#include "protocol/JsonQuote.h"

#include <locale>
#include <sstream>

namespace
{
    std::string contextField (const juce::String& context)
    {
        // The names are fixed words, written without quoting as they are.
        return "\"context\":\"" + context.toStdString() + "\"";
    }
}

std::string startedNotification()
{
    return "{\"msg\":\"started\"}";
}

std::string quittingNotification()
{
    return "{\"msg\":\"quitting\"}";
}

std::string fullTimeNotification (double time, double pos, double songPos, double listenerPos)
{
    return "{\"msg\":\"time\",\"time\":" + toFixedText (time)
         + ",\"pos\":" + toFixedText (pos)
         + ",\"songPos\":" + toFixedText (songPos)
         + ",\"listenerPos\":" + toFixedText (listenerPos) + "}";
}

std::string shortTimeNotification (double time, double pos)
{
    return "{\"msg\":\"time\",\"time\":" + toFixedText (time) + ",\"pos\":" + toFixedText (pos) + "}";
}

std::string playbackStartedNotification (const juce::String& context, double pos)
{
    // For context "song" at position 2, this gives
    // {"msg":"playbackStarted","context":"song","pos":2.000000}.
    return "{\"msg\":\"playbackStarted\"," + contextField (context) + ",\"pos\":" + toFixedText (pos) + "}";
}

std::string playbackStoppedNotification (const juce::String& context)
{
    return "{\"msg\":\"playbackStopped\"," + contextField (context) + "}";
}

std::string recordingStartedNotification (const juce::String& context, double editPos)
{
    return "{\"msg\":\"recordingStarted\"," + contextField (context) + ", \"pos\":" + toFixedText (editPos)
         + ",\"audioFile\":\"\"}";
}

std::string midiClipNotification (const std::vector<ClipNote>& notes)
{
    std::string text = "{\"msg\":\"midiClip\",\"clip\":[";

    for (const auto& note : notes)
    {
        // Notes are compared by address, so a comma goes before every note but the first even when
        // notes are equal in value; an empty vector writes "clip":[].
        if (&note != &notes.front())
            text += ",";

        text += "{\"pos\":" + toFixedText (note.startBeat)
              + ",\"len\":" + toFixedText (note.lengthBeats)
              + ",\"f0\":" + std::to_string (note.noteNumber)
              + ",\"vel\":" + std::to_string (note.velocity) + "}";
    }

    return text + "]}";
}

std::string recordingStoppedNotification (const juce::String& context)
{
    return "{\"msg\":\"recordingStopped\"," + contextField (context) + "}";
}

std::string inputLevelNotification (double level)
{
    return "{\"msg\":\"inputLevel\",\"level\":" + toFixedText (level) + "}";
}

std::string midiNotification (double time, const juce::String& device, juce::uint32 packed,
                              int statusByte, int data1, int data2)
{
    // Status 0x93, for example, gives st 144 and ch 3; data is the packed message written as an
    // unsigned decimal.
    return "{\"msg\":\"midi\",\"time\":" + toFixedText (time)
         + ",\"device\":" + quoteJson (device)
         + ",\"data\":" + std::to_string (packed)
         + ",\"st\":" + std::to_string (statusByte & 0xF0)
         + ",\"ch\":" + std::to_string (statusByte & 0x0F)
         + ",\"d1\":" + std::to_string (data1)
         + ",\"d2\":" + std::to_string (data2) + "}";
}

std::string audioStatusChangeNotification (const std::string& devicesJson)
{
    // The devices text is inserted as it is given, so a malformed one makes the whole notification
    // malformed.
    return "{\"msg\":\"audioStatusChange\",\"devices\":" + devicesJson + "}";
}

std::string midiStatusChangeNotification (const std::string& devicesJson)
{
    return "{\"msg\":\"midiStatusChange\",\"devices\":" + devicesJson + "}";
}


std::string renderingProgressNotification (double progress)
{
    std::ostringstream out;
    // The classic locale keeps out thousands separators and local decimal marks whatever global
    // locale is set; the default precision of six significant digits gives 1/3 as 0.333333.
    out.imbue (std::locale::classic());
    out << "{\"msg\":\"rendering\",\"progress\":" << progress << "}";
    return out.str();
}

std::string finishedRenderingNotification()
{
    return "{\"msg\":\"finishedRendering\"}";
}

std::string messageNotification (const juce::String& level, const juce::String& text)
{
    // Both level and text are quoted, unlike context names, so any quotes or backslashes in them
    // are escaped.
    return "{\"msg\":\"message\",\"level\":" + quoteJson (level) + ",\"text\":" + quoteJson (text) + "}";
}
