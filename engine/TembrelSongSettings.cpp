#include "engine/Tembrel.h"

// Tempo and song-track settings are not built yet: every operation fails, changing nothing.

juce::Result Tembrel::updateSongTrack (TrackId, const RequestValue&)    { return juce::Result::fail ("notImplemented"); }
bool Tembrel::setSongTempo (const juce::ValueTree&)                     { return false; }
bool Tembrel::setListenerTempo (double)                                 { return false; }
void Tembrel::dumpSongTracks()                                          {}
