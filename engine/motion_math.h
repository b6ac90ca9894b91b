/// Small arithmetic shared by the motion layers, the springs and the look-at.
///
/// Header-only helpers: the circle constants, the thresholds below which an amount or a
/// step counts as none, the clamp and fraction used by every layer, and a vector copy. The
/// clamp maps NaN to its lower bound, as every setting-driven clamp of the motion engine
/// does.
#ifndef TAVENCAM_ENGINE_MOTION_MATH_H
#define TAVENCAM_ENGINE_MOTION_MATH_H

#include <cmath>

namespace tavencam {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 6.283185307179586;
constexpr double kHalfPi = 1.5707963267948966;

/// An amount, weight or rate below this is none: the layer or spring it drives is off and
/// leaves the offsets and its state exactly as they were.
constexpr double kNegligible = 1e-6;
/// The shortest time step that moves a spring on, in seconds; a shorter one is no step.
constexpr double kMinStep = 1e-9;

/// lo when v is NaN or below lo, hi when above hi, else v.
inline double clamp_nan_low(double v, double lo, double hi) {
    if (!(v >= lo)) return lo;
    return v > hi ? hi : v;
}

/// y - floor(y), in [0, 1) for finite y.
inline double fract(double y) {
    return y - std::floor(y);
}

/// Copies a three-component vector.
inline void copy3(double to[3], const double from[3]) {
    for (int i = 0; i < 3; ++i) to[i] = from[i];
}

} // namespace tavencam

#endif
