// Response curves: inserting, deleting, sorting and evaluating points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <utility>

#include "engine/response_curve.h"

namespace tavencam {
namespace {

// Fills the slots directly instead of going through insert_curve_point, so unsorted x, NaN and
// values outside 0 to 2 reach the function under test as written. The unused slots stay zero. The
// list length is not checked against kMaxCurvePoints, so keep lists short.
ResponseCurve curve_of(std::initializer_list<std::pair<double, double>> points, int selected = -1) {
    ResponseCurve c{};
    for (auto [x, v] : points) c.points[c.count++] = CurvePoint{x, v};
    c.selected = selected;
    return c;
}

// A failed count check returns from this helper only: it keeps the loop from comparing slots that
// do not match, while the calling test runs on.
void expect_points(const ResponseCurve &c, std::initializer_list<std::pair<double, double>> want) {
    ASSERT_EQ(c.count, static_cast<int>(want.size()));
    int i = 0;
    for (auto [x, v] : want) {
        EXPECT_EQ(c.points[i].x, x) << i;
        EXPECT_EQ(c.points[i].value, v) << i;
        ++i;
    }
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(EvaluateCurve, Cases) {
    ResponseCurve flat{};
    set_default_curve(flat, 5.0);
    // A quarter of the way along, t = 0.25 gives 3t^2 - 2t^3 = 0.15625, so the fall from 1 to 0
    // reads 0.84375; a straight line would give 0.75.
    const ResponseCurve ramp = curve_of({{0, 1.0}, {10, 0.0}});
    const ResponseCurve narrow = curve_of({{0, 1}, {1, 0.5}, {1 + 1e-10, 1.7}, {5, 1}});
    // Shows that clamping follows interpolation: at x = 0.9 the weight is 0.972 and -1 + 4 * 0.972
    // = 2.888, which clamps to 2. Clamping the points to 0 and 2 first would give 1.944.
    const ResponseCurve wild = curve_of({{0, -1.0}, {1, 3.0}});
    // Ordered comparisons with NaN are false, so neither segment touching the middle point can
    // hold x = 6, and the neutral value 1 is expected instead of a neighbour's.
    const ResponseCurve gap = curve_of({{0, 1}, {kNaN, 0.2}, {8, 0.6}});
    struct Case {
        const char *name;
        ResponseCurve curve;
        double x, want;
    } cases[] = {
        {"default below", flat, -3.0, 1.0},
        {"default at 0", flat, 0.0, 1.0},
        {"default inside", flat, 2.5, 1.0},
        {"default at end", flat, 5.0, 1.0},
        {"default beyond", flat, 100.0, 1.0},
        {"ramp middle", ramp, 5.0, 0.5},
        {"ramp quarter", ramp, 2.5, 0.84375},
        {"ramp at a point", ramp, 0.0, 1.0},
        {"narrow segment takes its left value", narrow, 1 + 5e-11, 0.5},
        {"NaN x", ramp, kNaN, 1.0},
        {"empty", curve_of({}), 3.0, 1.0},
        {"negative count",
         [] {
             ResponseCurve c{};
             c.count = -4;
             return c;
         }(),
         3.0, 1.0},
        {"one point clamped", curve_of({{4, 2.5}}), -10.0, 2.0},
        {"one NaN point", curve_of({{4, kNaN}}), 4.0, 0.0},
        {"ends clamped low", wild, -1.0, 0.0},
        {"ends clamped high", wild, 2.0, 2.0},
        {"interpolation clamped", wild, 0.9, 2.0},
        {"no segment holds x", gap, 6.0, 1.0},
    };
    for (const Case &c : cases) EXPECT_DOUBLE_EQ(evaluate_curve(c.curve, c.x), c.want) << c.name;
    // The narrow-segment value is taken as stored, not clamped.
    const ResponseCurve narrow_wild = curve_of({{0, 1}, {1, 2.5}, {1 + 1e-10, 1.7}, {5, 1}});
    EXPECT_EQ(evaluate_curve(narrow_wild, 1 + 5e-11), 2.5);
}

TEST(EvaluateCurve, SmoothstepPassesThroughEveryPointFlat) {
    const ResponseCurve c = curve_of({{0, 0.2}, {1, 1.8}, {3, 0.6}, {7, 1.1}});
    for (int i = 0; i < c.count; ++i) {
        const double x = c.points[i].x;
        EXPECT_DOUBLE_EQ(evaluate_curve(c, x), c.points[i].value);
        // The central difference straddles the point, so a corner would show: at x = 0 straight
        // segments would give (0 + 1.6) / 2 = 0.8, while the smoothstep gives about 2.4e-5.
        const double slope = (evaluate_curve(c, x + 1e-5) - evaluate_curve(c, x - 1e-5)) / 2e-5;
        EXPECT_NEAR(slope, 0.0, 1e-3) << x;
    }
    // The sweep runs past both ends. The bounds are the lowest and highest stored values, so any
    // overshoot between points fails.
    for (double x = -1.0; x < 8.0; x += 0.01) {
        const double v = evaluate_curve(c, x);
        ASSERT_GE(v, 0.2);
        ASSERT_LE(v, 1.8);
    }
}

TEST(InsertCurvePoint, ClampsTheValueAndKeepsTheSelection) {
    struct Case {
        double value, stored;
    } cases[] = {{2.7, 2.0}, {-1.0, 0.0}, {kNaN, 0.0}, {0.5, 0.5}};
    for (const Case &c : cases) {
        ResponseCurve curve = curve_of({{0, 1}, {5, 1}});
        insert_curve_point(curve, 3.0, c.value);
        expect_points(curve, {{0, 1}, {3, c.stored}, {5, 1}});
        EXPECT_EQ(curve.selected, -1);
    }
    // The selection is an index, so it must move up by one whenever a point lands before the
    // selected one: 1 becomes 2 here, then 3 after the insertion at -1e9.
    ResponseCurve sel = curve_of({{0, 1}, {2, 1}}, 1);
    insert_curve_point(sel, 1.0, 0.5);
    expect_points(sel, {{0, 1}, {1, 0.5}, {2, 1}});
    EXPECT_EQ(sel.selected, 2); // still the point at x = 2
    // x is stored unchanged, even far outside the range.
    insert_curve_point(sel, -1e9, 1.0);
    EXPECT_EQ(sel.points[0].x, -1e9);
    EXPECT_EQ(sel.selected, 3);
}

TEST(InsertCurvePoint, AFullCurveIsLeftAlone) {
    ResponseCurve c{};
    // Descending x makes each insertion go to the front. The check x = i afterwards holds only for
    // 32 slots, as the last x inserted is 31 - 31 = 0.
    for (int i = 0; i < kMaxCurvePoints; ++i) insert_curve_point(c, 31.0 - i, 1.0);
    ASSERT_EQ(c.count, kMaxCurvePoints);
    for (int i = 0; i < kMaxCurvePoints; ++i) EXPECT_EQ(c.points[i].x, i);
    const ResponseCurve before = c;
    insert_curve_point(c, 0.5, 0.5);
    EXPECT_EQ(std::memcmp(&before, &c, sizeof c), 0);
}

TEST(DeleteCurvePoint, NeverLeavesFewerThanTwo) {
    ResponseCurve two = curve_of({{0, 1}, {5, 1}}, 0);
    const ResponseCurve before = two;
    delete_curve_point(two, 0);
    EXPECT_EQ(std::memcmp(&before, &two, sizeof two), 0);

    ResponseCurve three = curve_of({{0, 1}, {2, 0.5}, {5, 1}}, 2);
    for (int bad : {-1, 3, 100}) {
        delete_curve_point(three, bad);
        EXPECT_EQ(three.count, 3);
        EXPECT_EQ(three.selected, 2);
    }
    // The selected point (5, 1) survives this deletion, yet the selection is still cleared rather
    // than shifted down to index 1.
    delete_curve_point(three, 1);
    expect_points(three, {{0, 1}, {5, 1}});
    EXPECT_EQ(three.selected, -1);
}

TEST(SortCurve, SortsStablyAndCarriesTheSelection) {
    ResponseCurve c = curve_of({{5, 0.1}, {1, 0.2}, {3, 0.3}, {1, 0.4}, {0, 0.5}}, 2);
    sort_curve(c);
    expect_points(c, {{0, 0.5}, {1, 0.2}, {1, 0.4}, {3, 0.3}, {5, 0.1}});
    EXPECT_EQ(c.selected, 3); // the point (3, 0.3)
    // Points of equal x keep their order, also when a point is inserted before them.
    ResponseCurve eq = curve_of({{1, 0.1}, {3, 0.2}, {3, 0.3}, {5, 0.4}}, 1);
    insert_curve_point(eq, 2.0, 1.0);
    expect_points(eq, {{1, 0.1}, {2, 1.0}, {3, 0.2}, {3, 0.3}, {5, 0.4}});
    EXPECT_EQ(eq.selected, 2);
    // Two points share x = 2, so the selection has to follow the point itself: the selected (2,
    // 0.1) ends at index 1, and a lookup by x could pick the wrong one.
    ResponseCurve tail = curve_of({{2, 0.1}, {2, 0.2}, {1, 0.3}}, 0);
    sort_curve(tail);
    expect_points(tail, {{1, 0.3}, {2, 0.1}, {2, 0.2}});
    EXPECT_EQ(tail.selected, 1);
    // A dragged point passes its neighbours.
    ResponseCurve drag = curve_of({{0, 1}, {4.5, 1}, {2, 1}, {4, 1}, {6, 1}}, 1);
    sort_curve(drag);
    EXPECT_EQ(drag.points[drag.selected].x, 4.5);
    EXPECT_EQ(drag.selected, 3);
}

TEST(SortCurve, ACountBeyondTheSlotsIsBounded) {
    ResponseCurve c{};
    for (int i = 0; i < kMaxCurvePoints; ++i) c.points[i] = CurvePoint{31.0 - i, 1.0};
    // The count claims far more points than there are slots, so each function has to bound it
    // before indexing.
    c.count = 1000;
    c.selected = -1;
    sort_curve(c);
    for (int i = 0; i < kMaxCurvePoints; ++i) EXPECT_EQ(c.points[i].x, i);
    EXPECT_EQ(evaluate_curve(c, 40.0), 1.0);
    // Index 31 is the last real slot. The result must be one less than the slot count, not 999, so
    // the bounded count is what gets stored.
    delete_curve_point(c, 31);
    EXPECT_EQ(c.count, kMaxCurvePoints - 1);
}

} // namespace
} // namespace tavencam
