#pragma once

#include <juce_audio_utils/juce_audio_utils.h>

namespace daw
{

/** One thumbnail cache (and so one background reading thread) for every waveform drawn in the
    process. Held through juce::SharedResourcePointer by each thumbnail, so it lives exactly as long
    as some thumbnail does; a thumbnail made again for the same file finds its data already here. */
struct SharedThumbnailCache
{
    static constexpr int maxThumbnailsKept = 256;
    juce::AudioThumbnailCache cache { maxThumbnailsKept };
};

} // namespace daw
