/*
 * Converts between fader positions, decibels and linear gain using a natural-log law, with
 * anything at or below silenceDb counted as silence.
 */
#include "daw/plugins/FaderLaw.h"

#include <cmath>

namespace daw
{

float volumeFaderPositionToDB (float position) noexcept
{
    // The negated test also sends NaN to silence.
    if (! (position > 0.0f))
        return silenceDb;

    return 20.0f * std::log (position) + 6.0f;
}

float decibelsToVolumeFaderPosition (float dB) noexcept
{
    if (! (dB > silenceDb))
        return 0.0f;

    return std::exp ((dB - 6.0f) / 20.0f);
}

float decibelsToGain (float dB) noexcept
{
    if (! (dB > silenceDb))
        return 0.0f;

    return std::pow (10.0f, dB / 20.0f);
}

float volumeFaderPositionToGain (float position) noexcept
{
    return decibelsToGain (volumeFaderPositionToDB (position));
}

} // namespace daw
