#pragma once

#include <juce_core/juce_core.h>

namespace tembrel::test
{

/** Standard MIDI Files shipped by Debian packages that script/setup installs: type 1 files with
    tempo changes (OpenTTD's OpenMSX set, Planet Blupi's music) and type 0 files (MMA's
    examples), sorted by path. */
juce::Array<juce::File> realMidiFiles();

} // namespace tembrel::test
