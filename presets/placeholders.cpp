// Stand-ins until the scene blocks and presets arrive: nothing is stored.
#include "presets/builtin_presets.h"
#include "presets/scene_blocks.h"

namespace tavencam {

LWError save_scene_blocks(MotionInstance *, const LWSaveState *) { return nullptr; }
LWError load_scene_blocks(MotionInstance *, const LWLoadState *) { return nullptr; }
void apply_builtin_preset(MotionInstance &, int) {}

} // namespace tavencam
