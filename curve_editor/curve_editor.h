/// The curve editor window: edits one response curve of an instance with the mouse.
///
/// The panel's "Edit..." buttons open an editor on `phys_pos_curve` or `phys_rot_curve`;
/// the instance's destroy callback closes both. The window (class "TC3CurveEditor") is a
/// top-level Win32 window served by the host's message loop; it changes the curve in
/// place and calls the instance's `inst_update` with "ItemMotionHandler" after every
/// addition, drag step and deletion. The curve's `editor_window` records the open window.
#ifndef TAVENCAM_CURVE_EDITOR_CURVE_EDITOR_H
#define TAVENCAM_CURVE_EDITOR_CURVE_EDITOR_H

#include "plugin/instance.h"

namespace tavencam {

/// Opens an editor on the curve, or brings the open one to the front. Does nothing
/// without an instance or a curve; a null title shows "Response Curve". When the window
/// cannot be made nothing opens and nothing is reported.
void open_curve_editor(MotionInstance *inst, ResponseCurve *curve, const char *title);

/// Destroys the curve's editor window if one is open and clears `editor_window`. The
/// module's registration table hands it to the instance's destroy callback.
void close_curve_editor(ResponseCurve *curve);

} // namespace tavencam

#endif
