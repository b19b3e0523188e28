#include "engine/DataFolder.h"

juce::File getTembrelDataFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Tembrel");
}
