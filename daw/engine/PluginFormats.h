#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace daw
{

/** Adds the external plugin formats the build enables (VST3, LV2) to a format manager: the
    engine's and the scanner's, so both read plugins the same way. */
void addPluginFormats (juce::AudioPluginFormatManager&);

} // namespace daw
