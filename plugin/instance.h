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
#include "engine/response_curve.h"
#include "sdk/lwsdk.h"

namespace tavencam {

/// Number of animatable settings, each with its own channel.
constexpr int kParamCount = 37;
/// Slots of the module-wide instance registry.
constexpr int kRegistrySize = 16;
/// Capacity of `target_name`, terminator included.
constexpr int kTargetNameSize = 256;

/// Name under which every server of the motion modifier is registered.
constexpr const char *kServerName = "Tavencam_v2";

/// Settings members carry the names of their preset keys. Flags are 0 or 1.
struct MotionInstance {
    int global_enable;
    double master_mix;
    int shake_enable;
    int wobble_enable;
    int micro_enable;
    int gait_enable;
    int breathing_enable;
    int heartbeat_enable;
    int fatigue_enable;
    int banking_enable;
    int wind_enable;
    int terrain_enable;
    int anticipation_enable;
    int startup_enable;
    int phys_pos_enable;
    int phys_rot_enable;
    double shake_amount;
    double shake_freq;
    int shake_seed;
    double wobble_amount;
    double wobble_freq;
    double micro_amount;
    double micro_freq;
    double gait_amount;
    double gait_freq;
    double footfall_impact;
    double speed_walk; ///< walking speed, scene units per second
    double speed_run;  ///< running speed, scene units per second
    int always_shake;
    int always_wobble;
    int always_gait;
    int always_micro;
    int rig_type; ///< 0 Handheld, 1 Shoulder Rig, 2 Gimbal, 3 Steadicam
    double breathing_amount;
    double breathing_rate;
    double heartbeat_amount;
    double heartbeat_rate;
    double fatigue_rate;
    double fatigue_max;
    double banking_amount;
    double wind_amount;
    double wind_gustiness;
    double terrain_roughness;
    double anticipation_amount;
    double startup_duration;
    int enable_pos_x, enable_pos_y, enable_pos_z;
    int enable_rot_h, enable_rot_p, enable_rot_b;
    double infl_pos_x, infl_pos_y, infl_pos_z;
    double infl_rot_h, infl_rot_p, infl_rot_b;
    double limit_speed;      ///< scene units per second; 0 = off
    double limit_ang_rate;   ///< degrees per second; 0 = off
    double limit_angle;      ///< degrees; 0 = off
    double key_guard_frames; ///< frames
    double phys_pos_weight;
    double phys_pos_spring;
    double phys_pos_damping;
    double phys_rot_weight;
    double phys_rot_spring;
    double phys_rot_damping;
    ResponseCurve phys_pos_curve; ///< translation overshoot, x in scene units per second
    ResponseCurve phys_rot_curve; ///< rotation overshoot, x in degrees per second
    int phys_pos_curve_en;
    int phys_rot_curve_en;
    int trail_show;
    LWItemID target_item; ///< look-at target, null for none
    int target_index;     ///< target popup selection: 0 none, k the k-th enumerated item
    char target_name[kTargetNameSize];
    LWItemID used_items[2]; ///< list handed to the host by useItems
    int builtin_preset_index;
    int user_preset_index;
    LWItemID item_id;            ///< the item the instance modifies
    LWChanGroupID channel_group; ///< the instance's own channel group
    LWInstUpdate *inst_update;   ///< the host's "Instance Update", stored at interface activation
    LWVParmID channels[kParamCount]; ///< one per animatable setting, in channel table order
    MotionState state;
};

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
