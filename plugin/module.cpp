// The module descriptor and the activations of the motion modifier and of its settings
// interface. The descriptor lists the servers of the registration table
// (plugin/registration.h). `_mod_descrip` is the only symbol the module exports.
#include "plugin/evaluate.h"
#include "plugin/globals.h"
#include "plugin/instance.h"
#include "plugin/registration.h"
#include "plugin/target.h"

#include <cstdint>

namespace tavencam {

namespace {

// Shared by every motion modifier handler; filled on the first successful activation.
LWItemFuncs item_funcs{};
bool item_funcs_filled = false;

unsigned int motion_flags(LWInstance) {
    return 0;
}

void *module_startup() {
    return reinterpret_cast<void *>(std::uintptr_t{4});
}

void module_shutdown(void *) {}

} // namespace

int motion_activate(int version, GlobalFunc *global, void *local, void *) {
    if (version != LWITEMMOTION_VERSION) return AFUNC_BADVERSION;

    fetch_global_once(host_globals.envelope, global, LWENVELOPEFUNCS_GLOBAL);
    fetch_global_once(host_globals.vparm, global, LWVPARMFUNCS_GLOBAL);
    fetch_global_once(host_globals.item_info, global, LWITEMINFO_GLOBAL);
    fetch_global_once(host_globals.scene_info, global, LWSCENEINFO_GLOBAL);
    fetch_global_once(host_globals.messages, global, LWMESSAGEFUNCS_GLOBAL);
    if (host_globals.vparm == nullptr || host_globals.item_info == nullptr) return AFUNC_BADGLOBAL;

    auto *handler = static_cast<LWItemMotionHandler *>(local);
    LWInstanceFuncs *funcs = handler->inst;
    funcs->create = instance_create;
    funcs->destroy = instance_destroy;
    funcs->copy = instance_copy;
    funcs->load = instance_load;
    funcs->save = instance_save;
    funcs->descln = instance_descln;

    if (!item_funcs_filled) {
        item_funcs.useItems = instance_use_items;
        item_funcs.changeID = instance_change_id;
        item_funcs_filled = true;
    }
    handler->item = &item_funcs;
    handler->evaluate = evaluate_motion;
    handler->flags = motion_flags;
    return AFUNC_OK;
}

int interface_activate(int version, GlobalFunc *global, void *local, void *) {
    if (version != LWITEMMOTION_INTERFACE_VERSION) return AFUNC_BADVERSION;

    // The panel toolkit is looked up afresh at every activation.
    host_globals.xpanel =
        static_cast<LWXPanelFuncs *>(global(LWXPANELFUNCS_GLOBAL, GFUSE_TRANSIENT));
    if (host_globals.xpanel == nullptr) return AFUNC_BADGLOBAL;
    fetch_global_once(host_globals.messages, global, LWMESSAGEFUNCS_GLOBAL);
    fetch_global_once(host_globals.dir_info, global, LWDIRINFOFUNC_GLOBAL);
    fetch_global_once(host_globals.item_info, global, LWITEMINFO_GLOBAL);

    auto *iface = static_cast<LWInterface *>(local);
    auto *inst = static_cast<MotionInstance *>(iface->inst);
    if (inst != nullptr) {
        inst->inst_update =
            reinterpret_cast<LWInstUpdate *>(global(LWINSTUPDATE_GLOBAL, GFUSE_TRANSIENT));
        // Items added or removed in front of the target move it in the enumeration: the
        // index is looked up again so that the popup and the target agree.
        resolve_loaded_target(*inst); // a target name read from the scene finds its item
        if (inst->target_name[0] != '\0' && inst->target_index > 0) resolve_target(*inst);
    }

    const auto build_panel = module_registration.build_settings_panel;
    iface->panel = build_panel != nullptr ? build_panel(global, inst) : nullptr;
    iface->options = nullptr;
    iface->command = nullptr;
    return iface->panel != nullptr ? AFUNC_OK : AFUNC_BADGLOBAL;
}

} // namespace tavencam

#if defined(_WIN32)
#define TAVENCAM_EXPORT __declspec(dllexport)
#else
#define TAVENCAM_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
TAVENCAM_EXPORT ModuleDescriptor _mod_descrip = {
    MOD_SYSSYNC,
    MOD_SYSVER,
    MOD_MACHINE,
    tavencam::module_startup,
    tavencam::module_shutdown,
    tavencam::module_registration.servers,
};
}
