// Response curves: inserting, deleting, sorting and evaluating points, and the default.
#include "engine/response_curve.h"

#include "engine/motion_math.h"

namespace tavencam {
namespace {

/// clamp(v, 0, 2) that maps NaN and negative values to 0.
double clamp_gain(double v) {
    if (!(v > 0.0)) return 0.0;
    return v > 2.0 ? 2.0 : v;
}

} // namespace

void insert_curve_point(ResponseCurve &curve, double x, double value) {
    if (curve.count >= kMaxCurvePoints) return;
    if (curve.count < 0) curve.count = 0;
    curve.points[curve.count] = CurvePoint{x, clamp_gain(value)};
    ++curve.count;
    sort_curve(curve);
}

void delete_curve_point(ResponseCurve &curve, int index) {
    const int n = curve_point_count(curve);
    if (index < 0 || index >= n || n <= 2) return;
    for (int i = index; i + 1 < n; ++i) curve.points[i] = curve.points[i + 1];
    curve.count = n - 1;
    curve.selected = -1;
}

void sort_curve(ResponseCurve &curve) {
    // Insertion sort: moves each point down past the points of strictly greater x only,
    // so that points of equal x keep their order, and carries the selection along.
    const int n = curve_point_count(curve);
    for (int i = 1; i < n; ++i) {
        const CurvePoint moving = curve.points[i];
        const bool moving_selected = curve.selected == i;
        int j = i;
        while (j > 0 && curve.points[j - 1].x > moving.x) {
            curve.points[j] = curve.points[j - 1];
            if (curve.selected == j - 1) curve.selected = j;
            --j;
        }
        if (j != i) {
            curve.points[j] = moving;
            if (moving_selected) curve.selected = j;
        }
    }
}

double evaluate_curve(const ResponseCurve &curve, double x) {
    const int n = curve_point_count(curve);
    if (n < 1) return 1.0;
    const CurvePoint *p = curve.points;
    if (n == 1) return clamp_gain(p[0].value);
    if (x <= p[0].x) return clamp_gain(p[0].value);
    if (x >= p[n - 1].x) return clamp_gain(p[n - 1].value);
    int seg = -1;
    for (int i = 0; i < n - 1; ++i) {
        if (p[i].x <= x && x <= p[i + 1].x) {
            seg = i;
            break;
        }
    }
    if (seg < 0) return 1.0;
    const double d = p[seg + 1].x - p[seg].x;
    if (d < 1e-9) return p[seg].value;
    const double u = clamp_nan_low((x - p[seg].x) / d, 0.0, 1.0);
    const double s = (3.0 - 2.0 * u) * (u * u);
    const double v = (1.0 - s) * p[seg].value + s * p[seg + 1].value;
    return clamp_gain(v);
}

void set_default_curve(ResponseCurve &curve, double xmax) {
    for (CurvePoint &p : curve.points) p = CurvePoint{0.0, 0.0};
    curve.points[0] = CurvePoint{0.0, 1.0};
    curve.points[1] = CurvePoint{xmax, 1.0};
    curve.count = 2;
    curve.selected = -1;
    curve.editor_window = nullptr;
}

} // namespace tavencam
