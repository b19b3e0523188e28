/*
 * Turns a stored pan-law number into a PanLaw, and a pan position into left and right gains. The
 * linear law gives 1 - pan and 1 + pan. The sine laws take a quarter-sine constant-power split and
 * raise it to a power, so the centre sits at the law's attenuation.
 */
#include "daw/plugins/PanLaw.h"

#include <algorithm>
#include <cmath>

namespace daw
{

PanLaw panLawFromPropertyValue (int value) noexcept
{
    switch (value)
    {
        // Only the four sine laws pass through; -1 (useDefault), 0 and any unknown number fall to
        // linear.
        case (int) PanLaw::minus2point5dBCentre:
        case (int) PanLaw::minus3dBCentre:
        case (int) PanLaw::minus4point5dBCentre:
        case (int) PanLaw::minus6dBCentre:
            return static_cast<PanLaw> (value);

        default:
            return PanLaw::linear;
    }
}

StereoGains getPanGains (PanLaw law, float pan) noexcept
{
    pan = std::clamp (pan, -1.0f, 1.0f);

    // The sine laws raise a constant-power split (-3 dB at the centre) to a power that sets the
    // centre attenuation.
    float exponent = 1.0f;

    switch (panLawFromPropertyValue ((int) law))
    {
        // The exponent is the centre attenuation divided by 3, because the constant-power centre
        // gain sin(pi/4) is about -3 dB; for example, 4.5 dB gives 1.5.
        case PanLaw::minus2point5dBCentre:  exponent = 2.5f / 3.0f; break;
        case PanLaw::minus3dBCentre:        exponent = 1.0f;        break;
        case PanLaw::minus4point5dBCentre:  exponent = 1.5f;        break;
        case PanLaw::minus6dBCentre:        exponent = 2.0f;        break;
        case PanLaw::useDefault:
        case PanLaw::linear:
        default:
            // For example, pan -1 gives left 2 and right 0, and pan 0 gives 1 and 1.
            return { 1.0f - pan, 1.0f + pan };
    }

    constexpr float halfPi = 1.57079632679489661923f;
    // p maps pan -1..1 onto 0..1; at pan 0, p is 0.5 and both sides get sin(pi/4)^exponent, for
    // example 0.5 under the -6 dB law.
    const float p = (pan + 1.0f) * 0.5f;

    return { std::pow (std::sin ((1.0f - p) * halfPi), exponent),
             std::pow (std::sin (p * halfPi), exponent) };
}

} // namespace daw
