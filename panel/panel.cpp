// Building the settings panel, and the look-up of the look-at target by popup position.
#include "panel/panel.h"

#include "panel/panel_tables.h"
#include "panel/panel_values.h"
#include "plugin/channels.h"
#include "plugin/globals.h"

#include <cstring>

namespace tavencam {

namespace {

// Walks the scene's objects, lights and cameras in that order. Returns the item at
// position k (null when k is negative or past the end) and counts every item walked.
LWItemID walk_target_items(const LWItemInfo &items, int k, int &count) {
    count = 0;
    for (LWItemType type : {LWI_OBJECT, LWI_LIGHT, LWI_CAMERA}) {
        for (LWItemID id = items.first(type, nullptr); id != nullptr; id = items.next(id)) {
            if (count == k) return id;
            ++count;
        }
    }
    return nullptr;
}

} // namespace

LWXPanelID build_settings_panel(GlobalFunc *lookup, MotionInstance *inst) {
    LWXPanelFuncs *xp = host_globals.xpanel;
    if (xp == nullptr || inst == nullptr) return nullptr;
    fetch_global_once(host_globals.envelope, lookup, LWENVELOPEFUNCS_GLOBAL);
    fetch_global_once(host_globals.vparm, lookup, LWVPARMFUNCS_GLOBAL);
    fetch_global_once(host_globals.item_info, lookup, LWITEMINFO_GLOBAL);

    // The animated controls show and edit the channels themselves.
    ensure_param_channels(*inst);

    // The toolkit only reads the tables; its interface takes them unqualified.
    LWXPanelID panel = xp->create(LWXP_VIEW, const_cast<LWXPanelControl *>(kPanelControls));
    if (panel == nullptr) return nullptr;
    xp->describe(panel, const_cast<LWXPanelDataDesc *>(kPanelDataDescs), panel_get, panel_set);
    xp->hint(panel, 0, const_cast<LWXPanelHint *>(kPanelHints));
    xp->viewInst(panel, inst);
    xp->setData(panel, 0, inst);
    return panel;
}

int target_item_count() {
    int count = 0;
    if (host_globals.item_info != nullptr) walk_target_items(*host_globals.item_info, -1, count);
    return count;
}

LWItemID item_at_popup_index(int k) {
    if (k < 0 || host_globals.item_info == nullptr) return nullptr;
    int count = 0;
    return walk_target_items(*host_globals.item_info, k, count);
}

bool resolve_target(MotionInstance &inst) {
    if (inst.target_index <= 0) {
        inst.target_item = nullptr;
        return false;
    }
    inst.target_item = item_at_popup_index(inst.target_index - 1);
    if (inst.target_item != nullptr && host_globals.item_info != nullptr) {
        const char *name = host_globals.item_info->name(inst.target_item);
        if (name != nullptr) {
            std::strncpy(inst.target_name, name, kTargetNameSize - 1);
            inst.target_name[kTargetNameSize - 1] = '\0';
        }
    }
    return inst.target_item != nullptr;
}

} // namespace tavencam
