#include "engine/Tembrel.h"
#include "protocol/ErrorCodes.h"

// Tempo and song-track settings are not built yet: every operation fails, changing nothing.

juce::Result Tembrel::updateSongTrack (TrackId, const RequestValue&)    { return errorResult (ErrorCode::notImplemented); }
bool Tembrel::setSongTempo (const juce::ValueTree&)                     { return false; }
bool Tembrel::setListenerTempo (double)                                 { return false; }
void Tembrel::dumpSongTracks()                                          {}
