/// Scene state blocks: what the instance's `save` and `load` write and read.
///
/// Twelve blocks ("TC3H" .. "TC3E") in a fixed order carry every setting, both response
/// curves, the preset popup selections, the look-at target's name and the channels' own
/// data. Values pass as 32-bit floats: a double comes back rounded to single precision,
/// an int truncated toward zero. Saving always reports success (a null error). Loading
/// refuses a value its setting cannot hold (engine/settings.h: not finite, or beyond the
/// setting's limits), a curve count beyond a curve's slots and a channel the host could
/// not load: it returns the first such problem, naming the block and the setting, and
/// leaves the refused setting as it was.
///
/// The scene stores the look-at target by name only. Loading a name clears `target_item`
/// and `target_index` and leaves the name pending; `resolve_loaded_target`
/// (plugin/target.h) turns it back into the item of that name at the first evaluation or
/// interface activation, when the scene's items are all there.
#ifndef TAVENCAM_PRESETS_SCENE_BLOCKS_H
#define TAVENCAM_PRESETS_SCENE_BLOCKS_H

#include "plugin/instance.h"

namespace tavencam {

/// Format version the writer puts in "TC3H".
constexpr int kSceneBlockVersion = 2;

/// Pulls the channels' time-0 values into the fields, then writes the blocks. Does
/// nothing for a null instance or state. The module's registration table hands it to the
/// instance's save callback.
LWError save_scene_blocks(MotionInstance *inst, const LWSaveState *save);

/// Reads the blocks that are present; a missing block keeps its fields. Returns the first
/// value refused (see above), else null. Does nothing for a null instance or state. The
/// module's registration table hands it to the instance's load callback.
LWError load_scene_blocks(MotionInstance *inst, const LWLoadState *load);

} // namespace tavencam

#endif
