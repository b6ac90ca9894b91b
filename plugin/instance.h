/// The motion instance: every setting of one modified item, its curves, target,
/// channels and runtime state, and the instance callbacks the host calls.
///
/// The host creates one `MotionInstance` per item carrying the modifier (`create`),
/// evaluates it (engine), saves and loads it (scene blocks), edits it (panel, curve
/// editor, presets) and ends it with `destroy`. Live instances enter themselves in the
/// 16-slot `instance_registry`, which the motion trail object reads.
#ifndef TAVENCAM_PLUGIN_INSTANCE_H
#define TAVENCAM_PLUGIN_INSTANCE_H

#include "engine/motion_state.h"
#include "engine/settings.h"
#include "sdk/lwsdk.h"

namespace tavencam {

/// Slots of the module-wide instance registry.
constexpr int kRegistrySize = 16;
/// Capacity of `target_name`, terminator included.
constexpr int kTargetNameSize = 256;

/// Name under which every server of the motion modifier is registered.
constexpr const char *kServerName = "Tavencam_v2";

/// What ties an instance to the host: its item, its channel group and channels, and the
/// host's update notification. With the open editor windows of its curves, this is what an
/// instance keeps through a copy from another instance and through a built-in preset,
/// which replace everything else (`keep_host_part`).
struct InstanceHostHandles {
    LWItemID item_id;            ///< the item the instance modifies
    LWChanGroupID channel_group; ///< the instance's own channel group
    LWInstUpdate *inst_update;   ///< the host's "Instance Update", stored at interface activation
    LWVParmID channels[kParamCount]; ///< one per animatable setting, in channel table order
};

/// The look-at target: a built-in preset keeps it, a copy takes the source's.
struct InstanceTarget {
    LWItemID target_item;              ///< look-at target, null for none
    int target_index;                  ///< target popup selection: 0 none, k the k-th listed item
    char target_name[kTargetNameSize]; ///< the target's item name, terminated; empty for none
    LWItemID used_items[2];            ///< list handed to the host by useItems
};

/// The instance record: the settings (named by their preset keys), the host handles, the
/// target, the preset selections and the runtime state.
struct MotionInstance : MotionSettings, InstanceHostHandles, InstanceTarget {
    int builtin_preset_index; ///< built-in preset popup selection, 0 "None"
    int user_preset_index;    ///< user preset popup selection, from 0
    MotionState state;        ///< runtime state of the motion engine
};

/// The target part of an instance.
inline InstanceTarget &target_part(MotionInstance &inst) {
    return inst;
}
inline const InstanceTarget &target_part(const MotionInstance &inst) {
    return inst;
}

/// Gives `inst` back the host handles and the curves' editor windows that `kept` holds:
/// what survives a copy and a built-in preset. A window edits the curve of the instance
/// that opened it, so it stays with that instance whatever the curve now holds.
void keep_host_part(MotionInstance &inst, const MotionInstance &kept);

/// The module-wide registry of live instances; null slots are free.
extern MotionInstance *instance_registry[kRegistrySize];

/// Writes every member of the instance with its default, whatever it held before.
void set_instance_defaults(MotionInstance &inst);

/// Instance callbacks of `LWInstanceFuncs` and `LWItemFuncs`.
LWInstance instance_create(void *priv, void *item, LWError *err);
void instance_destroy(LWInstance inst);
LWError instance_copy(LWInstance to, LWInstance from);
LWError instance_load(LWInstance inst, const LWLoadState *load);
LWError instance_save(LWInstance inst, const LWSaveState *save);
const char *instance_descln(LWInstance inst);
const LWItemID *instance_use_items(LWInstance inst);
void instance_change_id(LWInstance inst, const LWItemID *ids);

} // namespace tavencam

#endif
