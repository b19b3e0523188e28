/*
 * Gives a JUCE file's path as the narrow string C file calls take.
 */
#include "platform/FileNames.h"

std::string platform::toNarrowFileName (const juce::File& file)
{
    return file.getFullPathName().toStdString();
}
