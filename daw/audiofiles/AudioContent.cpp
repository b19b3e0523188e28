/*
 * Identifies an audio file's format from its bytes alone. identifyAudioContent calls
 * identifyByHeader, which tests fixed marks for WAV, AIFF and Ogg Vorbis at the start of the
 * stream, then skips any ID3v2 tags to look for the FLAC mark, and last falls back to isMpegAudio.
 * isMpegAudio reads up to 64 KiB after the tags and walks frame headers with readMpegFrame. The
 * helpers move the stream's position freely, so identifyAudioContent puts it back at 0 afterwards;
 * describe turns the result into a name for messages.
 */
#include "daw/audiofiles/AudioContent.h"

namespace daw
{

namespace
{
    // How much is read after the tags for the frame walk; a frame header lying past it reads as no
    // frame.
    constexpr int headBytes = 1 << 16;
    constexpr int framesWanted = 3;

    // False when the marker would run past the bytes read, so a short head never matches and
    // memcmp never reads beyond it.
    bool startsWith (const juce::MemoryBlock& head, size_t offset, const char* marker)
    {
        const auto length = std::strlen (marker);
        return offset + length <= head.getSize() && std::memcmp (head.begin() + offset, marker, length) == 0;
    }

    // Bytes past the end read as 0, which fails every mark and sync test that uses them.
    juce::uint8 byteAt (const juce::MemoryBlock& head, size_t offset)
    {
        return offset < head.getSize() ? (juce::uint8) head[offset] : 0;
    }

    /** Where the audio starts after any ID3v2 tags at the start of the file. */
    juce::int64 skipId3Tags (juce::InputStream& stream)
    {
        juce::int64 offset = 0;

        // At most four tags in a row are skipped; a fifth one is left in place and the bytes from
        // it on are tested as they stand.
        for (int tags = 0; tags < 4; ++tags)
        {
            juce::uint8 header[10] = {};
            stream.setPosition (offset);

            if (stream.read (header, 10) != 10 || std::memcmp (header, "ID3", 3) != 0)
                break;

            // The size is "synchsafe": seven bits a byte; the top bits must be clear.
            if (((header[6] | header[7] | header[8] | header[9]) & 0x80) != 0)
                break;

            // Example: size bytes 00 00 02 01 give 2 << 7 | 1 = 257, so the next tag or the audio
            // starts 267 bytes on, or 277 with a footer.
            const juce::int64 size = ((juce::int64) header[6] << 21) | (header[7] << 14) | (header[8] << 7) | header[9];
            const bool hasFooter = (header[5] & 0x10) != 0;
            offset += 10 + size + (hasFooter ? 10 : 0);
        }

        return offset;
    }

    struct MpegFrame
    {
        int version = 0;     // 1, 2 or 25 (2.5)
        int layer = 0;       // 1, 2 or 3
        int sampleRate = 0;
        int length = 0;      // bytes, header included
    };

    /** The frame whose header is at the offset, or a zero length when there is none. */
    MpegFrame readMpegFrame (const juce::MemoryBlock& head, size_t offset)
    {
        MpegFrame frame;

        if (offset + 4 > head.getSize())
            return frame;

        const auto b1 = byteAt (head, offset + 1), b2 = byteAt (head, offset + 2);

        // The first byte and the top three bits of the second must all be set, or there is no
        // frame header here.
        if (byteAt (head, offset) != 0xff || (b1 & 0xe0) != 0xe0)
            return frame;

        const int versionBits = (b1 >> 3) & 3, layerBits = (b1 >> 1) & 3;
        const int bitrateIndex = b2 >> 4, rateIndex = (b2 >> 2) & 3, padding = (b2 >> 1) & 1;

        // Reserved values, and the free format whose frame length no header states.
        if (versionBits == 1 || layerBits == 0 || bitrateIndex == 0 || bitrateIndex == 15 || rateIndex == 3)
            return frame;

        // Example: version bits 3 give version 1 and layer bits 1 give layer 3; the rate from the
        // table is halved for version 2 and quartered for 2.5.
        frame.version = versionBits == 3 ? 1 : versionBits == 2 ? 2 : 25;
        frame.layer = 4 - layerBits;

        static const int rates[3] = { 44100, 48000, 32000 };
        frame.sampleRate = rates[rateIndex] / (frame.version == 1 ? 1 : frame.version == 2 ? 2 : 4);

        static const int kbps[2][3][15] = {
            { { 0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448 },
              { 0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384 },
              { 0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320 } },
            { { 0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256 },
              { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 },
              { 0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160 } } };

        // The first table serves version 1, the second versions 2 and 2.5, each indexed by layer
        // and then by the bitrate index.
        const int bitrate = kbps[frame.version == 1 ? 0 : 1][frame.layer - 1][bitrateIndex] * 1000;

        // Each division rounds down before padding is added. Example: a version 1 layer 3 frame at
        // 128 kbps and 44100 Hz is 144 * 128000 / 44100 = 417 bytes, 418 with padding.
        if (frame.layer == 1)
            frame.length = (12 * bitrate / frame.sampleRate + padding) * 4;
        else if (frame.layer == 3 && frame.version != 1)
            frame.length = 72 * bitrate / frame.sampleRate + padding;
        else
            frame.length = 144 * bitrate / frame.sampleRate + padding;

        // A length under 4 could not hold its own header and would not move the walk on, so it
        // counts as no frame.
        if (frame.length < 4)
            frame.length = 0;

        return frame;
    }

    bool isMpegAudio (juce::InputStream& stream)
    {
        const auto start = skipId3Tags (stream);
        const auto fileLength = stream.getTotalLength();

        if (start >= fileLength)
            return false;

        juce::MemoryBlock head;
        stream.setPosition (start);
        stream.readIntoMemoryBlock (head, headBytes);

        // Later frames must match this one's version, layer and rate. The loop's first pass reads
        // this same frame again, so a bad first frame ends the walk at once with false.
        const auto first = readMpegFrame (head, 0);
        size_t offset = 0;

        for (int frames = 0; frames < framesWanted; ++frames)
        {
            const auto frame = readMpegFrame (head, offset);

            if (frame.length == 0 || frame.version != first.version || frame.layer != first.layer
                 || frame.sampleRate != first.sampleRate)
            {
                // A short file may hold fewer frames: they must then reach its end or its
                // closing ID3v1 tag exactly.
                const auto at = start + (juce::int64) offset;
                // Example: a file of two frames and a 128-byte ID3v1 tag passes when the third
                // header position falls exactly 128 bytes before the end.
                return frames > 0 && (at == fileLength || (startsWith (head, offset, "TAG") && at + 128 == fileLength));
            }

            // Offsets count from the head, which begins at the first byte after the tags.
            offset += (size_t) frame.length;
        }

        return true;
    }

    AudioContent identifyByHeader (juce::InputStream& stream)
    {
        juce::MemoryBlock head;
        stream.setPosition (0);
        stream.readIntoMemoryBlock (head, 64);

        if ((startsWith (head, 0, "RIFF") || startsWith (head, 0, "RF64")) && startsWith (head, 8, "WAVE"))
            return AudioContent::wav;

        if (startsWith (head, 0, "FORM") && (startsWith (head, 8, "AIFF") || startsWith (head, 8, "AIFC")))
            return AudioContent::aiff;

        if (startsWith (head, 0, "OggS"))
        {
            // The first page holds the Vorbis identification packet alone, after the segment table.
            const auto segments = (size_t) byteAt (head, 26);
            // With one segment the table is a single byte, so the packet must begin at offset 28.
            return startsWith (head, 27 + segments, "\x01vorbis") ? AudioContent::oggVorbis : AudioContent::none;
        }

        // FLAC may follow ID3v2 tags too, so its mark is looked for after them.
        const auto afterTags = skipId3Tags (stream);
        juce::uint8 marker[4] = {};
        stream.setPosition (afterTags);

        if (stream.read (marker, 4) == 4 && std::memcmp (marker, "fLaC", 4) == 0)
            return AudioContent::flac;

        return isMpegAudio (stream) ? AudioContent::mpeg : AudioContent::none;
    }
}

AudioContent identifyAudioContent (juce::InputStream& stream)
{
    const auto content = identifyByHeader (stream);
    // Every branch above leaves the position somewhere else; the caller always finds the stream at
    // its start.
    stream.setPosition (0);
    return content;
}

const char* describe (AudioContent content)
{
    switch (content)
    {
        case AudioContent::wav:        return "WAV";
        case AudioContent::aiff:       return "AIFF";
        case AudioContent::flac:       return "FLAC";
        case AudioContent::oggVorbis:  return "Ogg Vorbis";
        case AudioContent::mpeg:       return "MPEG audio";
        case AudioContent::none:       break;
    }

    // The none case, and any value outside the named ones, gives "unknown".
    return "unknown";
}

} // namespace daw
