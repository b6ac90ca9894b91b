/// Number conversions shared by the scene blocks and the preset files.
///
/// Both readers meet numbers written by other versions or edited by hand, so a stored
/// value may be NaN, infinite or far outside the range of an int. These helpers turn such
/// values into ints without undefined behaviour.
#ifndef TAVENCAM_PRESETS_CONVERSIONS_H
#define TAVENCAM_PRESETS_CONVERSIONS_H

#include <climits>

namespace tavencam {

/// Truncates toward zero. NaN gives 0; values beyond the int range give INT_MIN or INT_MAX.
inline int truncate_to_int(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

/// Truncates toward zero (NaN counting as 0) and clamps to lo..hi.
inline int truncate_clamped(double v, int lo, int hi) {
    const int i = truncate_to_int(v);
    return i < lo ? lo : (i > hi ? hi : i);
}

} // namespace tavencam

#endif
