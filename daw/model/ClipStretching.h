#pragma once

#include "daw/engine/PlayableAudio.h"

#include <optional>

namespace daw
{

class AudioClipBase;
class Engine;

/** The rate clips are played and proxies made at when no graph says: the open device's, or
    44.1 kHz without one (as offline renders do). */
double getDevicePlaybackRate (Engine&);

/** The frames a wave clip plays of its source as it is, at the rate: from its offset, looped,
    at its speed, backwards when reversed. */
ClipTiming makeClipTiming (const AudioClipBase&, const PlayableAudio& source, double sampleRate);

/** What the clip's time-stretched proxy is made of at the rate; none when the clip plays its
    source as it is (or lasts no frame).

    A clip that changes its pitch (or plays backwards) reads its source as it would play it, and
    the stretcher shifts the pitch, keeping the length. A clip that follows the tempo reads its
    source unrolled (looped, from its offset) at the source's own tempo, and the stretcher lays
    every source beat on the edit's beat it falls on: the clip's length is the edit time from its
    start to its end, key frames keep the tempo changes in between. */
std::optional<StretchRecipe> makeStretchRecipe (const AudioClipBase&, const PlayableAudio& source, double sampleRate);

/** The clip's proxy at the device's rate, which starts being made when first asked for (by the
    clip's view, or the first graph that plays it); null when the clip uses no proxy or its source
    cannot be read. */
std::shared_ptr<const PlayableAudio> getStretchedProxy (const AudioClipBase&);

} // namespace daw
