#pragma once

namespace daw
{

/** The volume fader's scale: position 0..1, where e^-0.3 (about 0.7408) is 0 dB, 1 is +6 dB and 0
    is silence. Levels at or below -100 dB count as silence. */
constexpr float silenceDb = -100.0f;

/** 20 ln (position) + 6, or -100 dB for a position of 0 or less. */
float volumeFaderPositionToDB (float position) noexcept;

/** e^((dB - 6) / 20), or 0 at or below -100 dB. Not held to 0..1: +12 dB gives about 1.35. */
float decibelsToVolumeFaderPosition (float dB) noexcept;

/** 10^(dB / 20), with -100 dB and below giving exactly 0. */
float decibelsToGain (float dB) noexcept;

/** The linear gain of a fader position. */
float volumeFaderPositionToGain (float position) noexcept;

} // namespace daw
