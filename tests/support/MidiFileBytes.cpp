/*
 * Builds raw Standard MIDI File bytes. midiBytes turns ints into chars, midiChunk puts a type and
 * a length in front of a body, and midiHeader builds the 6-byte header body.
 */
#include "MidiFileBytes.h"

namespace tembrel::test
{

std::string midiBytes (std::initializer_list<int> values)
{
    std::string s;

    // Only the low 8 bits of each value survive the cast.
    for (auto v : values)
        s.push_back ((char) v);

    return s;
}

std::string midiChunk (const char* type, const std::string& body)
{
    const auto n = body.size();
    // Exactly four type bytes are copied, and a 6-byte body gets the length bytes 00 00 00 06.
    return std::string (type, 4)
         + midiBytes ({ (int) (n >> 24) & 0xff, (int) (n >> 16) & 0xff, (int) (n >> 8) & 0xff, (int) n & 0xff })
         + body;
}

std::string midiHeader (int format, int numTracks, int division, const char* type)
{
    // Each field is two bytes, big-endian: division 480 becomes 0x01 0xE0.
    return midiChunk (type, midiBytes ({ (format >> 8) & 0xff, format & 0xff, (numTracks >> 8) & 0xff, numTracks & 0xff,
                                         (division >> 8) & 0xff, division & 0xff }));
}

} // namespace tembrel::test
