#include "engine/Tembrel.h"
#include "protocol/ErrorCodes.h"

// Rendering is not built yet: every operation fails, writing nothing.

void Tembrel::bounceToDisk()                            {}
bool Tembrel::renderSong (const juce::File&)            { return false; }
juce::Result Tembrel::bounce (const juce::File&)        { return errorResult (ErrorCode::notImplemented); }
