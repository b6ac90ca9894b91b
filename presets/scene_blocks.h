/// Scene state blocks: what the instance's `save` and `load` write and read.
///
/// Twelve blocks ("TC3H" .. "TC3E") in a fixed order carry every setting, both response
/// curves, the preset popup selections, the look-at target's name and the channels' own
/// data. Values pass as 32-bit floats. Both functions always report success.
#ifndef TAVENCAM_PRESETS_SCENE_BLOCKS_H
#define TAVENCAM_PRESETS_SCENE_BLOCKS_H

#include "plugin/instance.h"

namespace tavencam {

LWError save_scene_blocks(MotionInstance *inst, const LWSaveState *save);
LWError load_scene_blocks(MotionInstance *inst, const LWLoadState *load);

} // namespace tavencam

#endif
