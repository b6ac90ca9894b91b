/// What the module's upper layers provide to the adapter.
///
/// The descriptor (module.cpp) names the trail object's server and hands the settings
/// panel to the host, and the instance callbacks (instance.cpp) read and write the scene
/// blocks and close the curve editors of an instance that goes away. Those live in the
/// layers above this one: the settings panel in panel/, the trail object in trail/, the
/// scene blocks in presets/ and the editor window in curve_editor/. They are declared
/// here, once, and defined in their own layers, so that this adapter reaches them
/// without including a layer above it; the layers' own headers include this one.
#ifndef TAVENCAM_PLUGIN_SERVERS_H
#define TAVENCAM_PLUGIN_SERVERS_H

#include "plugin/instance.h"

namespace tavencam {

// --- panel/ ------------------------------------------------------------------------------

/// Builds a view panel bound to the instance; null when the toolkit is missing or fails.
/// Creates the instance's channels first, since the animated controls edit them.
LWXPanelID build_settings_panel(GlobalFunc *lookup, MotionInstance *inst);

// --- trail/ ------------------------------------------------------------------------------

/// Name of the trail object's server.
constexpr const char *kTrailServerName = "TC_MotionTrail";

/// Activation of the "CustomObjHandler" server: fills the `LWCustomObjHandler` record at
/// `local` (instance callbacks, evaluate, flags; its item and render entries stay as the
/// host set them) and returns AFUNC_OK; any version but 7 returns AFUNC_BADVERSION.
int trail_activate(int version, GlobalFunc *global, void *local, void *serverData);

// --- presets/ ----------------------------------------------------------------------------

/// Pulls the channels' time-0 values into the fields, then writes the blocks. Does
/// nothing for a null instance or state.
LWError save_scene_blocks(MotionInstance *inst, const LWSaveState *save);

/// Reads the blocks that are present; a missing block keeps its fields. Returns the first
/// value refused (presets/scene_blocks.h), else null. Does nothing for a null instance or
/// state.
LWError load_scene_blocks(MotionInstance *inst, const LWLoadState *load);

// --- curve_editor/ -----------------------------------------------------------------------

/// Destroys the curve's editor window if one is open and clears `editor_window`.
void close_curve_editor(ResponseCurve *curve);

} // namespace tavencam

#endif
