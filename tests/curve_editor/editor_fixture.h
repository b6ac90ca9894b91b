// A motion instance made by the module's create callback, with an editor window open on
// its translation curve at the client size 504 x 271 and its host notifications recorded.
#ifndef TAVENCAM_TESTS_CURVE_EDITOR_EDITOR_FIXTURE_H
#define TAVENCAM_TESTS_CURVE_EDITOR_EDITOR_FIXTURE_H

#include "curve_editor/curve_editor.h"
#include "curve_editor/editor_geometry.h"
#include "window_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace editor_test {

constexpr int kClientWidth = 504;
constexpr int kClientHeight = 271;

/// One call of the instance's "Instance Update".
struct Update {
    std::string class_name;
    void *instance;
};
extern std::vector<Update> updates;
int record_update(const char *class_name, void *instance);

class EditorTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Opens (again) the editor on the translation curve and sizes its client area.
    void open(const char *title = "Translation Overshoot - Response Curve");
    HWND window() const { return static_cast<HWND>(curve().editor_window); }
    tavencam::ResponseCurve &curve() const { return inst->phys_pos_curve; }
    /// Replaces the curve's points (count taken from the list), nothing selected.
    void set_points(std::initializer_list<tavencam::CurvePoint> points);
    tavencam::PlotMapping mapping() const {
        return tavencam::plot_mapping(curve(), kClientWidth, kClientHeight);
    }
    LRESULT press(int x, int y) { return probe::mouse(window(), WM_LBUTTONDOWN, x, y, MK_LBUTTON); }
    LRESULT drag(int x, int y) { return probe::mouse(window(), WM_MOUSEMOVE, x, y, MK_LBUTTON); }
    LRESULT release(int x, int y) { return probe::mouse(window(), WM_LBUTTONUP, x, y); }
    LRESULT double_click(int x, int y) {
        return probe::mouse(window(), WM_LBUTTONDBLCLK, x, y, MK_LBUTTON);
    }

    tavencam::MotionInstance *inst = nullptr;
};

} // namespace editor_test

#endif
