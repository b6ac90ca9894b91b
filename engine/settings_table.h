/// The settings table: one row per setting of a motion instance, the one place a setting
/// is written down.
///
/// `TAVENCAM_SETTINGS` lists the rows in the order of the settings record. Each row names
/// its member and states everything the other subsystems need to know about it:
///
///   FLAG  (member, default, unit, range, preset line, scene slot, panel control)
///   INT   (member, default, unit, range, preset line, scene slot, panel control)
///   REAL  (member, default, unit, range, preset line, scene slot, panel control)
///   ANIM  (member, channel, default, unit, range, preset line, scene slot, panel control)
///   CURVE (member, default end x, unit, preset line, scene slot)
///
/// - FLAG is an int holding 0 or 1, INT a 32-bit signed int, REAL a double, ANIM a double
///   the host can animate through the channel of that name, CURVE a response curve whose
///   default is the two-point curve ending at the given x.
/// - range: `(min, max, step)` as the panel's range hint carries them (whole numbers), or
///   `()` for a control without one.
/// - preset line: the position of the setting's line among the preset file's settings (a
///   curve writes a count line and one line per point there).
/// - scene slot: `('M', 2)` is value 2 of the scene block "TC3M"; `()` for none.
/// - panel control: `(identifier, label)`, `(identifier, label, PanelStyle::popup)` for a
///   popup choice, or `()` for a setting without a control.
///
/// The animatable rows, in table order, are the channel table and the members of
/// `ParamSample` (engine/settings.h); the member names are the preset file's keys.
/// engine/settings.h expands the list into the record, the sample and `kSettings`; every
/// other consumer reads `kSettings`.
#ifndef TAVENCAM_ENGINE_SETTINGS_TABLE_H
#define TAVENCAM_ENGINE_SETTINGS_TABLE_H

// clang-format off
#define TAVENCAM_SETTINGS(FLAG, INT, REAL, ANIM, CURVE)                                                                                 \
    FLAG(global_enable,       1,     "on/off; off keeps the keyed motion",     (),           0, ('G', 0),  (0x8050, "Enable"))          \
    FLAG(shake_enable,        1,     "on/off",                                 (),          53, ('F', 0),  (0x8060, "Hand Shake"))      \
    FLAG(wobble_enable,       1,     "on/off",                                 (),          54, ('F', 1),  (0x8061, "Body Sway"))       \
    FLAG(micro_enable,        1,     "on/off",                                 (),          55, ('F', 2),  (0x8062, "Micro Jitter"))    \
    FLAG(gait_enable,         1,     "on/off",                                 (),          56, ('F', 3),  (0x8063, "Walk Cycle"))      \
    FLAG(breathing_enable,    1,     "on/off",                                 (),          57, ('F', 4),  (0x8064, "Breathing"))       \
    FLAG(heartbeat_enable,    1,     "on/off",                                 (),          58, ('F', 5),  (0x8065, "Heartbeat"))       \
    FLAG(fatigue_enable,      1,     "on/off",                                 (),          59, ('F', 6),  (0x8066, "Fatigue"))         \
    FLAG(banking_enable,      1,     "on/off",                                 (),          60, ('F', 7),  (0x8067, "Turn Tilt"))       \
    FLAG(wind_enable,         1,     "on/off",                                 (),          61, ('F', 8),  (0x8068, "Wind"))            \
    FLAG(terrain_enable,      1,     "on/off",                                 (),          62, ('F', 9),  (0x8069, "Ground"))          \
    FLAG(anticipation_enable, 1,     "on/off",                                 (),          63, ('F', 10), (0x806A, "Momentum Lean"))   \
    FLAG(startup_enable,      1,     "on/off",                                 (),          64, ('F', 11), (0x806B, "Warm Up"))         \
    FLAG(phys_pos_enable,     1,     "on/off",                                 (),          65, ('F', 12), (0x806C, "Pos Spring"))      \
    FLAG(phys_rot_enable,     1,     "on/off",                                 (),          66, ('F', 13), (0x806D, "Rot Spring"))      \
    ANIM(shake_amount,        "ShakeAmount", 1.0,   "factor",                  (0, 10, 1),   2, ('M', 0),  (0x8100, "Shake Amount"))    \
    ANIM(shake_freq,          "ShakeFrequency", 4.0, "hertz",                  (0, 30, 1),   3, ('M', 1),  (0x8101, "Shake Speed"))     \
    INT(shake_seed,           0,     "seed of the noise layers",               (0, 9999, 0), 4, ('M', 2),  (0x8102, "Seed"))            \
    ANIM(wobble_amount,       "WobbleAmount", 0.5,  "degrees",                 (0, 10, 1),   5, ('M', 3),  (0x8103, "Sway Amount"))     \
    ANIM(wobble_freq,         "WobbleFrequency", 0.3, "hertz",                 (0, 2, 2),    6, ('M', 4),  (0x8104, "Sway Speed"))      \
    ANIM(micro_amount,        "MicroAmount", 0.2,   "factor",                  (0, 5, 2),    7, ('M', 5),  (0x8105, "Jitter Amount"))   \
    ANIM(micro_freq,          "MicroFrequency", 12.0, "noise cycles per second", (1, 60, 1), 8, ('M', 6),  (0x8106, "Jitter Speed"))    \
    ANIM(gait_amount,         "GaitAmount", 1.0,    "factor",                  (0, 10, 1),   9, ('M', 7),  (0x8107, "Bounce Amount"))   \
    ANIM(gait_freq,           "GaitFrequency", 1.8, "steps per second",        (0, 5, 1),   10, ('M', 8),  (0x8108, "Step Rate"))       \
    ANIM(footfall_impact,     "FootfallImpact", 0.5, "degrees of pitch at a footfall", (0, 3, 1), 11, ('M', 9), (0x8109, "Footfall Hit")) \
    ANIM(speed_walk,          "SpeedWalk", 0.5,     "scene units per second",  (0, 10, 1),  12, ('B', 0),  (0x8200, "Walk Speed"))      \
    ANIM(speed_run,           "SpeedRun", 2.0,      "scene units per second",  (0, 50, 1),  13, ('B', 1),  (0x8201, "Run Speed"))       \
    FLAG(always_shake,        0,     "on/off; runs also at rest",              (),          14, ('B', 2),  (0x8202, "At Rest"))         \
    FLAG(always_wobble,       0,     "on/off; runs also at rest",              (),          15, ('B', 3),  (0x8203, "At Rest"))         \
    FLAG(always_gait,         0,     "on/off; runs also at rest",              (),          16, ('B', 4),  (0x8204, "At Rest"))         \
    FLAG(always_micro,        1,     "on/off; runs also at rest",              (),          17, ('B', 5),  (0x8205, "At Rest"))         \
    INT(rig_type,             0,     "index into kRigTypeNames", (), 18, ('B', 6), (0x8206, "Rig Type", PanelStyle::popup)) \
    ANIM(breathing_amount,    "BreathingAmount", 0.5, "factor",                (0, 2, 2),   19, ('R', 0),  (0x8300, "Breath Depth"))    \
    ANIM(breathing_rate,      "BreathingRate", 0.25, "breaths per second",     (0, 1, 2),   20, ('R', 1),  (0x8301, "Breath Rate"))     \
    ANIM(heartbeat_amount,    "HeartbeatAmount", 0.3, "factor",                (0, 2, 2),   21, ('R', 2),  (0x8302, "Pulse Amount"))    \
    ANIM(heartbeat_rate,      "HeartbeatRate", 1.2, "beats per second",        (0, 3, 1),   22, ('R', 3),  (0x8303, "Pulse Rate"))      \
    ANIM(fatigue_rate,        "FatigueRate", 0.5,   "factor on the onset speed", (0, 2, 2), 23, ('R', 4),  (0x8304, "Fatigue Onset"))   \
    ANIM(fatigue_max,         "FatigueMax", 0.5,    "factor",                  (0, 1, 2),   24, ('R', 5),  (0x8305, "Fatigue Max"))     \
    ANIM(banking_amount,      "BankingAmount", 0.5, "factor",                  (0, 2, 2),   25, ('R', 6),  (0x8306, "Tilt Amount"))     \
    ANIM(wind_amount,         "WindAmount", 0.3,    "factor",                  (0, 2, 2),   26, ('R', 7),  (0x8307, "Wind Force"))      \
    ANIM(wind_gustiness,      "WindGustiness", 0.5, "fraction 0..1",           (0, 1, 2),   27, ('R', 8),  (0x8308, "Wind Gusts"))      \
    ANIM(terrain_roughness,   "TerrainRoughness", 0.0, "factor",               (0, 1, 2),   28, ('R', 9),  (0x8309, "Roughness"))       \
    ANIM(anticipation_amount, "AnticipationAmount", 0.3, "factor",             (0, 2, 2),   29, ('R', 10), (0x830A, "Lean Amount"))     \
    ANIM(startup_duration,    "StartupDuration", 1.0, "seconds",               (0, 5, 1),   30, ('R', 11), (0x830B, "Settle Time"))     \
    FLAG(enable_pos_x,        1,     "on/off",                                 (),          37, ('O', 0),  (0x8400, "X"))               \
    FLAG(enable_pos_y,        1,     "on/off",                                 (),          38, ('O', 1),  (0x8401, "Y"))               \
    FLAG(enable_pos_z,        1,     "on/off",                                 (),          39, ('O', 2),  (0x8402, "Z"))               \
    FLAG(enable_rot_h,        1,     "on/off",                                 (),          40, ('O', 3),  (0x8403, "H"))               \
    FLAG(enable_rot_p,        1,     "on/off",                                 (),          41, ('O', 4),  (0x8404, "P"))               \
    FLAG(enable_rot_b,        1,     "on/off",                                 (),          42, ('O', 5),  (0x8405, "B"))               \
    ANIM(infl_pos_x,          "InfluencePosX", 1.0, "factor",                  (),          43, ('O', 6),  ())                          \
    ANIM(infl_pos_y,          "InfluencePosY", 1.0, "factor",                  (),          44, ('O', 7),  ())                          \
    ANIM(infl_pos_z,          "InfluencePosZ", 1.0, "factor",                  (),          45, ('O', 8),  ())                          \
    ANIM(infl_rot_h,          "InfluenceRotH", 1.0, "factor",                  (),          46, ('O', 9),  ())                          \
    ANIM(infl_rot_p,          "InfluenceRotP", 1.0, "factor",                  (),          47, ('O', 10), ())                          \
    ANIM(infl_rot_b,          "InfluenceRotB", 1.0, "factor",                  (),          48, ('O', 11), ())                          \
    REAL(limit_speed,         0.0,   "scene units per second; 0 = off",        (0, 10, 1),  49, ('O', 12), (0x840C, "Max Speed"))       \
    REAL(limit_ang_rate,      0.0,   "degrees per second; 0 = off",            (0, 180, 1), 50, ('O', 13), (0x840D, "Max Turn"))        \
    REAL(limit_angle,         0.0,   "degrees; 0 = off",                       (0, 45, 1),  51, ('O', 14), (0x840E, "Max Angle"))       \
    ANIM(key_guard_frames,    "KeyGuardFrames", 5.0, "frames",                 (0, 30, 1),  52, ('O', 15), (0x840F, "Key Guard"))       \
    ANIM(phys_pos_weight,     "PhysPosWeight", 0.5, "factor (mass)",           (0, 2, 2),   31, ('Y', 0),  (0x8700, "Pos Mass"))        \
    ANIM(phys_pos_spring,     "PhysPosSpring", 0.5, "stiffness 0..1",          (0, 1, 2),   32, ('Y', 1),  (0x8701, "Pos Stiffness"))   \
    ANIM(phys_pos_damping,    "PhysPosDamping", 0.4, "damping 0..1",           (0, 1, 2),   33, ('Y', 2),  (0x8702, "Pos Damping"))     \
    ANIM(phys_rot_weight,     "PhysRotWeight", 0.3, "factor (inertia)",        (0, 2, 2),   34, ('Y', 3),  (0x8703, "Rot Inertia"))     \
    ANIM(phys_rot_spring,     "PhysRotSpring", 0.6, "stiffness 0..1",          (0, 1, 2),   35, ('Y', 4),  (0x8704, "Rot Stiffness"))   \
    ANIM(phys_rot_damping,    "PhysRotDamping", 0.5, "damping 0..1",           (0, 1, 2),   36, ('Y', 5),  (0x8705, "Rot Damping"))     \
    ANIM(master_mix,          "MasterMix", 1.0,     "factor on all offsets",   (0, 2, 2),    1, ('G', 1),  (0x8051, "Mix"))             \
    CURVE(phys_pos_curve,     5.0,   "x in scene units per second",                         70, ('V', 1))                               \
    CURVE(phys_rot_curve,     90.0,  "x in degrees per second",                             71, ('V', 3))                               \
    FLAG(phys_pos_curve_en,   0,     "on/off",                                 (),          68, ('V', 0),  (0x8706, "Pos Curve"))       \
    FLAG(phys_rot_curve_en,   0,     "on/off",                                 (),          69, ('V', 2),  (0x8708, "Rot Curve"))       \
    FLAG(trail_show,          0,     "on/off",                                 (),          67, ('F', 14), (0x8800, "Motion Trail"))
// clang-format on

#endif
