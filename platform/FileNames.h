#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace platform
{
    /** The file's full path as the narrow text that C file functions take. Linux paths are already
        narrow (UTF-8), so this is the path itself. */
    std::string toNarrowFileName (const juce::File& file);
}
