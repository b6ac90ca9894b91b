// The eight built-in presets against the values of their table, written out here on
// their own as an independent check, and what applying one keeps. What choosing one
// does to the rest of an instance is the panel's (tests/panel/panel_commands_test.cpp).
#include "presets/builtin_presets.h"

#include <gtest/gtest.h>

#include <cstring>

namespace tavencam::testing {
namespace {

// Settings in this order; one row per preset (1 "Handheld" .. 8 "Action").
double MotionSettings::*const kReals[] = {
    &MotionSettings::shake_amount,     &MotionSettings::shake_freq,
    &MotionSettings::wobble_amount,    &MotionSettings::wobble_freq,
    &MotionSettings::micro_amount,     &MotionSettings::micro_freq,
    &MotionSettings::gait_amount,      &MotionSettings::gait_freq,
    &MotionSettings::footfall_impact,  &MotionSettings::speed_walk,
    &MotionSettings::speed_run,        &MotionSettings::breathing_amount,
    &MotionSettings::heartbeat_amount, &MotionSettings::fatigue_rate,
    &MotionSettings::banking_amount,   &MotionSettings::wind_amount,
    &MotionSettings::wind_gustiness,   &MotionSettings::terrain_roughness,
    &MotionSettings::phys_pos_weight,  &MotionSettings::phys_pos_spring,
    &MotionSettings::phys_pos_damping, &MotionSettings::phys_rot_weight,
    &MotionSettings::phys_rot_spring,  &MotionSettings::phys_rot_damping};
// The order here is the column order of Expected::ints, just as kReals sets the order of
// Expected::reals. Both are matched by index alone, so moving an entry here means moving the same
// column in all eight rows of kExpected.
int MotionSettings::*const kInts[] = {&MotionSettings::always_shake, &MotionSettings::always_wobble,
                                      &MotionSettings::always_micro, &MotionSettings::rig_type};

// One preset's expected outcome. The lengths 24 and 4 must equal the entry counts of kReals and
// kInts, because the test loops over those fixed numbers.
struct Expected {
    const char *name;
    double reals[24];
    int ints[4];
};
// Indexed from 0 while presets are numbered from 1, so preset 4 "Steadicam" sits at kExpected[3].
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

// Tells whether a settings row names a field that the table covers, by comparing its pointers to
// members with both lists. A row with neither a real nor an integer member matches nothing and
// gives false, and the caller's loop then skips it because it has no number to compare.
bool written_by_presets(const SettingRow &row) {
    for (auto r : kReals)
        if (row.real != nullptr && row.real == r) return true;
    for (auto i : kInts)
        if (row.integer != nullptr && row.integer == i) return true;
    return false;
}

// Fills an instance with values no preset uses, applies the preset and then checks in two passes:
// the 28 table fields against kExpected, and the remaining number settings against a separately
// built set of defaults. A field left alone by the apply keeps its filler and shows up in one of
// the two.
TEST(BuiltinPresets, EachPresetWritesItsRowOverTheDefaults) {
    MotionSettings defaults{};
    set_setting_defaults(defaults);
    for (int index = 1; index <= 8; ++index) {
        const Expected &e = kExpected[index - 1];
        MotionSettings inst{};
        // Everything a preset does not write goes back to its default.
        for (const SettingRow &row : kSettings) {
            // Neither 7 nor -3.0 occurs in the table, so a table field the preset failed to write
            // cannot pass by chance.
            if (row.integer != nullptr) inst.*row.integer = 7;
            if (row.real != nullptr) inst.*row.real = -3.0;
        }
        // Gives the curve a point count that differs from the default one, so the byte comparison
        // below proves that the apply reset the curve.
        inst.phys_pos_curve.count = 5;
        apply_builtin_preset(inst, index);

        EXPECT_STREQ(builtin_preset_name(index), e.name);
        // Exact equality is intended: the values are copied and not computed, so a literal such as
        // 0.35 must come back as the same double.
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(inst.*kReals[i], e.reals[i]) << e.name << " real " << i;
        for (int i = 0; i < 4; ++i) EXPECT_EQ(inst.*kInts[i], e.ints[i]) << e.name << " int " << i;
        for (const SettingRow &row : kSettings) {
            // Table fields were compared above and may differ from their defaults: "Run" has a
            // shake_amount of 1.5 where the default is 1.
            if (written_by_presets(row)) continue;
            if (row.integer != nullptr) {
                EXPECT_EQ(inst.*row.integer, defaults.*row.integer) << e.name << " " << row.name;
            } else if (row.real != nullptr) {
                EXPECT_EQ(inst.*row.real, defaults.*row.real) << e.name << " " << row.name;
            }
        }
        // The comparison covers the whole curve struct, including its editor_window pointer. It
        // can match here because this test sets no window on either side; the next test covers
        // curves that have one.
        EXPECT_EQ(
            std::memcmp(&inst.phys_pos_curve, &defaults.phys_pos_curve, sizeof(ResponseCurve)), 0);
    }
    // Index 0 has a name of its own, while an index outside 0 to 8 gives an empty string and not a
    // null pointer.
    EXPECT_STREQ(builtin_preset_name(0), "None");
    EXPECT_STREQ(builtin_preset_name(9), "");
    EXPECT_STREQ(builtin_preset_name(-1), "");
}

TEST(BuiltinPresets, CurvesKeepTheirEditorWindowsAndIndexZeroChangesNothing) {
    MotionSettings settings{};
    set_setting_defaults(settings);
    // The addresses of these two ints serve as recognisable non-null window values; the test
    // compares the pointers and never reads through them.
    int pos_window = 0, rot_window = 0;
    settings.phys_pos_curve.editor_window = &pos_window;
    settings.phys_rot_curve.editor_window = &rot_window;
    // The count and trail_show are moved off their defaults, 2 and 0, so that the checks after the
    // apply can see them restored while the window pointers stay.
    settings.phys_pos_curve.count = 3;
    settings.trail_show = 1;

    apply_builtin_preset(settings, 4);
    EXPECT_EQ(settings.phys_pos_curve.editor_window, &pos_window);
    EXPECT_EQ(settings.phys_rot_curve.editor_window, &rot_window);
    EXPECT_EQ(settings.phys_pos_curve.count, 2);
    EXPECT_EQ(settings.trail_show, 0);
    EXPECT_EQ(settings.rig_type, 3);

    // Index 0 changes nothing at all; above 8 only the defaults remain.
    settings.shake_amount = 9.0;
    // Taken after shake_amount was set to 9, so the comparison would catch an index of 0 or -1
    // that restored defaults as well as one that wrote preset values.
    const MotionSettings before = settings;
    apply_builtin_preset(settings, 0);
    apply_builtin_preset(settings, -1);
    EXPECT_EQ(std::memcmp(&settings, &before, sizeof settings), 0);
    // The settings still hold shake_amount 9 and the rig_type 3 left by preset 4. Index 9 takes
    // them to 1 and 0, which shows that it restores defaults without adding a preset row.
    apply_builtin_preset(settings, 9);
    EXPECT_EQ(settings.shake_amount, 1.0);
    EXPECT_EQ(settings.rig_type, 0);
    EXPECT_EQ(settings.phys_pos_curve.editor_window, &pos_window);
}

} // namespace
} // namespace tavencam::testing
