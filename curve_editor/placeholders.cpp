// Stand-in until the curve editor window arrives: no window opens.
#include "curve_editor/curve_editor.h"

namespace tavencam {

void open_curve_editor(MotionInstance *, ResponseCurve *, const char *) {}
void close_curve_editor(ResponseCurve *curve) {
    if (curve != nullptr) curve->editor_window = nullptr;
}

} // namespace tavencam
