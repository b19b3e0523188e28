#include "server/request/StandardMidiFile.h"
#include "protocol/RequestLimits.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace
{
    /** A reader over bytes that never reads past their end. */
    struct ByteReader
    {
        const std::uint8_t* data;
        size_t size;
        size_t pos = 0;

        size_t remaining() const noexcept   { return size - pos; }
        const std::uint8_t* here() const noexcept   { return data + pos; }

        bool readBig (int numBytes, std::uint32_t& out)
        {
            if (remaining() < (size_t) numBytes)
                return false;

            out = 0;

            for (int i = 0; i < numBytes; ++i)
                out = (out << 8) | data[pos++];

            return true;
        }

        bool readByte (std::uint8_t& out)
        {
            if (remaining() < 1)
                return false;

            out = data[pos++];
            return true;
        }

        /** A variable-length quantity of at most four bytes. */
        bool readVariableLength (std::uint32_t& out)
        {
            out = 0;

            for (int i = 0; i < 4; ++i)
            {
                std::uint8_t b = 0;

                if (! readByte (b))
                    return false;

                out = (out << 7) | (b & 0x7fu);

                if ((b & 0x80) == 0)
                    return true;
            }

            return false;
        }

        bool skip (std::uint32_t numBytes)
        {
            if (remaining() < numBytes)
                return false;

            pos += numBytes;
            return true;
        }
    };

    constexpr std::uint32_t fourCC (const char* id)
    {
        return ((std::uint32_t) (std::uint8_t) id[0] << 24) | ((std::uint32_t) (std::uint8_t) id[1] << 16)
             | ((std::uint32_t) (std::uint8_t) id[2] << 8) | (std::uint32_t) (std::uint8_t) id[3];
    }

    int dataBytesOfChannelMessage (std::uint8_t status)
    {
        const auto type = status & 0xf0;
        return (type == 0xc0 || type == 0xd0) ? 1 : 2;
    }

    /** What reading the file has used of its limits so far. */
    struct Budget
    {
        size_t events = 0;
        bool exceeded = false;

        bool takeEvent()    { return ++events <= RequestLimits::maximumMidiFileEvents; }

        std::string refuse (const std::string& why)
        {
            exceeded = true;
            return "more than " + why;
        }
    };

    /** F0 and the bytes of the packet, which end with F7 unless more packets follow. */
    juce::MidiMessage systemExclusive (const std::uint8_t* data, std::uint32_t length, double tick)
    {
        std::vector<std::uint8_t> message (length + 1);
        message[0] = 0xf0;
        std::copy (data, data + length, message.begin() + 1);
        return juce::MidiMessage (message.data(), (int) message.size(), tick);
    }

    /** At one instant a note-on comes after everything else, so that a note that ends and
        starts again on the same tick is not ended by its own predecessor's note-off. The events
        of a track are in time order already; only runs of equal time are reordered. */
    void putNoteOnsLastAtEachInstant (std::vector<juce::MidiMessage>& events)
    {
        for (auto run = events.begin(); run != events.end();)
        {
            auto end = std::find_if (run, events.end(), [t = run->getTimeStamp()] (const juce::MidiMessage& m)
                                     { return m.getTimeStamp() != t; });
            std::stable_partition (run, end, [] (const juce::MidiMessage& m) { return ! m.isNoteOn(); });
            run = end;
        }
    }

    /** Reads one track chunk, checking every event against the bytes it has: complete events,
        a status byte before any running status (which carries across meta and system exclusive
        events, as many files expect, but never from one track to the next). */
    std::string readTrack (ByteReader track, int index, Budget& budget, juce::MidiMessageSequence& out)
    {
        const auto where = " in track " + std::to_string (index);
        std::uint8_t runningStatus = 0;
        double tick = 0.0;
        std::vector<juce::MidiMessage> events;

        while (track.remaining() > 0)
        {
            std::uint32_t delta = 0;
            std::uint8_t first = 0;

            if (! track.readVariableLength (delta) || ! track.readByte (first))
                return "incomplete event" + where;

            if (! budget.takeEvent())
                return budget.refuse (std::to_string (RequestLimits::maximumMidiFileEvents) + " events");

            tick += delta;

            if (first == 0xff || first == 0xf0 || first == 0xf7)
            {
                const auto* eventStart = track.here() - 1;
                std::uint8_t metaType = 0;
                std::uint32_t length = 0;

                if ((first == 0xff && ! track.readByte (metaType)) || ! track.readVariableLength (length))
                    return "incomplete meta or system exclusive event" + where;

                const auto* dataStart = track.here();

                if (! track.skip (length))
                    return "incomplete meta or system exclusive event" + where;

                // A meta event is kept whole, its length included, as juce::MidiMessage reads
                // it; a system exclusive message as F0 and the bytes its length gives. An F7
                // escape carries bytes of no particular meaning and is left out.
                if (first == 0xff)
                    events.emplace_back (eventStart, (int) (track.here() - eventStart), tick);
                else if (first == 0xf0)
                    events.push_back (systemExclusive (dataStart, length, tick));

                continue;
            }

            if (first > 0xf0)
                return "system message in a file" + where;

            std::uint8_t bytes[3] = { first, 0, 0 };
            int dataBytes = 0, numBytes = 0;

            if (first >= 0x80)
            {
                runningStatus = first;
                dataBytes = dataBytesOfChannelMessage (first);
                numBytes = 1;
            }
            else
            {
                if (runningStatus == 0)
                    return "running status without a status byte" + where;

                bytes[0] = runningStatus;
                bytes[1] = first;
                dataBytes = dataBytesOfChannelMessage (runningStatus) - 1;
                numBytes = 2;
            }

            for (int i = 0; i < dataBytes; ++i)
            {
                std::uint8_t b = 0;

                if (! track.readByte (b))
                    return "incomplete channel message" + where;

                if (b >= 0x80)
                    return "status byte where a data byte belongs" + where;

                bytes[numBytes++] = b;
            }

            events.emplace_back (bytes, numBytes, tick);
        }

        putNoteOnsLastAtEachInstant (events);

        // In time order, each event is added at the end.
        for (auto& e : events)
            out.addEvent (e);

        return {};
    }

    std::string readFile (ByteReader reader, juce::OwnedArray<juce::MidiMessageSequence>& tracks, short& timeFormat, Budget& budget)
    {
        std::uint32_t chunkType = 0;

        if (! reader.readBig (4, chunkType))
            return "no header";

        // A RIFF-wrapped file (RMID) carries the Standard MIDI File a little way in.
        if (chunkType == fourCC ("RIFF"))
            for (int i = 0; i < 8 && chunkType != fourCC ("MThd"); ++i)
                if (! reader.readBig (4, chunkType))
                    return "no header";

        std::uint32_t headerLength = 0, format = 0, numTracks = 0, division = 0;

        if (chunkType != fourCC ("MThd") || ! reader.readBig (4, headerLength)
             || headerLength < 6 || headerLength > reader.remaining())
            return "bad header";

        auto afterHeader = reader.pos + headerLength;

        if (! reader.readBig (2, format) || ! reader.readBig (2, numTracks) || ! reader.readBig (2, division))
            return "bad header";

        if (format > 2 || (format == 0 && numTracks != 1))
            return "bad header: format " + std::to_string (format) + " with " + std::to_string (numTracks) + " tracks";

        if ((division & 0x8000) != 0)
        {
            const auto framesPerSecond = 256 - (int) ((division >> 8) & 0xff);

            if ((framesPerSecond != 24 && framesPerSecond != 25 && framesPerSecond != 29 && framesPerSecond != 30)
                 || (division & 0xff) == 0)
                return "bad time division";
        }
        else if (division == 0)
        {
            return "bad time division";
        }

        timeFormat = (short) division;
        reader.pos = afterHeader;

        // The header counts every chunk; only track chunks become tracks.
        for (std::uint32_t i = 0; i < numTracks; ++i)
        {
            std::uint32_t type = 0, length = 0;

            if (! reader.readBig (4, type) || ! reader.readBig (4, length) || length > reader.remaining())
                return "chunk " + std::to_string (i) + " runs past the end of the file";

            if (type == fourCC ("MTrk"))
            {
                if ((size_t) tracks.size() >= RequestLimits::maximumMidiFileTracks)
                    return budget.refuse (std::to_string (RequestLimits::maximumMidiFileTracks) + " tracks");

                auto error = readTrack ({ reader.here(), length }, (int) i, budget, *tracks.add (new juce::MidiMessageSequence()));

                if (! error.empty())
                    return error;
            }

            reader.pos += length;
        }

        if (reader.remaining() != 0)
            return "bytes after the last track";

        return {};
    }
}

bool readStandardMidiFile (const std::string& bytes, juce::MidiFile& out, std::string& reason, bool* beyondLimits)
{
    out.clear();
    juce::OwnedArray<juce::MidiMessageSequence> tracks;
    short timeFormat = 0;
    Budget budget;
    reason = readFile ({ reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size() }, tracks, timeFormat, budget);

    if (beyondLimits != nullptr)
        *beyondLimits = budget.exceeded;

    if (! reason.empty())
        return false;

    if (timeFormat < 0)
        out.setSmpteTimeFormat (-(timeFormat >> 8), timeFormat & 0xff);
    else
        out.setTicksPerQuarterNote (timeFormat);

    // The file keeps copies; without note pairs a copy is made in one pass.
    for (auto* track : tracks)
        out.addTrack (*track);

    return true;
}
