/// The module's registration table: the servers its descriptor lists, and what the layers
/// above the adapter provide to it.
///
/// The adapter (this layer) answers the host's motion and interface activations and the
/// instance callbacks. Some of that work belongs to the layers above it: the settings
/// panel (panel/), the scene blocks (presets/), the curve editor's windows
/// (curve_editor/) and the trail object's server (trail/). The adapter reaches them only
/// through `module_registration`, which it declares here and which one file at the top of
/// the module defines (registration/registration.cpp). So this layer links without the
/// layers above it: a build or a test that links it alone defines a table of its own.
#ifndef TAVENCAM_PLUGIN_REGISTRATION_H
#define TAVENCAM_PLUGIN_REGISTRATION_H

#include "plugin/instance.h"

namespace tavencam {

/// Most servers the descriptor lists.
constexpr int kMaxServers = 7;

struct ModuleRegistration {
    /// The descriptor's server list, ended by the first empty record.
    ServerRecord servers[kMaxServers + 1];
    /// Builds a view panel bound to the instance; null when the toolkit is missing or fails.
    /// Null: the module has no panel, and the interface activation fails.
    LWXPanelID (*build_settings_panel)(GlobalFunc *lookup, MotionInstance *inst);
    /// Writes the instance's scene blocks; null: nothing is written.
    LWError (*save_scene_blocks)(MotionInstance *inst, const LWSaveState *save);
    /// Reads the instance's scene blocks; null: nothing is read.
    LWError (*load_scene_blocks)(MotionInstance *inst, const LWLoadState *load);
    /// Closes the curve's editor window if one is open; null: no editor is ever open.
    void (*close_curve_editor)(ResponseCurve *curve);
};

/// The table of this module, defined once above every layer.
extern ModuleRegistration module_registration;

/// The adapter's own servers, which the table lists: the motion modifier ("ItemMotion-
/// Handler") and its settings interface ("ItemMotionInterface"), both named kServerName.
int motion_activate(int version, GlobalFunc *global, void *local, void *serverData);
int interface_activate(int version, GlobalFunc *global, void *local, void *serverData);

} // namespace tavencam

#endif
