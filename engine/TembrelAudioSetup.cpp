#include "engine/Tembrel.h"

// Choosing the audio host, devices and settings is not built yet: every change is refused.

juce::Result Tembrel::setAudioHost (const juce::String&)    { return juce::Result::fail ("notImplemented"); }

juce::Result Tembrel::setDevices (const juce::String*, const juce::String*, const juce::String*, const juce::String*, bool)
{
    return juce::Result::fail ("notImplemented");
}

void Tembrel::restartAudio()                                {}
std::string Tembrel::getAudioSettings()                     { return "{}"; }
void Tembrel::setAudioSettings (const RequestValue&)        {}
