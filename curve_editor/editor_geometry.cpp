// Plot geometry, mappings, hit testing, layout and mouse actions of the curve editor.
#include "curve_editor/editor_geometry.h"

#include "engine/motion_math.h"

#include <cmath>
#include <cstdio>

namespace tavencam {

namespace {

// Pixel coordinates beyond this are far outside any window; stored curves may hold any
// number, so the conversion to int saturates here instead of overflowing.
constexpr double kPixelLimit = 1.0e6;
// A point added by a click is found again by x and value within this distance.
constexpr double kSameAddedPoint = 1e-6;

/// Truncation toward zero to int, NaN as 0, saturating at +-kPixelLimit.
int trunc_to_int(double v) {
    // NaN is the one value unequal to itself. It has to be caught first, because both limit
    // comparisons are false for it and converting it to int is undefined.
    if (!(v == v)) return 0;
    if (v > kPixelLimit) return static_cast<int>(kPixelLimit);
    if (v < -kPixelLimit) return -static_cast<int>(kPixelLimit);
    return static_cast<int>(v);
}

EditOutcome outcome(bool notify, bool capture, bool release, bool invalidate) {
    return EditOutcome{true, notify, capture, release, invalidate};
}

} // namespace

// A 400 x 300 client gives a 336 x 250 plot. The minimum keeps the plot size positive, which
// `curve_x` and `curve_value` need as a divisor; `width` and `height` keep the real client size
// even then.
PlotArea plot_area(int client_width, int client_height) {
    PlotArea a{client_width, client_height, client_width - kPlotLeft - kPlotRightMargin,
               client_height - kPlotTop - kPlotBottomMargin};
    if (a.pw < kMinPlotSize) a.pw = kMinPlotSize;
    if (a.ph < kMinPlotSize) a.ph = kMinPlotSize;
    return a;
}

int grid_row_y(const PlotArea &area, int k) {
    // Multiplying before dividing spreads the rounding over the rows: a plot height of 250 puts
    // the rows at 16, 99, 182 and 266.
    return kPlotTop + (k * area.ph) / (kGridRows - 1);
}

int grid_column_x(const PlotArea &area, int k) {
    return kPlotLeft + (k * area.pw) / (kGridColumns - 1);
}

int PlotMapping::screen_x(double x) const {
    // The range is never zero in a mapping from `plot_mapping`. With x from 0 to 5 and a plot
    // width of 336, x = 2.5 lands on 48 + 168 = 216.
    return kPlotLeft + trunc_to_int((x - xmin) / (xmax - xmin) * area.pw);
}

int PlotMapping::screen_y(double value) const {
    // Values above the axis top are not clamped and land above the plot: 3.0 with a plot height of
    // 250 gives 16 - 250 = -234.
    return kPlotTop + trunc_to_int((1.0 - value / kValueAxisTop) * area.ph);
}

double PlotMapping::curve_x(int mx) const {
    // The cast comes before the division, which would otherwise drop the fraction in integer
    // arithmetic.
    const double x = static_cast<double>(mx - kPlotLeft) / area.pw * (xmax - xmin) + xmin;
    return clamp_nan_low(x, xmin, xmax);
}

double PlotMapping::curve_value(int my) const {
    // The way back is only as fine as a pixel: with a plot height of 250, value 1.0 is drawn at y
    // = 99, and y = 99 reads back as 1.002.
    const double v = (1.0 - static_cast<double>(my - kPlotTop) / area.ph) * kValueAxisTop;
    return clamp_nan_low(v, 0.0, kValueAxisTop);
}

PlotMapping plot_mapping(const ResponseCurve &curve, int client_width, int client_height) {
    PlotMapping m{plot_area(client_width, client_height), 0.0, 5.0};
    const int n = curve_point_count(curve);
    if (n >= 2) {
        // Taking the first and last points as the range relies on the points being sorted by x.
        m.xmin = curve.points[0].x;
        m.xmax = curve.points[n - 1].x;
    }
    // Points that share nearly the same x would make the divisor in `screen_x` vanish, so the
    // range is widened: 3.0 and 3.005 show as 3 to 8.
    if (m.xmax - m.xmin < 0.01) m.xmax = m.xmin + 5.0;
    return m;
}

int hit_test_point(const ResponseCurve &curve, const PlotMapping &map, int mx, int my) {
    const int n = curve_point_count(curve);
    for (int i = 0; i < n; ++i) {
        const int px = map.screen_x(curve.points[i].x);
        const int py = map.screen_y(curve.points[i].value);
        // The test is made in pixels, so the target stays equally large at any window size and x
        // range. Where points overlap, the lowest index wins.
        if (std::abs(mx - px) <= kHitRadius && std::abs(my - py) <= kHitRadius) return i;
    }
    return -1;
}

int curve_sample_count(const PlotArea &area) {
    return area.pw > kMinCurveSamples ? area.pw : kMinCurveSamples;
}

void curve_sample(const ResponseCurve &curve, const PlotMapping &map, int i, int &x, int &y) {
    const int n = curve_sample_count(map.area);
    // Sample 0 falls on xmin and sample n on xmax, so n segments need n + 1 samples.
    const double t = i * (map.xmax - map.xmin) / n + map.xmin;
    x = map.screen_x(t);
    y = map.screen_y(evaluate_curve(curve, t));
}

void format_x_label(const PlotMapping &map, XLabel which, char (&text)[kEditorTextSize]) {
    double v = map.xmin;
    if (which == XLabel::Middle) v = (map.xmin + map.xmax) * 0.5;
    if (which == XLabel::Max) v = map.xmax;
    std::snprintf(text, sizeof text, "%.1f", v);
}

int x_label_left(const PlotMapping &map, XLabel which, int text_width) {
    switch (which) {
    case XLabel::Min:
        return kPlotLeft;
    case XLabel::Middle:
        // The label is centred on the plot: a 20 pixel text in a 336 pixel plot starts at 48 + 168
        // - 10 = 206.
        return kPlotLeft + map.area.pw / 2 - text_width / 2;
    case XLabel::Max:
        break;
    }
    return kPlotLeft + map.area.pw - text_width;
}

int x_label_top(const PlotArea &area) {
    return kPlotTop + area.ph + kXLabelGap;
}

bool format_status(const ResponseCurve &curve, char (&text)[kEditorTextSize]) {
    // Emptied first, so that the caller has a valid string even when the result is false.
    text[0] = '\0';
    if (curve.selected < 0 || curve.selected >= curve_point_count(curve)) return false;
    const CurvePoint &p = curve.points[curve.selected];
    std::snprintf(text, sizeof text, "X: %.2f   Value: %.0f%%", p.x, p.value * 100.0);
    return true;
}

int status_left(const PlotArea &area, int text_width) {
    return kPlotLeft + area.pw - text_width;
}

int text_line_top(const PlotArea &area) {
    return area.height - kTextLineRise;
}

EditOutcome press_curve(ResponseCurve &curve, const PlotMapping &map, int mx, int my) {
    const int hit = hit_test_point(curve, map, mx, my);
    if (hit >= 0) {
        curve.selected = hit;
        return outcome(false, true, false, true);
    }
    const double x = map.curve_x(mx);
    const double value = map.curve_value(my);
    // A grown count is the sign that the insertion took place; without it the selection stays as
    // it was.
    const int before = curve.count;
    insert_curve_point(curve, x, value);
    if (curve.count > before) {
        const int n = curve_point_count(curve);
        // The new point's index depends on its neighbours, so it is looked up by position.
        // Selecting it lets the same press go on as a drag.
        for (int i = 0; i < n; ++i) {
            if (std::fabs(curve.points[i].x - x) < kSameAddedPoint &&
                std::fabs(curve.points[i].value - value) < kSameAddedPoint) {
                curve.selected = i;
                break;
            }
        }
    }
    return outcome(true, true, false, true);
}

EditOutcome drag_curve(ResponseCurve &curve, const PlotMapping &map, int mx, int my,
                       bool button_held) {
    const int n = curve_point_count(curve);
    const int sel = curve.selected;
    // Without a valid selection there is nothing to drag, and the move is left to the platform.
    // With one but no button held, the move counts as handled and changes nothing.
    if (sel < 0 || sel >= n) return EditOutcome{false, false, false, false, false};
    if (!button_held) return outcome(false, false, false, false);
    double x = map.curve_x(mx);
    const double value = map.curve_value(my);
    // the end points keep their x, so dragging never changes the x range
    if (sel == 0) x = curve.points[0].x;
    if (sel == n - 1) x = curve.points[n - 1].x;
    curve.points[sel] = CurvePoint{x, value};
    // An inner point can be dragged past a neighbour, which breaks the x order that `plot_mapping`
    // relies on.
    sort_curve(curve);
    return outcome(true, false, false, true);
}

EditOutcome release_curve(ResponseCurve &curve) {
    // The selection lasts only while the button is down, and with it the highlighted marker and
    // the status text.
    curve.selected = -1;
    return outcome(false, false, true, true);
}

EditOutcome double_click_curve(ResponseCurve &curve, const PlotMapping &map, int mx, int my) {
    const int hit = hit_test_point(curve, map, mx, my);
    if (hit < 0) return outcome(false, false, false, false);
    delete_curve_point(curve, hit);
    return outcome(true, false, false, true);
}

} // namespace tavencam
