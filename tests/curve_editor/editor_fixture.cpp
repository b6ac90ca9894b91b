// The curve editor fixture: instance, window and recorded notifications.
#include "editor_fixture.h"

namespace editor_test {

// A plain function serves as the callback and has no fixture to write to, so the record lives at
// namespace scope and SetUp empties it for each test.
std::vector<Update> updates;

int record_update(const char *class_name, void *instance) {
    // A std::string cannot be built from a null pointer, so a null name is recorded as empty.
    updates.push_back(Update{class_name != nullptr ? class_name : "", instance});
    return 0;
}

void EditorTest::SetUp() {
    updates.clear();
    LWError err = nullptr;
    inst =
        static_cast<tavencam::MotionInstance *>(tavencam::instance_create(nullptr, nullptr, &err));
    ASSERT_NE(inst, nullptr);
    inst->inst_update = record_update;
    open();
}

void EditorTest::TearDown() {
    // A test that destroys the instance itself sets inst to null first, so no dead pointer arrives
    // here.
    tavencam::instance_destroy(inst);
}

void EditorTest::open(const char *title) {
    tavencam::open_curve_editor(inst, &curve(), title);
    ASSERT_NE(window(), nullptr);
    ASSERT_TRUE(IsWindow(window()));
    probe::set_client_size(window(), kClientWidth, kClientHeight);
    const SIZE size = probe::client_size(window());
    ASSERT_EQ(size.cx, kClientWidth);
    ASSERT_EQ(size.cy, kClientHeight);
}

void EditorTest::set_points(std::initializer_list<tavencam::CurvePoint> points) {
    tavencam::ResponseCurve &c = curve();
    c.count = 0;
    for (const tavencam::CurvePoint &p : points) c.points[c.count++] = p;
    // The points are written behind the editor's back, so no update is recorded and the window
    // must be told to repaint.
    c.selected = -1;
    InvalidateRect(window(), nullptr, FALSE);
}

} // namespace editor_test
