// The settings panel's constant tables. The layout below places each control on its tab
// and row; what a setting's control is called, shows and offers comes from the settings
// table. The control list, the data descriptions, the hints and the control to member
// map are all derived from these two.
//
// Index
//   Layout                  tabs, each control's tab and row in panel order, the check
//                           that every setting is laid out once
//   Control list            the control list and the data descriptions the panel is
//                           created with
//   Control to member map   where each valued control's value lives (an integer, a plain
//                           number or an animated channel), found by control identifier
//   Hints                   the popups' list functions, the buttons' click functions and
//                           the hint array, counted and written by the same function
#include "panel/panel_tables.h"

#include "panel/panel_buttons.h"
#include "panel/panel_values.h"

#include <array>
#include <cstdint>
#include <iterator>

namespace tavencam {

namespace {

using S = MotionSettings;

constexpr const char *kBool = "iBoolean";
constexpr const char *kEnv = "float-env";
constexpr const char *kFloat = "float";
constexpr const char *kPop = "iPopChoice";
constexpr const char *kButton = "vButton";
constexpr const char *kInt = "integer";

// --- layout ----------------------------------------------------------------------------

enum Tab { kMain, kMotion, kDetail, kSpring, kLimits, kUser };

/// The control of a setting: class and data type follow from its kind and channel.
constexpr PanelItem show(const SettingRow &s, Tab tab, int row) {
    const char *cls = kInt;
    const char *type = kInt;
    if (s.kind == SettingKind::flag) {
        cls = kBool;
    } else if (s.kind == SettingKind::integer) {
        cls = s.control.style == PanelStyle::popup ? kPop : kInt;
    } else if (s.channel != nullptr) {
        cls = type = kEnv;
    } else {
        cls = type = kFloat;
    }
    return {s.index, s.control.id, s.control.label, cls, type, nullptr, tab, row};
}
constexpr PanelItem show(int S::*member, Tab tab, int row = 0) {
    return show(setting_row(member), tab, row);
}
constexpr PanelItem show(double S::*member, Tab tab, int row = 0) {
    return show(setting_row(member), tab, row);
}
/// A popup that chooses an instance member other than a setting.
constexpr PanelItem popup(unsigned long id, const char *label, int MotionInstance::*member,
                          Tab tab) {
    return {-1, id, label, kPop, kInt, member, tab, 0};
}
constexpr PanelItem button(unsigned long id, const char *label, Tab tab, int row) {
    return {-1, id, label, kButton, nullptr, nullptr, tab, row};
}
constexpr PanelItem text(unsigned long id, const char *label, Tab tab, int row) {
    return {-1, id, label, "vString", "string", nullptr, tab, row};
}

constexpr PanelTab kTabs[] = {
    {0x9000, "Main"},   {0x9001, "Motion"}, {0x9003, "Detail"},
    {0x9004, "Spring"}, {0x9005, "Limits"}, {0x9006, "User"},
};
constexpr int kTabCount = static_cast<int>(std::size(kTabs));

// Controls with the same row number stand side by side on one line.
constexpr PanelItem kLayout[] = {
    show(&S::global_enable, kMain),
    show(&S::master_mix, kMain),
    show(&S::rig_type, kMain),
    popup(kCtlTarget, "Target", &MotionInstance::target_index, kMain),
    popup(kCtlBuiltinPreset, "Preset", &MotionInstance::builtin_preset_index, kMain),
    show(&S::shake_seed, kMain),
    show(&S::speed_walk, kMain),
    show(&S::speed_run, kMain),
    show(&S::trail_show, kMain),

    show(&S::shake_enable, kMotion, 1),
    show(&S::always_shake, kMotion, 1),
    show(&S::shake_amount, kMotion),
    show(&S::shake_freq, kMotion),
    show(&S::wobble_enable, kMotion, 2),
    show(&S::always_wobble, kMotion, 2),
    show(&S::wobble_amount, kMotion),
    show(&S::wobble_freq, kMotion),
    show(&S::micro_enable, kMotion, 3),
    show(&S::always_micro, kMotion, 3),
    show(&S::micro_amount, kMotion),
    show(&S::micro_freq, kMotion),
    show(&S::gait_enable, kMotion, 4),
    show(&S::always_gait, kMotion, 4),
    show(&S::gait_amount, kMotion),
    show(&S::gait_freq, kMotion),
    show(&S::footfall_impact, kMotion),

    show(&S::breathing_enable, kDetail),
    show(&S::breathing_amount, kDetail),
    show(&S::breathing_rate, kDetail),
    show(&S::heartbeat_enable, kDetail),
    show(&S::heartbeat_amount, kDetail),
    show(&S::heartbeat_rate, kDetail),
    show(&S::fatigue_enable, kDetail),
    show(&S::fatigue_rate, kDetail),
    show(&S::fatigue_max, kDetail),
    show(&S::banking_enable, kDetail),
    show(&S::banking_amount, kDetail),
    show(&S::wind_enable, kDetail),
    show(&S::wind_amount, kDetail),
    show(&S::wind_gustiness, kDetail),
    show(&S::terrain_enable, kDetail),
    show(&S::terrain_roughness, kDetail),
    show(&S::anticipation_enable, kDetail),
    show(&S::anticipation_amount, kDetail),
    show(&S::startup_enable, kDetail),
    show(&S::startup_duration, kDetail),

    show(&S::phys_pos_enable, kSpring),
    show(&S::phys_pos_weight, kSpring),
    show(&S::phys_pos_spring, kSpring),
    show(&S::phys_pos_damping, kSpring),
    show(&S::phys_pos_curve_en, kSpring, 7),
    button(kCtlEditPosCurve, "Edit...", kSpring, 7),
    show(&S::phys_rot_enable, kSpring),
    show(&S::phys_rot_weight, kSpring),
    show(&S::phys_rot_spring, kSpring),
    show(&S::phys_rot_damping, kSpring),
    show(&S::phys_rot_curve_en, kSpring, 8),
    button(kCtlEditRotCurve, "Edit...", kSpring, 8),

    show(&S::enable_pos_x, kLimits, 5),
    show(&S::enable_pos_y, kLimits, 5),
    show(&S::enable_pos_z, kLimits, 5),
    show(&S::enable_rot_h, kLimits, 6),
    show(&S::enable_rot_p, kLimits, 6),
    show(&S::enable_rot_b, kLimits, 6),
    show(&S::limit_speed, kLimits),
    show(&S::limit_ang_rate, kLimits),
    show(&S::limit_angle, kLimits),
    show(&S::key_guard_frames, kLimits),

    popup(kCtlUserPreset, "Preset", &MotionInstance::user_preset_index, kUser),
    button(kCtlSavePreset, "Save", kUser, 9),
    button(kCtlLoadPreset, "Load", kUser, 9),
    button(kCtlRenamePreset, "Rename", kUser, 10),
    button(kCtlDeletePreset, "Delete", kUser, 10),
    text(kCtlAboutText, kPanelTitle, kUser, 11),
    button(kCtlAbout, "About...", kUser, 11),
};
constexpr int kControlCount = static_cast<int>(std::size(kLayout));

/// Every control but a button has a value, which the toolkit is told the type of.
constexpr int kValuedCount = [] {
    int n = 0;
    for (const PanelItem &item : kLayout) n += item.datatype != nullptr ? 1 : 0;
    return n;
}();

} // namespace

constexpr std::span<const PanelTab> kPanelTabs{kTabs};
constexpr std::span<const PanelItem> kPanelLayout{kLayout};

namespace {

constexpr unsigned long id_of(int S::*member) {
    return setting_row(member).control.id;
}

constexpr bool layout_is_whole() {
    // Every control of the layout is one (none is left empty, none has another's
    // identifier), and every setting with a control is laid out once.
    for (const PanelItem &item : kLayout) {
        if (item.id == 0 || item.label == nullptr || item.ctrl_class == nullptr) return false;
        int same = 0;
        for (const PanelItem &other : kLayout) same += other.id == item.id;
        if (same != 1) return false;
    }
    for (const SettingRow &s : kSettings) {
        if (s.control.id == 0) continue;
        int laid = 0;
        for (const PanelItem &item : kLayout) laid += item.setting == s.index;
        if (laid != 1) return false;
    }
    return true;
}
static_assert(layout_is_whole(), "each control is laid out once, each setting's control too");

// --- control list ----------------------------------------------------------------------

constexpr std::array<LWXPanelControl, kControlCount + 1> control_list() {
    std::array<LWXPanelControl, kControlCount + 1> list{};
    for (int i = 0; i < kControlCount; ++i) {
        const PanelItem &item = kLayout[i];
        list[i] = {item.id, item.label, item.ctrl_class};
    }
    list[kControlCount] = {0, nullptr, nullptr};
    return list;
}

constexpr std::array<LWXPanelDataDesc, kValuedCount + 1> data_descs() {
    std::array<LWXPanelDataDesc, kValuedCount + 1> list{};
    int n = 0;
    for (const PanelItem &item : kLayout)
        if (item.datatype != nullptr) list[n++] = {item.id, "", item.datatype};
    list[kValuedCount] = {0, nullptr, nullptr};
    return list;
}

constexpr std::array<LWXPanelControl, kControlCount + 1> kControlList = control_list();
constexpr std::array<LWXPanelDataDesc, kValuedCount + 1> kDataDescList = data_descs();

} // namespace

constexpr std::span<const LWXPanelControl> kPanelControls{kControlList};
constexpr std::span<const LWXPanelDataDesc> kPanelDataDescs{kDataDescList};

// --- control to member map -------------------------------------------------------------

namespace {

constexpr PanelValue value_of(const PanelItem &item) {
    if (item.setting < 0) {
        if (item.member != nullptr)
            return {item.id, PanelValueKind::integer, item.member, nullptr, -1};
        return {item.id, PanelValueKind::text, nullptr, nullptr, -1};
    }
    const SettingRow &s = kSettings[item.setting];
    if (s.integer != nullptr) return {item.id, PanelValueKind::integer, s.integer, nullptr, -1};
    if (s.channel != nullptr)
        return {item.id, PanelValueKind::animated, nullptr, s.real, s.channel_row};
    return {item.id, PanelValueKind::plain_double, nullptr, s.real, -1};
}

constexpr std::array<PanelValue, kValuedCount> value_rows() {
    std::array<PanelValue, kValuedCount> rows{};
    int n = 0;
    for (const PanelItem &item : kLayout)
        if (item.datatype != nullptr) rows[n++] = value_of(item);
    return rows;
}

constexpr std::array<PanelValue, kValuedCount> kValueRows = value_rows();

} // namespace

// In the panel's order.
constexpr std::span<const PanelValue> kPanelValues{kValueRows};

const PanelValue *find_panel_value(unsigned long id) {
    for (const PanelValue &v : kPanelValues)
        if (v.id == id) return &v;
    return nullptr;
}

// --- hints -----------------------------------------------------------------------------

namespace {

/// The popups' list functions, in the order the hints name them.
struct PopupHint {
    unsigned long id;          ///< the popup control
    LWXPanelPopCntFunc *count; ///< its entry count
    LWXPanelPopNameFunc *name; ///< its entry names
};
constexpr PopupHint kPopupHints[] = {
    {kCtlBuiltinPreset, builtin_preset_popup_count, builtin_preset_popup_name},
    {kCtlUserPreset, user_preset_popup_count, user_preset_popup_name},
    {id_of(&S::rig_type), rig_type_popup_count, rig_type_popup_name},
    {kCtlTarget, target_popup_count, target_popup_name},
};

/// The buttons' click functions, in the order the hints name them.
struct ButtonHint {
    unsigned long id;            ///< the button
    LWXPanelBtnClickFunc *click; ///< what a click does
};
constexpr ButtonHint kButtonHints[] = {
    {kCtlAbout, about_button_click},          {kCtlSavePreset, save_preset_click},
    {kCtlLoadPreset, load_preset_click},      {kCtlRenamePreset, rename_preset_click},
    {kCtlDeletePreset, delete_preset_click},  {kCtlEditPosCurve, edit_pos_curve_click},
    {kCtlEditRotCurve, edit_rot_curve_click},
};

constexpr int last_row() {
    int last = 0;
    for (const PanelItem &item : kLayout) last = item.row > last ? item.row : last;
    return last;
}

/// Writes the hint array word by word into `out`, which either counts the words (while
/// compiling) or stores them.
template <class Out>
constexpr void emit_hints(Out &out) {
    auto label = [&out](unsigned long id, const char *label_text) {
        out.word(XPTAG_LABEL);
        out.word(id);
        out.pointer(label_text);
        out.word(0);
    };
    label(0, kPanelTitle);
    for (const PopupHint &p : kPopupHints) {
        out.word(XPTAG_POPFUNCS);
        out.word(p.id);
        out.pointer(p.count);
        out.pointer(p.name);
    }
    for (int row = 1; row <= last_row(); ++row) {
        out.word(XPTAG_LEFT);
        for (const PanelItem &item : kLayout)
            if (item.row == row) out.word(item.id);
        out.word(0);
    }
    for (int tab = 0; tab < kTabCount; ++tab) {
        out.word(XPTAG_GROUP);
        out.word(kTabs[tab].group);
        for (const PanelItem &item : kLayout)
            if (item.tab == tab) out.word(item.id);
        out.word(0);
        label(kTabs[tab].group, kTabs[tab].label);
    }
    out.word(XPTAG_TABS);
    out.word(kPanelTabSet);
    for (const PanelTab &tab : kTabs) out.word(tab.group);
    out.word(0);
    // The ranges in the order of the data descriptions: the panel's.
    for (const PanelItem &item : kLayout) {
        if (item.datatype == nullptr || item.setting < 0) continue;
        if (!kSettings[item.setting].range.shown) continue;
        const PanelRange &range = kSettings[item.setting].range;
        out.word(XPTAG_RANGE);
        out.word(item.id);
        out.word(range.min);
        out.word(range.max);
        out.word(range.step);
    }
    for (const ButtonHint &b : kButtonHints) {
        out.word(XPTAG_BUTNOTIFY);
        out.word(b.id);
        out.pointer(b.click);
    }
    out.word(XPTAG_END);
}

struct HintCounter {
    int words = 0;
    constexpr void word(std::intptr_t) { ++words; }
    template <class T>
    constexpr void pointer(T *) {
        ++words;
    }
};

constexpr int kHintWords = [] {
    HintCounter c;
    emit_hints(c);
    return c.words;
}();

struct HintWriter {
    LWXPanelHint *next;
    void word(std::intptr_t v) { *next++ = XpH(v); }
    // Texts and functions pass as the toolkit's untyped hint words; it only reads them.
    void pointer(const char *p) { *next++ = const_cast<char *>(p); }
    template <class F>
    void pointer(F *fn) {
        *next++ = reinterpret_cast<LWXPanelHint>(fn);
    }
};

const std::array<LWXPanelHint, kHintWords> kHints = [] {
    std::array<LWXPanelHint, kHintWords> hints{};
    HintWriter w{hints.data()};
    emit_hints(w);
    return hints;
}();

} // namespace

const LWXPanelHint *panel_hints() {
    return kHints.data();
}

} // namespace tavencam
