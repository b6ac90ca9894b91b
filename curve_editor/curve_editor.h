/// The curve editor window: edits one response curve of an instance with the mouse.
#ifndef TAVENCAM_CURVE_EDITOR_CURVE_EDITOR_H
#define TAVENCAM_CURVE_EDITOR_CURVE_EDITOR_H

#include "plugin/instance.h"

namespace tavencam {

/// Opens an editor on the curve, or brings the open one to the front.
void open_curve_editor(MotionInstance *inst, ResponseCurve *curve, const char *title);
/// Destroys the curve's editor window if one is open and clears `editor_window`.
void close_curve_editor(ResponseCurve *curve);

} // namespace tavencam

#endif
