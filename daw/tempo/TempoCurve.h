#pragma once

namespace daw::tempo
{

/** The bpm of a tempo change at beat b on its way towards the next change.

    curve 1 holds bpm1 up to the next change; -1 jumps to bpm2 at once; 0 ramps in a straight
    line; values between bend the ramp along a quadratic Bezier whose control point is pushed away
    from the straight line by the curve. Beyond |curve| 0.5 part of the span is held flat and the
    bend is squeezed into the rest. */
double getBpmOnCurve (double b1, double bpm1, double b2, double bpm2, double curve, double b) noexcept;

} // namespace daw::tempo
