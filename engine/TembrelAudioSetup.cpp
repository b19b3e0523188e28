#include "engine/Tembrel.h"
#include "protocol/ErrorCodes.h"

// Choosing the audio host, devices and settings is not built yet: every change is refused.

juce::Result Tembrel::setAudioHost (const juce::String&)    { return errorResult (ErrorCode::notImplemented); }

juce::Result Tembrel::setDevices (const juce::String*, const juce::String*, const juce::String*, const juce::String*, bool)
{
    return errorResult (ErrorCode::notImplemented);
}

void Tembrel::restartAudio()                                {}
std::string Tembrel::getAudioSettings()                     { return "{}"; }
void Tembrel::setAudioSettings (const RequestValue&)        {}
