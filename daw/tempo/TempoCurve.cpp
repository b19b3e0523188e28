/*
 * Gives the bpm at a beat between two tempo changes: the curve value places the control point of a
 * quadratic Bezier through the two changes, and past a magnitude of 0.5 it also holds part of the
 * span flat first.
 */
#include "daw/tempo/TempoCurve.h"

#include <algorithm>
#include <cmath>

namespace daw::tempo
{

namespace
{
    /** y of the quadratic Bezier (x1,y1) (cx,cy) (x2,y2) at x. */
    double bezierYAtX (double x1, double y1, double cx, double cy, double x2, double y2, double x) noexcept
    {
        if (x <= x1) return y1;
        if (x >= x2) return y2;

        // Expanding the Bezier's x gives a*t*t + b*t + c = 0 with these coefficients, which is
        // solved for t.
        const double a = x1 - 2.0 * cx + x2;
        const double b = 2.0 * (cx - x1);
        const double c = x1 - x;
        double t;

        if (std::abs (a) < 1.0e-12)
        {
            t = std::abs (b) < 1.0e-12 ? 0.0 : -c / b;
        }
        else
        {
            const double root = std::sqrt (std::max (0.0, b * b - 4.0 * a * c));
            t = (-b + root) / (2.0 * a);

            // Of the two roots, the one inside [0, 1] (with a small tolerance) lies on the drawn
            // segment.
            if (t < -1.0e-9 || t > 1.0 + 1.0e-9)
                t = (-b - root) / (2.0 * a);
        }

        t = std::clamp (t, 0.0, 1.0);
        const double u = 1.0 - t;
        return u * u * y1 + 2.0 * u * t * cy + t * t * y2;
    }
}

double getBpmOnCurve (double b1, double bpm1, double b2, double bpm2, double curve, double b) noexcept
{
    if (curve >= 1.0 || b2 <= b1)  return bpm1;
    if (curve <= -1.0)             return bpm2;

    const double span = b2 - b1;
    // With curve 0 the control point is the midpoint, so the ramp is straight; b1 0, bpm1 100, b2
    // 4, bpm2 140 and curve 0.5 put it at (3, 110), below the line, so the tempo stays near bpm1
    // longer.
    const double cx = (b1 + b2) * 0.5 + curve * span * 0.5;
    const double cy = (bpm1 + bpm2) * 0.5 - curve * (bpm2 - bpm1) * 0.5;

    if (std::abs (curve) <= 0.5)
        return bezierYAtX (b1, bpm1, cx, cy, b2, bpm2, b);

    const double k = (std::abs (curve) - 0.5) * 2.0;

    if (curve > 0.0)
    {
        const double flatEnd = b1 + k * span;
        if (b <= flatEnd)
            return bpm1;

        // With curve 0.75 and the span above, k is 0.5: bpm1 holds to beat 2, and from there the
        // bend ends at 120 at beat 4 rather than 140.
        return bezierYAtX (flatEnd, bpm1, cx, cy, b2, bpm2 + k * (bpm1 - bpm2), b);
    }

    const double flatStart = b2 - k * span;
    if (b >= flatStart)
        return bpm2;

    return bezierYAtX (b1, bpm1 + k * (bpm2 - bpm1), cx, cy, flatStart, bpm2, b);
}

} // namespace daw::tempo
