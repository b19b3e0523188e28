#pragma once

namespace daw
{

/** How a pan position splits a signal between left and right; the numbers are the values of a
    volume plugin's "panLaw" property. */
enum class PanLaw
{
    useDefault           = -1,   // the engine-wide default, which is linear
    linear               = 0,    // L = 1 - pan, R = 1 + pan: centre at unity, hard pan doubles one side
    minus2point5dBCentre = 1,
    minus3dBCentre       = 2,
    minus4point5dBCentre = 3,
    minus6dBCentre       = 4
};

/** The law a stored "panLaw" value stands for; the default and unknown values give linear. */
PanLaw panLawFromPropertyValue (int value) noexcept;

struct StereoGains
{
    float left = 1.0f, right = 1.0f;
};

/** Left and right gains at unity volume for a pan of -1 (left) .. 1 (right). */
StereoGains getPanGains (PanLaw, float pan) noexcept;

} // namespace daw
