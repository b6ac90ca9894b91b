// The settings panel's constant tables: control list, data descriptions, hints and the
// control to member map. Written once here; the panel code, the toolkit and the tests read
// them.
#include "panel/panel_tables.h"

#include "panel/panel_buttons.h"
#include "panel/panel_values.h"

namespace tavencam {

namespace {
constexpr const char *kBool = "iBoolean";
constexpr const char *kEnv = "float-env";
constexpr const char *kPop = "iPopChoice";
constexpr const char *kButton = "vButton";
} // namespace

const LWXPanelControl kPanelControls[kPanelControlCount + 1] = {
    // Main
    {0x8050, "Enable", kBool},
    {0x8051, "Mix", kEnv},
    {0x8206, "Rig Type", kPop},
    {0x8207, "Target", kPop},
    {0x8500, "Preset", kPop},
    {0x8102, "Seed", "integer"},
    {0x8200, "Walk Speed", kEnv},
    {0x8201, "Run Speed", kEnv},
    {0x8800, "Motion Trail", kBool},
    // Motion
    {0x8060, "Hand Shake", kBool},
    {0x8202, "At Rest", kBool},
    {0x8100, "Shake Amount", kEnv},
    {0x8101, "Shake Speed", kEnv},
    {0x8061, "Body Sway", kBool},
    {0x8203, "At Rest", kBool},
    {0x8103, "Sway Amount", kEnv},
    {0x8104, "Sway Speed", kEnv},
    {0x8062, "Micro Jitter", kBool},
    {0x8205, "At Rest", kBool},
    {0x8105, "Jitter Amount", kEnv},
    {0x8106, "Jitter Speed", kEnv},
    {0x8063, "Walk Cycle", kBool},
    {0x8204, "At Rest", kBool},
    {0x8107, "Bounce Amount", kEnv},
    {0x8108, "Step Rate", kEnv},
    {0x8109, "Footfall Hit", kEnv},
    // Detail
    {0x8064, "Breathing", kBool},
    {0x8300, "Breath Depth", kEnv},
    {0x8301, "Breath Rate", kEnv},
    {0x8065, "Heartbeat", kBool},
    {0x8302, "Pulse Amount", kEnv},
    {0x8303, "Pulse Rate", kEnv},
    {0x8066, "Fatigue", kBool},
    {0x8304, "Fatigue Onset", kEnv},
    {0x8305, "Fatigue Max", kEnv},
    {0x8067, "Turn Tilt", kBool},
    {0x8306, "Tilt Amount", kEnv},
    {0x8068, "Wind", kBool},
    {0x8307, "Wind Force", kEnv},
    {0x8308, "Wind Gusts", kEnv},
    {0x8069, "Ground", kBool},
    {0x8309, "Roughness", kEnv},
    {0x806A, "Momentum Lean", kBool},
    {0x830A, "Lean Amount", kEnv},
    {0x806B, "Warm Up", kBool},
    {0x830B, "Settle Time", kEnv},
    // Spring
    {0x806C, "Pos Spring", kBool},
    {0x8700, "Pos Mass", kEnv},
    {0x8701, "Pos Stiffness", kEnv},
    {0x8702, "Pos Damping", kEnv},
    {0x8706, "Pos Curve", kBool},
    {0x8707, "Edit...", kButton},
    {0x806D, "Rot Spring", kBool},
    {0x8703, "Rot Inertia", kEnv},
    {0x8704, "Rot Stiffness", kEnv},
    {0x8705, "Rot Damping", kEnv},
    {0x8708, "Rot Curve", kBool},
    {0x8709, "Edit...", kButton},
    // Limits
    {0x8400, "X", kBool},
    {0x8401, "Y", kBool},
    {0x8402, "Z", kBool},
    {0x8403, "H", kBool},
    {0x8404, "P", kBool},
    {0x8405, "B", kBool},
    {0x840C, "Max Speed", "float"},
    {0x840D, "Max Turn", "float"},
    {0x840E, "Max Angle", "float"},
    {0x840F, "Key Guard", kEnv},
    // User
    {0x8501, "Preset", kPop},
    {0x8502, "Save", kButton},
    {0x8503, "Load", kButton},
    {0x8504, "Rename", kButton},
    {0x8505, "Delete", kButton},
    {0x8601, kPanelTitle, "vString"},
    {0x8600, "About...", kButton},
    {0, nullptr, nullptr},
};

namespace {
constexpr const char *kInt = "integer";
} // namespace

#define TC_DESC(id, type)                                                                          \
    { id, "", type }

const LWXPanelDataDesc kPanelDataDescs[kPanelDataDescCount + 1] = {
    TC_DESC(0x8050, kInt),    TC_DESC(0x8051, kEnv),     TC_DESC(0x8060, kInt),
    TC_DESC(0x8061, kInt),    TC_DESC(0x8062, kInt),     TC_DESC(0x8063, kInt),
    TC_DESC(0x8064, kInt),    TC_DESC(0x8065, kInt),     TC_DESC(0x8066, kInt),
    TC_DESC(0x8067, kInt),    TC_DESC(0x8068, kInt),     TC_DESC(0x8069, kInt),
    TC_DESC(0x806A, kInt),    TC_DESC(0x806B, kInt),     TC_DESC(0x806C, kInt),
    TC_DESC(0x806D, kInt),    TC_DESC(0x8206, kInt),     TC_DESC(0x8207, kInt),
    TC_DESC(0x8500, kInt),    TC_DESC(0x8100, kEnv),     TC_DESC(0x8101, kEnv),
    TC_DESC(0x8102, kInt),    TC_DESC(0x8103, kEnv),     TC_DESC(0x8104, kEnv),
    TC_DESC(0x8105, kEnv),    TC_DESC(0x8106, kEnv),     TC_DESC(0x8107, kEnv),
    TC_DESC(0x8108, kEnv),    TC_DESC(0x8109, kEnv),     TC_DESC(0x8200, kEnv),
    TC_DESC(0x8201, kEnv),    TC_DESC(0x8202, kInt),     TC_DESC(0x8203, kInt),
    TC_DESC(0x8204, kInt),    TC_DESC(0x8205, kInt),     TC_DESC(0x8300, kEnv),
    TC_DESC(0x8301, kEnv),    TC_DESC(0x8302, kEnv),     TC_DESC(0x8303, kEnv),
    TC_DESC(0x8304, kEnv),    TC_DESC(0x8305, kEnv),     TC_DESC(0x8306, kEnv),
    TC_DESC(0x8307, kEnv),    TC_DESC(0x8308, kEnv),     TC_DESC(0x8309, kEnv),
    TC_DESC(0x830A, kEnv),    TC_DESC(0x830B, kEnv),     TC_DESC(0x8700, kEnv),
    TC_DESC(0x8701, kEnv),    TC_DESC(0x8702, kEnv),     TC_DESC(0x8703, kEnv),
    TC_DESC(0x8704, kEnv),    TC_DESC(0x8705, kEnv),     TC_DESC(0x8706, kInt),
    TC_DESC(0x8708, kInt),    TC_DESC(0x8400, kInt),     TC_DESC(0x8401, kInt),
    TC_DESC(0x8402, kInt),    TC_DESC(0x8403, kInt),     TC_DESC(0x8404, kInt),
    TC_DESC(0x8405, kInt),    TC_DESC(0x840C, "float"),  TC_DESC(0x840D, "float"),
    TC_DESC(0x840E, "float"), TC_DESC(0x840F, kEnv),     TC_DESC(0x8501, kInt),
    TC_DESC(0x8800, kInt),    TC_DESC(0x8601, "string"), {0, nullptr, nullptr},
};

#undef TC_DESC

// Hint arguments that are functions or texts pass as the toolkit's untyped hint words.
#define TC_FN(fn) reinterpret_cast<LWXPanelHint>(fn)

const LWXPanelHint kPanelHints[] = {
    XpLABEL(0, kPanelTitle),

    XpPOPFUNCS(0x8500, TC_FN(builtin_preset_popup_count), TC_FN(builtin_preset_popup_name)),
    XpPOPFUNCS(0x8501, TC_FN(user_preset_popup_count), TC_FN(user_preset_popup_name)),
    XpPOPFUNCS(0x8206, TC_FN(rig_type_popup_count), TC_FN(rig_type_popup_name)),
    XpPOPFUNCS(0x8207, TC_FN(target_popup_count), TC_FN(target_popup_name)),

    XpLEFT_,
    XpH(0x8060),
    XpH(0x8202),
    XpH(0), // R1
    XpLEFT_,
    XpH(0x8061),
    XpH(0x8203),
    XpH(0), // R2
    XpLEFT_,
    XpH(0x8062),
    XpH(0x8205),
    XpH(0), // R3
    XpLEFT_,
    XpH(0x8063),
    XpH(0x8204),
    XpH(0), // R4
    XpLEFT_,
    XpH(0x8400),
    XpH(0x8401),
    XpH(0x8402),
    XpH(0), // R5
    XpLEFT_,
    XpH(0x8403),
    XpH(0x8404),
    XpH(0x8405),
    XpH(0), // R6
    XpLEFT_,
    XpH(0x8706),
    XpH(0x8707),
    XpH(0), // R7
    XpLEFT_,
    XpH(0x8708),
    XpH(0x8709),
    XpH(0), // R8
    XpLEFT_,
    XpH(0x8502),
    XpH(0x8503),
    XpH(0), // R9
    XpLEFT_,
    XpH(0x8504),
    XpH(0x8505),
    XpH(0), // R10
    XpLEFT_,
    XpH(0x8601),
    XpH(0x8600),
    XpH(0), // R11

    XpGROUP_(0x9000),
    XpH(0x8050),
    XpH(0x8051),
    XpH(0x8206),
    XpH(0x8207),
    XpH(0x8500),
    XpH(0x8102),
    XpH(0x8200),
    XpH(0x8201),
    XpH(0x8800),
    XpH(0),
    XpLABEL(0x9000, "Main"),
    XpGROUP_(0x9001),
    XpH(0x8060),
    XpH(0x8202),
    XpH(0x8100),
    XpH(0x8101),
    XpH(0x8061),
    XpH(0x8203),
    XpH(0x8103),
    XpH(0x8104),
    XpH(0x8062),
    XpH(0x8205),
    XpH(0x8105),
    XpH(0x8106),
    XpH(0x8063),
    XpH(0x8204),
    XpH(0x8107),
    XpH(0x8108),
    XpH(0x8109),
    XpH(0),
    XpLABEL(0x9001, "Motion"),
    XpGROUP_(0x9003),
    XpH(0x8064),
    XpH(0x8300),
    XpH(0x8301),
    XpH(0x8065),
    XpH(0x8302),
    XpH(0x8303),
    XpH(0x8066),
    XpH(0x8304),
    XpH(0x8305),
    XpH(0x8067),
    XpH(0x8306),
    XpH(0x8068),
    XpH(0x8307),
    XpH(0x8308),
    XpH(0x8069),
    XpH(0x8309),
    XpH(0x806A),
    XpH(0x830A),
    XpH(0x806B),
    XpH(0x830B),
    XpH(0),
    XpLABEL(0x9003, "Detail"),
    XpGROUP_(0x9004),
    XpH(0x806C),
    XpH(0x8700),
    XpH(0x8701),
    XpH(0x8702),
    XpH(0x8706),
    XpH(0x8707),
    XpH(0x806D),
    XpH(0x8703),
    XpH(0x8704),
    XpH(0x8705),
    XpH(0x8708),
    XpH(0x8709),
    XpH(0),
    XpLABEL(0x9004, "Spring"),
    XpGROUP_(0x9005),
    XpH(0x8400),
    XpH(0x8401),
    XpH(0x8402),
    XpH(0x8403),
    XpH(0x8404),
    XpH(0x8405),
    XpH(0x840C),
    XpH(0x840D),
    XpH(0x840E),
    XpH(0x840F),
    XpH(0),
    XpLABEL(0x9005, "Limits"),
    XpGROUP_(0x9006),
    XpH(0x8501),
    XpH(0x8502),
    XpH(0x8503),
    XpH(0x8504),
    XpH(0x8505),
    XpH(0x8601),
    XpH(0x8600),
    XpH(0),
    XpLABEL(0x9006, "User"),

    XpTABS_(0x9008),
    XpH(0x9000),
    XpH(0x9001),
    XpH(0x9003),
    XpH(0x9004),
    XpH(0x9005),
    XpH(0x9006),
    XpH(0),

    XpRANGE(0x8051, 0, 2, 2),
    XpRANGE(0x8100, 0, 10, 1),
    XpRANGE(0x8101, 0, 30, 1),
    XpRANGE(0x8102, 0, 9999, 0),
    XpRANGE(0x8103, 0, 10, 1),
    XpRANGE(0x8104, 0, 2, 2),
    XpRANGE(0x8105, 0, 5, 2),
    XpRANGE(0x8106, 1, 60, 1),
    XpRANGE(0x8107, 0, 10, 1),
    XpRANGE(0x8108, 0, 5, 1),
    XpRANGE(0x8109, 0, 3, 1),
    XpRANGE(0x8200, 0, 10, 1),
    XpRANGE(0x8201, 0, 50, 1),
    XpRANGE(0x8300, 0, 2, 2),
    XpRANGE(0x8301, 0, 1, 2),
    XpRANGE(0x8302, 0, 2, 2),
    XpRANGE(0x8303, 0, 3, 1),
    XpRANGE(0x8304, 0, 2, 2),
    XpRANGE(0x8305, 0, 1, 2),
    XpRANGE(0x8306, 0, 2, 2),
    XpRANGE(0x8307, 0, 2, 2),
    XpRANGE(0x8308, 0, 1, 2),
    XpRANGE(0x8309, 0, 1, 2),
    XpRANGE(0x830A, 0, 2, 2),
    XpRANGE(0x830B, 0, 5, 1),
    XpRANGE(0x8700, 0, 2, 2),
    XpRANGE(0x8701, 0, 1, 2),
    XpRANGE(0x8702, 0, 1, 2),
    XpRANGE(0x8703, 0, 2, 2),
    XpRANGE(0x8704, 0, 1, 2),
    XpRANGE(0x8705, 0, 1, 2),
    XpRANGE(0x840C, 0, 10, 1),
    XpRANGE(0x840D, 0, 180, 1),
    XpRANGE(0x840E, 0, 45, 1),
    XpRANGE(0x840F, 0, 30, 1),

    XpBUTNOTIFY(kCtlAbout, TC_FN(about_button_click)),
    XpBUTNOTIFY(kCtlSavePreset, TC_FN(save_preset_click)),
    XpBUTNOTIFY(kCtlLoadPreset, TC_FN(load_preset_click)),
    XpBUTNOTIFY(kCtlRenamePreset, TC_FN(rename_preset_click)),
    XpBUTNOTIFY(kCtlDeletePreset, TC_FN(delete_preset_click)),
    XpBUTNOTIFY(kCtlEditPosCurve, TC_FN(edit_pos_curve_click)),
    XpBUTNOTIFY(kCtlEditRotCurve, TC_FN(edit_rot_curve_click)),

    XpEND,
};

#undef TC_FN

#define TC_INT(id, member)                                                                         \
    { id, PanelValueKind::integer, &MotionInstance::member, nullptr, -1 }
#define TC_ENV(id, row)                                                                            \
    { id, PanelValueKind::animated, nullptr, nullptr, row }
#define TC_DBL(id, member)                                                                         \
    { id, PanelValueKind::plain_double, nullptr, &MotionInstance::member, -1 }

// Animated controls name their channel row; the row's field in kParamChannels is the member.
const PanelValue kPanelValues[kPanelValueCount] = {
    TC_INT(0x8050, global_enable),
    TC_ENV(0x8051, 36), // master_mix
    TC_INT(0x8206, rig_type),
    TC_INT(0x8207, target_index),
    TC_INT(0x8500, builtin_preset_index),
    TC_INT(0x8102, shake_seed),
    TC_ENV(0x8200, 9),  // speed_walk
    TC_ENV(0x8201, 10), // speed_run
    TC_INT(0x8800, trail_show),
    TC_INT(0x8060, shake_enable),
    TC_INT(0x8202, always_shake),
    TC_ENV(0x8100, 0), // shake_amount
    TC_ENV(0x8101, 1), // shake_freq
    TC_INT(0x8061, wobble_enable),
    TC_INT(0x8203, always_wobble),
    TC_ENV(0x8103, 2), // wobble_amount
    TC_ENV(0x8104, 3), // wobble_freq
    TC_INT(0x8062, micro_enable),
    TC_INT(0x8205, always_micro),
    TC_ENV(0x8105, 4), // micro_amount
    TC_ENV(0x8106, 5), // micro_freq
    TC_INT(0x8063, gait_enable),
    TC_INT(0x8204, always_gait),
    TC_ENV(0x8107, 6), // gait_amount
    TC_ENV(0x8108, 7), // gait_freq
    TC_ENV(0x8109, 8), // footfall_impact
    TC_INT(0x8064, breathing_enable),
    TC_ENV(0x8300, 11), // breathing_amount
    TC_ENV(0x8301, 12), // breathing_rate
    TC_INT(0x8065, heartbeat_enable),
    TC_ENV(0x8302, 13), // heartbeat_amount
    TC_ENV(0x8303, 14), // heartbeat_rate
    TC_INT(0x8066, fatigue_enable),
    TC_ENV(0x8304, 15), // fatigue_rate
    TC_ENV(0x8305, 16), // fatigue_max
    TC_INT(0x8067, banking_enable),
    TC_ENV(0x8306, 17), // banking_amount
    TC_INT(0x8068, wind_enable),
    TC_ENV(0x8307, 18), // wind_amount
    TC_ENV(0x8308, 19), // wind_gustiness
    TC_INT(0x8069, terrain_enable),
    TC_ENV(0x8309, 20), // terrain_roughness
    TC_INT(0x806A, anticipation_enable),
    TC_ENV(0x830A, 21), // anticipation_amount
    TC_INT(0x806B, startup_enable),
    TC_ENV(0x830B, 22), // startup_duration
    TC_INT(0x806C, phys_pos_enable),
    TC_ENV(0x8700, 30), // phys_pos_weight
    TC_ENV(0x8701, 31), // phys_pos_spring
    TC_ENV(0x8702, 32), // phys_pos_damping
    TC_INT(0x8706, phys_pos_curve_en),
    TC_INT(0x806D, phys_rot_enable),
    TC_ENV(0x8703, 33), // phys_rot_weight
    TC_ENV(0x8704, 34), // phys_rot_spring
    TC_ENV(0x8705, 35), // phys_rot_damping
    TC_INT(0x8708, phys_rot_curve_en),
    TC_INT(0x8400, enable_pos_x),
    TC_INT(0x8401, enable_pos_y),
    TC_INT(0x8402, enable_pos_z),
    TC_INT(0x8403, enable_rot_h),
    TC_INT(0x8404, enable_rot_p),
    TC_INT(0x8405, enable_rot_b),
    TC_DBL(0x840C, limit_speed),
    TC_DBL(0x840D, limit_ang_rate),
    TC_DBL(0x840E, limit_angle),
    TC_ENV(0x840F, 29), // key_guard_frames
    TC_INT(0x8501, user_preset_index),
    {kCtlAboutText, PanelValueKind::text, nullptr, nullptr, -1},
};

#undef TC_INT
#undef TC_ENV
#undef TC_DBL

const PanelValue *find_panel_value(unsigned long id) {
    for (const PanelValue &v : kPanelValues)
        if (v.id == id) return &v;
    return nullptr;
}

} // namespace tavencam
