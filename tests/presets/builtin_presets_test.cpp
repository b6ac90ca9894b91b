// The eight built-in presets against the values of their table, written out here on
// their own as an independent check, and what applying one keeps.
#include "module_fixture.h"
#include "presets/builtin_presets.h"
#include "presets/preset_file.h"

#include <cstring>

namespace tavencam::testing {
namespace {

// Settings in this order; one row per preset (1 "Handheld" .. 8 "Action").
double MotionInstance::*const kReals[] = {
    &MotionInstance::shake_amount,     &MotionInstance::shake_freq,
    &MotionInstance::wobble_amount,    &MotionInstance::wobble_freq,
    &MotionInstance::micro_amount,     &MotionInstance::micro_freq,
    &MotionInstance::gait_amount,      &MotionInstance::gait_freq,
    &MotionInstance::footfall_impact,  &MotionInstance::speed_walk,
    &MotionInstance::speed_run,        &MotionInstance::breathing_amount,
    &MotionInstance::heartbeat_amount, &MotionInstance::fatigue_rate,
    &MotionInstance::banking_amount,   &MotionInstance::wind_amount,
    &MotionInstance::wind_gustiness,   &MotionInstance::terrain_roughness,
    &MotionInstance::phys_pos_weight,  &MotionInstance::phys_pos_spring,
    &MotionInstance::phys_pos_damping, &MotionInstance::phys_rot_weight,
    &MotionInstance::phys_rot_spring,  &MotionInstance::phys_rot_damping};
int MotionInstance::*const kInts[] = {&MotionInstance::always_shake, &MotionInstance::always_wobble,
                                      &MotionInstance::always_micro, &MotionInstance::rig_type};

struct Expected {
    const char *name;
    double reals[24];
    int ints[4];
};
const Expected kExpected[8] = {
    {"Handheld",
     {1,   4,   0.6, 0.3, 0.25, 12, 0,   1.8, 0,   0.5, 2,   0.5,
      0.3, 0.5, 0.6, 0.3, 0.5,  0,  0.5, 0.5, 0.4, 0.3, 0.6, 0.5},
     {1, 1, 1, 0}},
    {"Walk",
     {0.8, 3.5, 0.5, 0.25, 0.2, 14, 1,   1.8,  0.6, 0.3, 1.5,  0.6,
      0.3, 0.5, 0.5, 0.3,  0.5, 0,  0.7, 0.45, 0.4, 0.4, 0.55, 0.45},
     {0, 0, 1, 0}},
    {"Run",
     {1.5, 5,   0.8, 0.4, 0.35, 15, 2, 2.8,  1.2,  0.5, 3,   1,
      0.6, 0.8, 0.7, 0.3, 0.5,  0,  1, 0.35, 0.35, 0.6, 0.4, 0.4},
     {0, 0, 1, 0}},
    {"Steadicam",
     {0.3, 3,   0.2, 0.15, 0.1, 10, 0.3, 1.6, 0.1, 0.5, 2,   0.2,
      0.3, 0.5, 0.1, 0.3,  0.5, 0,  0.2, 0.7, 0.6, 0.1, 0.8, 0.7},
     {0, 1, 1, 3}},
    {"Shoulder Rig",
     {0.4, 3,   0.3, 0.2, 0.5, 18, 0.8, 1.8, 0.7, 0.5,  2,   0.3,
      0.3, 0.5, 0.3, 0.3, 0.5, 0,  0.6, 0.5, 0.5, 0.15, 0.7, 0.6},
     {0, 0, 1, 1}},
    {"Gimbal",
     {0.05, 2,   0.02, 0.1, 0.6, 22, 0,   1.8, 0,   0.5,  2,   0,
      0.3,  0.5, 0.02, 0.3, 0.5, 0,  0.1, 0.8, 0.7, 0.05, 0.9, 0.8},
     {0, 0, 1, 2}},
    {"Documentary",
     {0.5,  3,   0.35, 0.2, 0.15, 10, 0,   1.8, 0,   0.5, 2,    0.6,
      0.15, 0.5, 0.3,  0.3, 0.5,  0,  0.3, 0.6, 0.5, 0.2, 0.65, 0.55},
     {1, 1, 1, 0}},
    {"Action",
     {2,   6, 1,   0.5, 0.4, 16,  2.5, 3,   1.5, 0.5, 2,    1.2,
      0.8, 1, 0.9, 0.4, 0.6, 0.3, 1.2, 0.3, 0.3, 0.8, 0.35, 0.35},
     {1, 0, 1, 0}},
};

bool written_by_presets(const SettingRow &row) {
    const double MotionInstance::*real = row.real;
    const int MotionInstance::*integer = row.integer;
    for (auto r : kReals)
        if (real != nullptr && real == r) return true;
    for (auto i : kInts)
        if (integer != nullptr && integer == i) return true;
    return false;
}

class BuiltinPresets : public ModuleFixture {};

TEST_F(BuiltinPresets, EachPresetWritesItsRowOverTheDefaults) {
    MotionInstance defaults{};
    set_instance_defaults(defaults);
    for (int index = 1; index <= 8; ++index) {
        const Expected &e = kExpected[index - 1];
        MotionInstance &inst = make_instance();
        // Everything a preset does not write goes back to its default.
        for (const SettingRow &row : kSettings) {
            if (row.integer != nullptr) inst.*row.integer = 7;
            if (row.real != nullptr) inst.*row.real = -3.0;
        }
        inst.phys_pos_curve.count = 5;
        inst.builtin_preset_index = index;
        inst.user_preset_index = 3;
        apply_builtin_preset(inst, index);

        EXPECT_STREQ(builtin_preset_name(index), e.name);
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(inst.*kReals[i], e.reals[i]) << e.name << " real " << i;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(inst.*kInts[i], e.ints[i]) << e.name << " int " << i;
        for (const SettingRow &row : kSettings) {
            if (written_by_presets(row)) continue;
            if (row.integer != nullptr) {
                EXPECT_EQ(inst.*row.integer, defaults.*row.integer) << e.name << " " << row.name;
            } else if (row.real != nullptr) {
                EXPECT_EQ(inst.*row.real, defaults.*row.real) << e.name << " " << row.name;
            }
        }
        EXPECT_EQ(
            std::memcmp(&inst.phys_pos_curve, &defaults.phys_pos_curve, sizeof(ResponseCurve)), 0);
        EXPECT_EQ(inst.builtin_preset_index, 0);
        EXPECT_EQ(inst.user_preset_index, 0);
    }
    EXPECT_STREQ(builtin_preset_name(0), "None");
    EXPECT_STREQ(builtin_preset_name(9), "");
    EXPECT_STREQ(builtin_preset_name(-1), "");
}

TEST_F(BuiltinPresets, KeepsTheSceneTiesAndRuntimeStateButStopsTheSprings) {
    MotionInstance &inst = make_instance();
    ensure_param_channels(inst);
    host::Item &target = host.scene().add_item(LWI_OBJECT, "Crate");
    inst.target_item = target.id;
    inst.target_index = 1;
    std::strcpy(inst.target_name, "Crate");
    inst.used_items[0] = target.id;
    int window = 0;
    inst.phys_pos_curve.editor_window = &window;
    inst.phys_pos_curve.count = 3;
    inst.state.breath_phase = 0.25;
    inst.state.trail_count = 9;
    inst.state.spring_pos[1] = 0.5;
    inst.state.spring_rot_vel[2] = 0.5;
    inst.trail_show = 1;
    const MotionInstance before = inst;

    apply_builtin_preset(inst, 4);
    EXPECT_EQ(inst.item_id, before.item_id);
    EXPECT_EQ(inst.channel_group, before.channel_group);
    EXPECT_EQ(std::memcmp(inst.channels, before.channels, sizeof inst.channels), 0);
    EXPECT_EQ(inst.target_item, target.id);
    EXPECT_EQ(inst.target_index, 1);
    EXPECT_STREQ(inst.target_name, "Crate");
    EXPECT_EQ(inst.used_items[0], target.id);
    EXPECT_EQ(inst.phys_pos_curve.editor_window, &window);
    EXPECT_EQ(inst.phys_pos_curve.count, 2);
    EXPECT_EQ(inst.state.breath_phase, 0.25);
    EXPECT_EQ(inst.state.trail_count, 9);
    EXPECT_EQ(inst.state.spring_pos[1], 0.0);
    EXPECT_EQ(inst.state.spring_rot_vel[2], 0.0);
    EXPECT_EQ(inst.trail_show, 0);
    EXPECT_EQ(inst.rig_type, 3);

    // Index 0 changes nothing at all; above 8 only the defaults remain.
    inst.state.spring_pos[0] = 1.0;
    inst.shake_amount = 9.0;
    apply_builtin_preset(inst, 0);
    EXPECT_EQ(inst.state.spring_pos[0], 1.0);
    EXPECT_EQ(inst.shake_amount, 9.0);
    apply_builtin_preset(inst, 9);
    EXPECT_EQ(inst.shake_amount, 1.0);
    EXPECT_EQ(inst.rig_type, 0);
    EXPECT_EQ(inst.state.spring_pos[0], 0.0);
    inst.phys_pos_curve.editor_window = nullptr; // not a real window: nothing to close
}

} // namespace
} // namespace tavencam::testing
