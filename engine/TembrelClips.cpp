#include "engine/Tembrel.h"
#include "protocol/ErrorCodes.h"

// Clip insertion and clearing are not built yet: every operation fails, changing nothing.

namespace
{
    juce::Result notImplemented()   { return errorResult (ErrorCode::notImplemented); }
}

bool Tembrel::clearListenerClips()                                                              { return false; }
bool Tembrel::clearSongClips (TrackId)                                                          { return false; }
bool Tembrel::insertListenerClip (TrackKind, const juce::File&, std::string, double)            { return false; }
bool Tembrel::insertListenerClip (TrackKind, const juce::MidiFile&, std::string, double)        { return false; }
bool Tembrel::insertListenerClip (TrackKind, juce::MidiMessageSequence&, std::string, double)   { return false; }
bool Tembrel::insertListenerClip (TrackKind, const juce::ValueTree&, std::string, double, double) { return false; }

juce::Result Tembrel::insertSongClip (TrackId, const juce::File&, std::string, double)                   { return notImplemented(); }
juce::Result Tembrel::insertSongClip (TrackId, const juce::ValueTree&, std::string, double, double)      { return notImplemented(); }
juce::Result Tembrel::insertSongClip (TrackId, juce::MidiMessageSequence&, std::string, double, bool)    { return notImplemented(); }
