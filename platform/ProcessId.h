#pragma once

#include <juce_core/juce_core.h>

namespace platform
{
    /** This process's id. */
    juce::uint32 getOwnProcessId();
}
