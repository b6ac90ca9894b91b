/// Response curves: small editable functions that shape the spring kick by a rate.
///
/// A curve maps a rate of the item's motion (speed in scene units per second for the
/// translation curve, angular speed in degrees per second for the rotation curve) to a
/// gain in 0..2; 1.0 leaves the spring's kick unchanged. The spring stage evaluates it,
/// the curve editor window edits it in place, the scene blocks and preset files store it.
/// No operation allocates, calls the host or reports an error.
#ifndef TAVENCAM_ENGINE_RESPONSE_CURVE_H
#define TAVENCAM_ENGINE_RESPONSE_CURVE_H

namespace tavencam {

/// Most points a curve holds.
constexpr int kMaxCurvePoints = 32;

struct CurvePoint {
    double x;     ///< the rate at which the point stands
    double value; ///< the gain there, 0..2
};

struct ResponseCurve {
    CurvePoint points[kMaxCurvePoints]; ///< the first `count` are in use
    int count;                          ///< number of points in use
    int selected;                       ///< point selected in the editor, -1 for none
    void *editor_window;                ///< open editor window (runtime only), or null
};

/// Number of points in use: `count` bounded to 0..kMaxCurvePoints, since a damaged or
/// hand-edited record may hold any count.
inline int curve_point_count(const ResponseCurve &curve) {
    return curve.count < 0 ? 0 : (curve.count > kMaxCurvePoints ? kMaxCurvePoints : curve.count);
}

/// Adds (x, clamp(value, 0, 2)) (NaN value stored as 0) and sorts; ignored when full.
/// The new point is not selected.
void insert_curve_point(ResponseCurve &curve, double x, double value);

/// Removes the point at index; ignored for an index outside the curve or when the curve
/// has 2 points or fewer. Clears the selection.
void delete_curve_point(ResponseCurve &curve, int index);

/// Exchange sort by ascending x; equal x keep their order; `selected` follows its point.
void sort_curve(ResponseCurve &curve);

/// Gain at x: a smoothstep between neighbouring points, held outside the range, clamped
/// to [0, 2] (except the value of a segment narrower than 1e-9, taken as stored).
/// 1.0 for an empty curve, a NaN x or points out of order.
double evaluate_curve(const ResponseCurve &curve, double x);

/// Sets the curve to the two points (0, 1.0) and (xmax, 1.0), other slots zeroed, count 2,
/// nothing selected, no editor window.
void set_default_curve(ResponseCurve &curve, double xmax);

} // namespace tavencam

#endif
