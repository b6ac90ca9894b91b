/// Built-in presets: eight ready-made motion styles, applied over the defaults.
#ifndef TAVENCAM_PRESETS_BUILTIN_PRESETS_H
#define TAVENCAM_PRESETS_BUILTIN_PRESETS_H

#include "plugin/instance.h"

namespace tavencam {

/// Resets the settings to the defaults (keeping the item, channels, target, editor
/// windows and runtime state), clears the springs and writes preset `index` (1..8).
/// Index below 1 does nothing; above 8 leaves only the defaults.
void apply_builtin_preset(MotionInstance &inst, int index);

} // namespace tavencam

#endif
