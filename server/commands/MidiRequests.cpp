#include "server/commands/MidiRequests.h"
#include "engine/midi/PackedMidi.h"
#include "engine/midi/TuningMessages.h"
#include "protocol/ErrorReplies.h"
#include "protocol/RequestLimits.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace
{
    /** A double cut to an int toward zero, kept within int's range first so that a huge request
        value cannot make the conversion undefined. */
    int truncateToInt (double x)
    {
        constexpr auto lowest = (double) std::numeric_limits<int>::min();
        constexpr auto highest = (double) std::numeric_limits<int>::max();
        return (int) std::trunc (juce::jlimit (lowest, highest, x));
    }

    /** Rounded to the nearest integer with halves away from zero, within int's range. */
    int roundToInt (double x)
    {
        return truncateToInt (std::round (x));
    }

    /** The packed integer of a "data" number: truncated toward zero, its low 32 bits. */
    bool packedIntFromNumber (double x, int& packed)
    {
        // Beyond 2^63 the conversion to a 64-bit integer is undefined.
        if (! (std::abs (x) < 9.2e18))
            return false;

        packed = (int) (std::uint32_t) (std::int64_t) std::trunc (x);
        return true;
    }

    /** The note that noteOn and noteOff name: the tone, its nearest key and the channel 0 to 15. */
    struct NoteAddress
    {
        double tone = 0;
        int key = 0;
        int channel = 0;
    };

    /** The checks shared by noteOn and noteOff; on success also starts a fresh injection with
        the request's publish flag. */
    std::string readNoteAddress (const RequestValue& request, NoteAddress& note, MidiInjection& out)
    {
        out = {};
        auto toneValue = request["tone"];
        auto channelValue = request["channel"];

        if (! toneValue.isNumber())
            return missingParamReply ("tone");

        if (! channelValue.isInteger())
            return missingParamReply ("channel");

        note.channel = channelValue.getInteger();

        if (note.channel < 0 || note.channel > 15)
            return errorReplyWithField (ErrorCode::badParam, "param", "channel");

        note.tone = toneValue.getNumber();
        note.key = roundToInt (note.tone);
        out.publish = request["publish"].isTrue();
        return {};
    }
}

std::string readMidiRequest (const RequestValue& request, MidiInjection& out)
{
    out = {};
    out.publish = request["publish"].isTrue();

    auto data = request["data"];

    if (data.isArray())
    {
        // Each message is injected by itself; a bound keeps what one request holds the engine
        // for in proportion to what it is for.
        if (data.size() > RequestLimits::maximumMidiMessages)
            return errorReplyWithField (ErrorCode::badMidiData, "msg", "A request may hold at most "
                                          + std::to_string (RequestLimits::maximumMidiMessages) + " messages.");

        for (std::size_t i = 0; i < data.size(); ++i)
        {
            auto element = data[i];

            if (! element.isInteger())
                return errorReply (ErrorCode::badMidiData);

            if (! isPackedMidiStatusValid (element.getInteger()))
                return errorReply (ErrorCode::badStatus);

            out.messages.add (packedIntToMidiMessage (element.getInteger()));
        }

        return {};
    }

    if (data.isNumber())
    {
        int packed = 0;

        if (! packedIntFromNumber (data.getNumber(), packed))
            return errorReply (ErrorCode::badMidiData);

        if (! isPackedMidiStatusValid (packed))
            return errorReply (ErrorCode::badStatus);

        out.messages.add (packedIntToMidiMessage (packed));
        return {};
    }

    auto st = truncateToInt (numberOr (request["st"], 0));
    auto ch = truncateToInt (numberOr (request["ch"], 0));
    auto d1 = truncateToInt (numberOr (request["d1"], 0));
    auto d2 = truncateToInt (numberOr (request["d2"], 0));

    // Only the status type belongs in "st"; below 0x80 it is no status byte at all.
    if (st < 0x80 || st > 0xFF || (st & 0x0F) != 0)
        return errorReply (ErrorCode::badStatus);

    if (ch < 0 || ch > 15)
        return errorReply (ErrorCode::badChannel);

    // The same bytes packed: status st + ch, the data bytes' low 8 bits, the length from st.
    auto packed = (int) ((std::uint32_t) st
                          | ((std::uint32_t) ch << 8)
                          | ((std::uint32_t) (d1 & 0xFF) << 16)
                          | ((std::uint32_t) (d2 & 0xFF) << 24));

    auto message = packedIntToMidiMessage (packed);
    juce::Logger::writeToLog (message.getDescription());
    out.messages.add (message);
    return {};
}

std::string readNoteOnRequest (const RequestValue& request, MidiInjection& out)
{
    auto velocity = roundToInt (numberOr (request["velocity"], 100));
    NoteAddress note;
    auto refusal = readNoteAddress (request, note, out);

    if (! refusal.empty())
        return refusal;

    juce::Logger::writeToLog ("noteOn message " + juce::String (note.key) + " " + juce::String (note.channel)
                              + " " + juce::String ((double) velocity));

    // The channel's tuning program carries the fraction of the tone for this one note only.
    out.asOneCall = true;
    out.messages.add (makeRetuneSysex (note.key, (float) (note.tone - note.key), note.channel));
    out.messages.add (juce::MidiMessage::noteOn (note.channel + 1, note.key & 0x7F, (juce::uint8) (velocity & 0xFF)));
    out.messages.add (makeRetuneSysex (note.key, 0.0f, note.channel));
    return {};
}

std::string readNoteOffRequest (const RequestValue& request, MidiInjection& out)
{
    NoteAddress note;
    auto refusal = readNoteAddress (request, note, out);

    if (refusal.empty())
        out.messages.add (juce::MidiMessage::noteOff (note.channel + 1, note.key & 0x7F, (juce::uint8) 0));

    return refusal;
}

std::string readMasterTuningRequest (const RequestValue& request, float& hz)
{
    auto a = request["a"];

    if (! a.isNumber())
        return missingParamReply ("a");

    auto value = (float) a.getNumber();

    if (value < 400.0f || value > 460.0f)
        return badParamReply ("a", a, "not between 400 and 460");

    hz = value;
    return {};
}

int readListenerInputChannel (const RequestValue& request)
{
    return truncateToInt (numberOr (request["ch"], -1));
}
