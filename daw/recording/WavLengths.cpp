/*
 * Reads the RIFF/WAVE header to find the frame size in the "fmt " chunk and where the "data" chunk
 * starts. It then compares the data length the header claims with the bytes actually present, and
 * only when they differ truncates the file to whole frames and rewrites the RIFF and data sizes in
 * place.
 */
#include "daw/recording/WavLengths.h"

namespace daw
{

namespace
{
    juce::uint32 readLittleEndian32 (const char* p) noexcept
    {
        return juce::ByteOrder::littleEndianInt (p);
    }
}

juce::int64 makeWavLengthsMatchFile (const juce::File& wavFile, bool dataRunsToEndOfFile)
{
    juce::int64 dataStart = -1, claimedData = 0;
    int blockAlign = 0;

    {
        juce::FileInputStream in (wavFile);

        if (! in.openedOk())
            return -1;

        char header[12];

        // The first 12 bytes must read "RIFF", a size, then "WAVE".
        if (in.read (header, 12) != 12 || std::memcmp (header, "RIFF", 4) != 0 || std::memcmp (header + 8, "WAVE", 4) != 0)
            return -1;

        while (! in.isExhausted())
        {
            char chunk[8];

            if (in.read (chunk, 8) != 8)
                break;

            // Widened to 64 bits so that adding the pad byte to a size near the 32-bit maximum
            // cannot overflow.
            const auto size = (juce::int64) readLittleEndian32 (chunk + 4);

            if (std::memcmp (chunk, "fmt ", 4) == 0)
            {
                char fmt[16];

                if (size < 16 || in.read (fmt, 16) != 16)
                    return -1;

                // Bytes per frame, at offset 12 of the format body, e.g. 6 for 24-bit stereo.
                blockAlign = (int) juce::ByteOrder::littleEndianShort (fmt + 12);
                // Chunks are padded to an even length, and a format body longer than 16 bytes has
                // its remainder skipped too.
                in.skipNextBytes (size - 16 + (size & 1));
            }
            else if (std::memcmp (chunk, "data", 4) == 0)
            {
                dataStart = in.getPosition();
                claimedData = size;
                // Chunks after "data" are never looked at.
                break;
            }
            else
            {
                in.skipNextBytes (size + (size & 1));
            }
        }
    }

    if (dataStart < 0 || blockAlign <= 0)
        return -1;

    const auto present = wavFile.getSize() - dataStart;
    auto data = dataRunsToEndOfFile ? present : juce::jmin (claimedData, present);
    // Example: 1000 bytes with a block align of 6 keeps 996 bytes, which is 166 frames.
    data -= data % blockAlign;

    if (data == claimedData && dataStart + data == wavFile.getSize())
        return data / blockAlign;

    juce::FileOutputStream out (wavFile);

    if (! out.openedOk())
        return -1;

    out.setPosition (dataStart + data);
    out.truncate();

    // The RIFF size counts every byte after its own 8-byte chunk header.
    const auto riffSize = (juce::uint32) (dataStart + data - 8);
    out.setPosition (4);
    out.writeInt ((int) riffSize);
    // The data size field is the 4 bytes just before the samples.
    out.setPosition (dataStart - 4);
    out.writeInt ((int) data);
    out.flush();
    return out.getStatus().failed() ? -1 : data / blockAlign;
}

} // namespace daw
