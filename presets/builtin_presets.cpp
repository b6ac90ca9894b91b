// The eight built-in motion styles and their application over the defaults.
#include "presets/builtin_presets.h"

namespace tavencam {

namespace {

constexpr const char *kPresetNames[kBuiltinPresetCount + 1] = {
    "None",         "Handheld", "Walk",        "Run",   "Steadicam",
    "Shoulder Rig", "Gimbal",   "Documentary", "Action"};

#define TC_REAL(member, ...)                                                                       \
    {                                                                                              \
        &MotionInstance::member, nullptr, {                                                        \
            __VA_ARGS__                                                                            \
        }                                                                                          \
    }
#define TC_INT(member, ...)                                                                        \
    {                                                                                              \
        nullptr, &MotionInstance::member, {                                                        \
            __VA_ARGS__                                                                            \
        }                                                                                          \
    }

} // namespace

// Columns: Handheld, Walk, Run, Steadicam, Shoulder Rig, Gimbal, Documentary, Action.
const BuiltinPresetValue kBuiltinPresetValues[kBuiltinPresetRows] = {
    TC_REAL(shake_amount, 1, 0.8, 1.5, 0.3, 0.4, 0.05, 0.5, 2),
    TC_REAL(shake_freq, 4, 3.5, 5, 3, 3, 2, 3, 6),
    TC_REAL(wobble_amount, 0.6, 0.5, 0.8, 0.2, 0.3, 0.02, 0.35, 1),
    TC_REAL(wobble_freq, 0.3, 0.25, 0.4, 0.15, 0.2, 0.1, 0.2, 0.5),
    TC_REAL(micro_amount, 0.25, 0.2, 0.35, 0.1, 0.5, 0.6, 0.15, 0.4),
    TC_REAL(micro_freq, 12, 14, 15, 10, 18, 22, 10, 16),
    TC_REAL(gait_amount, 0, 1, 2, 0.3, 0.8, 0, 0, 2.5),
    TC_REAL(gait_freq, 1.8, 1.8, 2.8, 1.6, 1.8, 1.8, 1.8, 3),
    TC_REAL(footfall_impact, 0, 0.6, 1.2, 0.1, 0.7, 0, 0, 1.5),
    TC_REAL(speed_walk, 0.5, 0.3, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5),
    TC_REAL(speed_run, 2, 1.5, 3, 2, 2, 2, 2, 2),
    TC_INT(always_shake, 1, 0, 0, 0, 0, 0, 1, 1),
    TC_INT(always_wobble, 1, 0, 0, 1, 0, 0, 1, 0),
    TC_INT(always_micro, 1, 1, 1, 1, 1, 1, 1, 1),
    TC_INT(rig_type, 0, 0, 0, 3, 1, 2, 0, 0),
    TC_REAL(breathing_amount, 0.5, 0.6, 1, 0.2, 0.3, 0, 0.6, 1.2),
    TC_REAL(heartbeat_amount, 0.3, 0.3, 0.6, 0.3, 0.3, 0.3, 0.15, 0.8),
    TC_REAL(fatigue_rate, 0.5, 0.5, 0.8, 0.5, 0.5, 0.5, 0.5, 1),
    TC_REAL(banking_amount, 0.6, 0.5, 0.7, 0.1, 0.3, 0.02, 0.3, 0.9),
    TC_REAL(wind_amount, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.3, 0.4),
    TC_REAL(wind_gustiness, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.5, 0.6),
    TC_REAL(terrain_roughness, 0, 0, 0, 0, 0, 0, 0, 0.3),
    TC_REAL(phys_pos_weight, 0.5, 0.7, 1, 0.2, 0.6, 0.1, 0.3, 1.2),
    TC_REAL(phys_pos_spring, 0.5, 0.45, 0.35, 0.7, 0.5, 0.8, 0.6, 0.3),
    TC_REAL(phys_pos_damping, 0.4, 0.4, 0.35, 0.6, 0.5, 0.7, 0.5, 0.3),
    TC_REAL(phys_rot_weight, 0.3, 0.4, 0.6, 0.1, 0.15, 0.05, 0.2, 0.8),
    TC_REAL(phys_rot_spring, 0.6, 0.55, 0.4, 0.8, 0.7, 0.9, 0.65, 0.35),
    TC_REAL(phys_rot_damping, 0.5, 0.45, 0.4, 0.7, 0.6, 0.8, 0.55, 0.35),
};

#undef TC_REAL
#undef TC_INT

const char *builtin_preset_name(int index) {
    return index >= 0 && index <= kBuiltinPresetCount ? kPresetNames[index] : "";
}

void apply_builtin_preset(MotionInstance &inst, int index) {
    if (index < 1) return;

    // What ties the instance to the scene and its runtime state survive the reset.
    const MotionInstance kept = inst;
    set_instance_defaults(inst);
    inst.item_id = kept.item_id;
    inst.channel_group = kept.channel_group;
    inst.inst_update = kept.inst_update;
    for (int i = 0; i < kParamCount; ++i) inst.channels[i] = kept.channels[i];
    inst.target_item = kept.target_item;
    inst.target_index = kept.target_index;
    for (int i = 0; i < kTargetNameSize; ++i) inst.target_name[i] = kept.target_name[i];
    inst.used_items[0] = kept.used_items[0];
    inst.used_items[1] = kept.used_items[1];
    inst.phys_pos_curve.editor_window = kept.phys_pos_curve.editor_window;
    inst.phys_rot_curve.editor_window = kept.phys_rot_curve.editor_window;
    inst.state = kept.state;

    clear_spring_state(inst.state); // only the springs start again from rest

    if (index > kBuiltinPresetCount) return;
    const int column = index - 1;
    for (const BuiltinPresetValue &row : kBuiltinPresetValues) {
        if (row.real != nullptr)
            inst.*row.real = row.values[column];
        else
            inst.*row.integer = static_cast<int>(row.values[column]);
    }
}

} // namespace tavencam
