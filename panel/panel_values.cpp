// Value exchange between the toolkit and the instance, and the four popup lists.
#include "panel/panel_values.h"

#include "panel/panel.h"
#include "panel/panel_tables.h"
#include "plugin/channels.h"
#include "plugin/globals.h"
#include "plugin/target.h"
#include "presets/builtin_presets.h"
#include "presets/preset_folder.h"

namespace tavencam {

namespace {

// The one int cell integer reads go through; the toolkit reads it before the next get.
int panel_int_cell = 0;

constexpr const char *kNoUserPresets = "<No user presets>";
constexpr const char *kNoTarget = "<None>";

template <int N>
const char *name_at(const char *const (&names)[N], int index) {
    return index >= 0 && index < N ? names[index] : "";
}

void notify_host(MotionInstance &inst) {
    if (inst.inst_update != nullptr) inst.inst_update(LWITEMMOTION_HCLASS, &inst);
}

} // namespace

void *panel_get(void *instance, unsigned long vid) {
    const PanelValue *v = find_panel_value(vid);
    if (instance == nullptr || v == nullptr) return nullptr;
    MotionInstance &inst = *static_cast<MotionInstance *>(instance);
    switch (v->kind) {
    case PanelValueKind::integer:
        panel_int_cell = inst.*v->int_member;
        return &panel_int_cell;
    case PanelValueKind::animated:
        return inst.channels[v->channel_row];
    case PanelValueKind::plain_double:
        return &(inst.*v->double_member);
    case PanelValueKind::text:
        return const_cast<char *>(kPanelTitle);
    }
    return nullptr;
}

int panel_set(void *instance, unsigned long vid, void *value) {
    const PanelValue *v = find_panel_value(vid);
    if (instance == nullptr || value == nullptr || v == nullptr || v->kind == PanelValueKind::text)
        return LWXPRC_NONE;
    MotionInstance &inst = *static_cast<MotionInstance *>(instance);
    switch (v->kind) {
    case PanelValueKind::integer:
        inst.*v->int_member = *static_cast<const int *>(value);
        break;
    case PanelValueKind::animated: // the channel's base value
    case PanelValueKind::plain_double:
        inst.*v->double_member = *static_cast<const double *>(value);
        break;
    case PanelValueKind::text:
        return LWXPRC_NONE;
    }

    if (vid == kCtlTarget) {
        if (inst.target_index <= 0) {
            inst.target_item = nullptr;
            inst.target_name[0] = '\0';
        } else {
            resolve_target(inst);
        }
    } else if (vid == kCtlBuiltinPreset) {
        // A command rather than a stored choice: applying resets the index to 0 ("None").
        if (inst.builtin_preset_index > 0) {
            apply_builtin_preset(inst, inst.builtin_preset_index);
            // The instance keeps its item, channels, target and runtime state; both preset
            // popups go back to their first entry, and the springs start again from rest,
            // as after a user preset.
            inst.builtin_preset_index = 0;
            inst.user_preset_index = 0;
            clear_spring_state(inst.state);
            ensure_param_channels(inst);
            push_param_channels(inst);
            notify_host(inst);
        }
        return LWXPRC_FULL;
    } else if (vid == kCtlUserPreset) {
        return LWXPRC_DFLT; // takes effect through "Load" only
    }
    notify_host(inst);
    return LWXPRC_DFLT;
}

int builtin_preset_popup_count(void *) {
    return kBuiltinPresetCount + 1; // "None" and the styles
}
const char *builtin_preset_popup_name(void *, int index) {
    return builtin_preset_name(index);
}

int rig_type_popup_count(void *) {
    return kRigTypeCount;
}
const char *rig_type_popup_name(void *, int index) {
    return name_at(kRigTypeNames, index);
}

int user_preset_popup_count(void *) {
    rescan_user_presets();
    const int count = user_preset_count();
    return count > 1 ? count : 1;
}

const char *user_preset_popup_name(void *, int index) {
    if (user_preset_count() <= 0) return kNoUserPresets;
    return user_preset_name(index);
}

int target_popup_count(void *) {
    return 1 + target_item_count();
}

const char *target_popup_name(void *, int index) {
    if (index <= 0 || host_globals.item_info == nullptr) return kNoTarget;
    LWItemID id = item_at_popup_index(index - 1);
    const char *name = id != nullptr ? host_globals.item_info->name(id) : nullptr;
    return name != nullptr ? name : kNoTarget;
}

} // namespace tavencam
