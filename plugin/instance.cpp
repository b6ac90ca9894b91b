// The instance record's defaults, the instance registry and the instance callbacks the
// host calls through `LWInstanceFuncs` and `LWItemFuncs`. None of them reports an error
// except `create` when the record cannot be allocated.
#include "plugin/instance.h"

#include "plugin/channels.h"
#include "plugin/registration.h"

#include <new>

namespace tavencam {

// Implements the life cycle of one handler instance: the record is allocated on create, handed to
// the host as an opaque handle, cast back in each later callback and freed on destroy. Scene
// loading, saving and curve editor closing go through function pointers in module_registration,
// and a null pointer skips that work. The registry lists live records without owning them, and a
// null slot is free.
MotionInstance *instance_registry[kRegistrySize] = {};

namespace {

MotionInstance *as_instance(LWInstance inst) {
    return static_cast<MotionInstance *>(inst);
}

void register_instance(MotionInstance *inst) {
    // Search all slots before taking a free one: removal leaves holes, so a hole may come before
    // the slot that already holds this instance.
    for (MotionInstance *slot : instance_registry)
        if (slot == inst) return;
    for (MotionInstance *&slot : instance_registry) {
        if (slot == nullptr) {
            slot = inst;
            return;
        }
    }
    // A full registry is not an error: the instance works, only the trail does not see it.
}

void unregister_instance(MotionInstance *inst) {
    for (MotionInstance *&slot : instance_registry)
        if (slot == inst) slot = nullptr;
}

} // namespace

void set_instance_defaults(MotionInstance &inst) {
    // Wipes the item id and host handles too, so instance_create sets the id only afterwards.
    inst = MotionInstance{}; // every member that is not a setting is zero, null or empty
    set_setting_defaults(inst);
    init_motion_state(inst.state);
}

void keep_host_part(MotionInstance &inst, const MotionInstance &kept) {
    // Assigning through the base reference copies only the host handles; the settings stay. Each
    // curve's editor window lies outside that base and is restored separately.
    static_cast<InstanceHostHandles &>(inst) = kept;
    for (const SettingRow &row : kSettings)
        if (row.curve != nullptr) (inst.*row.curve).editor_window = (kept.*row.curve).editor_window;
}

LWInstance instance_create(void *, void *item, LWError *err) {
    MotionInstance *inst = new (std::nothrow) MotionInstance{};
    if (inst == nullptr) {
        if (err != nullptr) *err = "Tavencam_v2: allocation failed";
        return nullptr;
    }
    set_instance_defaults(*inst);
    inst->item_id = static_cast<LWItemID>(item);
    register_instance(inst);
    return inst;
}

void instance_destroy(LWInstance instance) {
    MotionInstance *inst = as_instance(instance);
    if (inst == nullptr) return;
    // The editors are given pointers into this record, so they close before it is deleted.
    if (module_registration.close_curve_editor != nullptr) {
        for (const SettingRow &row : kSettings)
            if (row.curve != nullptr) module_registration.close_curve_editor(&(inst->*row.curve));
    }
    unregister_instance(inst);
    // Channels were set up with this record's address, so they go before the memory does.
    destroy_param_channels(*inst);
    delete inst;
}

LWError instance_copy(LWInstance to, LWInstance from) {
    MotionInstance *dst = as_instance(to);
    const MotionInstance *src = as_instance(from);
    if (dst == nullptr || src == nullptr) return nullptr;

    const MotionInstance kept = *dst;
    *dst = *src;
    keep_host_part(*dst, kept);
    reset_motion_state(dst->state);
    // An existing channel overrides its field when sampled, so the copied settings would have no
    // effect without this.
    push_param_channels(*dst);
    return nullptr;
}

LWError instance_load(LWInstance inst, const LWLoadState *load) {
    const auto load_blocks = module_registration.load_scene_blocks;
    return load_blocks != nullptr ? load_blocks(as_instance(inst), load) : nullptr;
}

LWError instance_save(LWInstance inst, const LWSaveState *save) {
    const auto save_blocks = module_registration.save_scene_blocks;
    return save_blocks != nullptr ? save_blocks(as_instance(inst), save) : nullptr;
}

const char *instance_descln(LWInstance) {
    return kServerName;
}

const LWItemID *instance_use_items(LWInstance instance) {
    MotionInstance *inst = as_instance(instance);
    if (inst == nullptr || inst->target_item == nullptr) return nullptr;
    // The list is part of the record, so it outlives this call; a null entry ends it.
    inst->used_items[0] = inst->target_item;
    inst->used_items[1] = nullptr;
    return inst->used_items;
}

void instance_change_id(LWInstance instance, const LWItemID *ids) {
    MotionInstance *inst = as_instance(instance);
    if (inst == nullptr || ids == nullptr) return;
    // Pairs of old and new id, ended by a null old id. Stopping at the first match keeps A→B, B→C
    // from turning A into C.
    for (const LWItemID *pair = ids; pair[0] != nullptr; pair += 2) {
        if (pair[0] == inst->target_item) {
            inst->target_item = pair[1];
            return;
        }
    }
}

} // namespace tavencam
