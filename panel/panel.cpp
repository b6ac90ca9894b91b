// Building the settings panel, and the size of the target popup.
#include "panel/panel.h"

#include "panel/panel_tables.h"
#include "panel/panel_values.h"
#include "plugin/channels.h"
#include "plugin/globals.h"
#include "plugin/target.h"

namespace tavencam {

LWXPanelID build_settings_panel(GlobalFunc *lookup, MotionInstance *inst) {
    LWXPanelFuncs *xp = host_globals.xpanel;
    if (xp == nullptr || inst == nullptr) return nullptr;
    fetch_global_once(host_globals.envelope, lookup, LWENVELOPEFUNCS_GLOBAL);
    fetch_global_once(host_globals.vparm, lookup, LWVPARMFUNCS_GLOBAL);
    fetch_global_once(host_globals.item_info, lookup, LWITEMINFO_GLOBAL);

    // The animated controls show and edit the channels themselves.
    ensure_param_channels(*inst);

    // The toolkit only reads the tables; its interface takes them unqualified.
    LWXPanelID panel = xp->create(LWXP_VIEW, const_cast<LWXPanelControl *>(kPanelControls.data()));
    if (panel == nullptr) return nullptr;
    xp->describe(panel, const_cast<LWXPanelDataDesc *>(kPanelDataDescs.data()), panel_get,
                 panel_set);
    xp->hint(panel, 0, const_cast<LWXPanelHint *>(panel_hints()));
    xp->viewInst(panel, inst);
    xp->setData(panel, 0, inst);
    return panel;
}

int target_item_count() {
    int count = 0;
    find_listed_item([&count](LWItemID, int) {
        ++count;
        return false; // visits every item
    });
    return count;
}

} // namespace tavencam
