// The panel's click functions.
#include "panel/panel_buttons.h"

#include "curve_editor/curve_editor.h"
#include "panel/panel_tables.h"
#include "plugin/globals.h"
#include "plugin/instance.h"
#include "plugin/platform.h"
#include "presets/preset_dialogs.h"

#include <array>

namespace tavencam {

namespace {

constexpr const char *kAboutTitle = "About Tavencam";
/// The About box's text, written word by word into `out`, which either counts the
/// characters (while compiling) or stores them: the panel's title, what the module does,
/// and the rig types the rig popup offers.
template <class Out>
constexpr void write_about_text(Out &out) {
    out.text(kPanelTitle);
    out.text("\n"
             "\n"
             "Hand-held camera motion for any scene item: shake, sway, jitter, walk cycle,\n"
             "breathing, heartbeat, fatigue, turn tilt, wind, ground and warm-up layers,\n"
             "followed through by position and rotation springs.\n"
             "\n"
             "Rig profiles: ");
    for (int i = 0; i < kRigTypeCount; ++i) {
        if (i > 0) out.text(", ");
        out.text(kRigTypeNames[i]);
    }
    out.text(".");
}

struct TextCounter {
    int length = 0;
    constexpr void text(const char *t) {
        while (*t++ != '\0') ++length;
    }
};

constexpr int kAboutLength = [] {
    TextCounter c;
    write_about_text(c);
    return c.length;
}();

struct TextWriter {
    std::array<char, kAboutLength + 1> chars{};
    int next = 0;
    constexpr void text(const char *t) {
        while (*t != '\0') chars[next++] = *t++;
    }
};

constexpr std::array<char, kAboutLength + 1> kAboutText = [] {
    TextWriter w;
    write_about_text(w);
    return w.chars;
}();

// The instance the panel was built for, or null.
MotionInstance *panel_instance(LWXPanelID panel) {
    LWXPanelFuncs *xp = host_globals.xpanel;
    if (xp == nullptr || panel == nullptr) return nullptr;
    return static_cast<MotionInstance *>(xp->getData(panel, 0));
}

/// Runs a user preset button's logic on the panel's instance and refreshes the panel when
/// it asks; without the toolkit or an instance the logic is handed null and does nothing.
void preset_button(LWXPanelID panel, bool (*clicked)(MotionInstance *)) {
    if (clicked(panel_instance(panel))) host_globals.xpanel->viewRefresh(panel);
}

void edit_curve(LWXPanelID panel, ResponseCurve MotionInstance::*curve, const char *title) {
    MotionInstance *inst = panel_instance(panel);
    if (inst != nullptr) open_curve_editor(inst, &(inst->*curve), title);
}

} // namespace

void about_button_click(LWXPanelID, int) {
    platform::show_about_box(kAboutTitle, kAboutText.data());
}

void edit_pos_curve_click(LWXPanelID panel, int) {
    edit_curve(panel, &MotionInstance::phys_pos_curve, "Translation Overshoot - Response Curve");
}

void edit_rot_curve_click(LWXPanelID panel, int) {
    edit_curve(panel, &MotionInstance::phys_rot_curve, "Rotation Overshoot - Response Curve");
}

void save_preset_click(LWXPanelID panel, int) {
    preset_button(panel, user_preset_save_clicked);
}
void load_preset_click(LWXPanelID panel, int) {
    preset_button(panel, user_preset_load_clicked);
}
void rename_preset_click(LWXPanelID panel, int) {
    preset_button(panel, user_preset_rename_clicked);
}
void delete_preset_click(LWXPanelID panel, int) {
    preset_button(panel, user_preset_delete_clicked);
}

} // namespace tavencam
