#pragma once

#include <initializer_list>
#include <string>

namespace tembrel::test
{

/** Pieces of Standard MIDI Files written byte by byte, for files no library would write (broken
    ones among them). */
std::string midiBytes (std::initializer_list<int> values);

/** A chunk: its four-character type, its length (big-endian) and its body. */
std::string midiChunk (const char* type, const std::string& body);

/** An "MThd" chunk (or another type) with the format, track count and time division. */
std::string midiHeader (int format, int numTracks, int division = 480, const char* type = "MThd");

} // namespace tembrel::test
