// The instance record's defaults, the instance registry and the instance callbacks the
// host calls through `LWInstanceFuncs` and `LWItemFuncs`. None of them reports an error
// except `create` when the record cannot be allocated.
#include "plugin/instance.h"

#include "plugin/channels.h"
#include "plugin/servers.h"

#include <new>

namespace tavencam {

MotionInstance *instance_registry[kRegistrySize] = {};

namespace {

MotionInstance *as_instance(LWInstance inst) {
    return static_cast<MotionInstance *>(inst);
}

void register_instance(MotionInstance *inst) {
    for (MotionInstance *slot : instance_registry)
        if (slot == inst) return;
    for (MotionInstance *&slot : instance_registry) {
        if (slot == nullptr) {
            slot = inst;
            return;
        }
    }
    // A full registry is not an error: the instance works, only the trail does not see it.
}

void unregister_instance(MotionInstance *inst) {
    for (MotionInstance *&slot : instance_registry)
        if (slot == inst) slot = nullptr;
}

} // namespace

void set_instance_defaults(MotionInstance &inst) {
    inst = MotionInstance{}; // every member not named below is zero, null or empty
    inst.global_enable = 1;
    inst.master_mix = 1.0;
    inst.shake_enable = 1;
    inst.wobble_enable = 1;
    inst.micro_enable = 1;
    inst.gait_enable = 1;
    inst.breathing_enable = 1;
    inst.heartbeat_enable = 1;
    inst.fatigue_enable = 1;
    inst.banking_enable = 1;
    inst.wind_enable = 1;
    inst.terrain_enable = 1;
    inst.anticipation_enable = 1;
    inst.startup_enable = 1;
    inst.phys_pos_enable = 1;
    inst.phys_rot_enable = 1;
    inst.shake_amount = 1.0;
    inst.shake_freq = 4.0;
    inst.shake_seed = 0;
    inst.wobble_amount = 0.5;
    inst.wobble_freq = 0.3;
    inst.micro_amount = 0.2;
    inst.micro_freq = 12.0;
    inst.gait_amount = 1.0;
    inst.gait_freq = 1.8;
    inst.footfall_impact = 0.5;
    inst.speed_walk = 0.5;
    inst.speed_run = 2.0;
    inst.always_shake = 0;
    inst.always_wobble = 0;
    inst.always_gait = 0;
    inst.always_micro = 1;
    inst.rig_type = 0;
    inst.breathing_amount = 0.5;
    inst.breathing_rate = 0.25;
    inst.heartbeat_amount = 0.3;
    inst.heartbeat_rate = 1.2;
    inst.fatigue_rate = 0.5;
    inst.fatigue_max = 0.5;
    inst.banking_amount = 0.5;
    inst.wind_amount = 0.3;
    inst.wind_gustiness = 0.5;
    inst.terrain_roughness = 0.0;
    inst.anticipation_amount = 0.3;
    inst.startup_duration = 1.0;
    inst.enable_pos_x = inst.enable_pos_y = inst.enable_pos_z = 1;
    inst.enable_rot_h = inst.enable_rot_p = inst.enable_rot_b = 1;
    inst.infl_pos_x = inst.infl_pos_y = inst.infl_pos_z = 1.0;
    inst.infl_rot_h = inst.infl_rot_p = inst.infl_rot_b = 1.0;
    inst.limit_speed = 0.0;
    inst.limit_ang_rate = 0.0;
    inst.limit_angle = 0.0;
    inst.key_guard_frames = 5.0;
    inst.phys_pos_weight = 0.5;
    inst.phys_pos_spring = 0.5;
    inst.phys_pos_damping = 0.4;
    inst.phys_rot_weight = 0.3;
    inst.phys_rot_spring = 0.6;
    inst.phys_rot_damping = 0.5;
    set_default_curve(inst.phys_pos_curve, 5.0);
    set_default_curve(inst.phys_rot_curve, 90.0);
    inst.phys_pos_curve_en = 0;
    inst.phys_rot_curve_en = 0;
    inst.trail_show = 0;
    init_motion_state(inst.state);
}

LWInstance instance_create(void *, void *item, LWError *err) {
    MotionInstance *inst = new (std::nothrow) MotionInstance{};
    if (inst == nullptr) {
        if (err != nullptr) *err = "Tavencam_v2: allocation failed";
        return nullptr;
    }
    set_instance_defaults(*inst);
    inst->item_id = static_cast<LWItemID>(item);
    register_instance(inst);
    return inst;
}

void instance_destroy(LWInstance instance) {
    MotionInstance *inst = as_instance(instance);
    if (inst == nullptr) return;
    close_curve_editor(&inst->phys_pos_curve);
    close_curve_editor(&inst->phys_rot_curve);
    unregister_instance(inst);
    destroy_param_channels(*inst);
    delete inst;
}

LWError instance_copy(LWInstance to, LWInstance from) {
    MotionInstance *dst = as_instance(to);
    const MotionInstance *src = as_instance(from);
    if (dst == nullptr || src == nullptr) return nullptr;

    const LWItemID item = dst->item_id;
    const LWChanGroupID group = dst->channel_group;
    LWInstUpdate *update = dst->inst_update;
    LWVParmID channels[kParamCount];
    for (int i = 0; i < kParamCount; ++i) channels[i] = dst->channels[i];

    *dst = *src;

    dst->item_id = item;
    dst->channel_group = group;
    dst->inst_update = update;
    for (int i = 0; i < kParamCount; ++i) dst->channels[i] = channels[i];
    dst->phys_pos_curve.editor_window = nullptr;
    dst->phys_rot_curve.editor_window = nullptr;
    reset_motion_state(dst->state);
    push_param_channels(*dst);
    return nullptr;
}

LWError instance_load(LWInstance inst, const LWLoadState *load) {
    return load_scene_blocks(as_instance(inst), load);
}

LWError instance_save(LWInstance inst, const LWSaveState *save) {
    return save_scene_blocks(as_instance(inst), save);
}

const char *instance_descln(LWInstance) {
    return kServerName;
}

const LWItemID *instance_use_items(LWInstance instance) {
    MotionInstance *inst = as_instance(instance);
    if (inst == nullptr || inst->target_item == nullptr) return nullptr;
    inst->used_items[0] = inst->target_item;
    inst->used_items[1] = nullptr;
    return inst->used_items;
}

void instance_change_id(LWInstance instance, const LWItemID *ids) {
    MotionInstance *inst = as_instance(instance);
    if (inst == nullptr || ids == nullptr) return;
    for (const LWItemID *pair = ids; pair[0] != nullptr; pair += 2) {
        if (pair[0] == inst->target_item) {
            inst->target_item = pair[1];
            return;
        }
    }
}

} // namespace tavencam
