#include "server/request/StandardMidiFile.h"

#include <cstdint>

namespace
{
    /** A reader over bytes that never reads past their end. */
    struct ByteReader
    {
        const std::uint8_t* data;
        size_t size;
        size_t pos = 0;

        size_t remaining() const noexcept   { return size - pos; }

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

    std::string checkTrack (ByteReader track, int index)
    {
        const auto where = " in track " + std::to_string (index);
        std::uint8_t runningStatus = 0;

        while (track.remaining() > 0)
        {
            std::uint32_t delta = 0;
            std::uint8_t first = 0;

            if (! track.readVariableLength (delta) || ! track.readByte (first))
                return "incomplete event" + where;

            if (first == 0xff || first == 0xf0 || first == 0xf7)
            {
                std::uint8_t metaType = 0;
                std::uint32_t length = 0;

                if ((first == 0xff && ! track.readByte (metaType))
                     || ! track.readVariableLength (length) || ! track.skip (length))
                    return "incomplete meta or system exclusive event" + where;

                continue;
            }

            if (first > 0xf0)
                return "system message in a file" + where;

            int dataBytes = 0;

            if (first >= 0x80)
            {
                runningStatus = first;
                dataBytes = dataBytesOfChannelMessage (first);
            }
            else
            {
                // JUCE keeps the running status across meta and system exclusive events, as
                // many files expect; only a track that begins with one has none to run on.
                if (runningStatus == 0)
                    return "running status without a status byte" + where;

                dataBytes = dataBytesOfChannelMessage (runningStatus) - 1;
            }

            for (int i = 0; i < dataBytes; ++i)
            {
                std::uint8_t b = 0;

                if (! track.readByte (b))
                    return "incomplete channel message" + where;

                if (b >= 0x80)
                    return "status byte where a data byte belongs" + where;
            }
        }

        return {};
    }

    std::string checkStructure (ByteReader reader)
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

        reader.pos = afterHeader;

        for (std::uint32_t i = 0; i < numTracks; ++i)
        {
            std::uint32_t type = 0, length = 0;

            if (! reader.readBig (4, type) || ! reader.readBig (4, length) || length > reader.remaining())
                return "chunk " + std::to_string (i) + " runs past the end of the file";

            if (type == fourCC ("MTrk"))
            {
                auto error = checkTrack ({ reader.data + reader.pos, length }, (int) i);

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

bool readStandardMidiFile (const std::string& bytes, juce::MidiFile& out, std::string& reason)
{
    out.clear();
    reason = checkStructure ({ reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size() });

    if (! reason.empty())
        return false;

    juce::MemoryInputStream stream (bytes.data(), bytes.size(), false);

    if (! out.readFrom (stream, true))
    {
        out.clear();
        reason = "unreadable";
        return false;
    }

    return true;
}
