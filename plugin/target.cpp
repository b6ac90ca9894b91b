// Resolving the target popup's index to a scene item.
#include "plugin/target.h"

#include "plugin/globals.h"

#include <cstring>

namespace tavencam {

// Links the popup's numbering to scene items through the single walk in find_listed_item, so both
// directions count alike. resolve_target goes from index to item and refreshes the stored name;
// resolve_loaded_target goes from name to item and index, and acts only while target_pending
// holds.
LWItemID item_at_popup_index(int k) {
    if (k < 0) return nullptr;
    return find_listed_item([k](LWItemID, int position) { return position == k; });
}

bool resolve_target(MotionInstance &inst) {
    if (inst.target_index <= 0) {
        inst.target_item = nullptr;
        return false;
    }
    // Index 0 is "<None>", so index 3 asks for position 2.
    inst.target_item = item_at_popup_index(inst.target_index - 1);
    if (inst.target_item != nullptr) {
        const char *name = host_globals.item_info->name(inst.target_item);
        if (name != nullptr) {
            int i = 0;
            for (; i < kTargetNameSize - 1 && name[i] != '\0'; ++i) inst.target_name[i] = name[i];
            inst.target_name[i] = '\0';
        }
    }
    return inst.target_item != nullptr;
}

bool target_pending(const MotionInstance &inst) {
    return inst.target_name[0] != '\0' && inst.target_index <= 0;
}

void resolve_loaded_target(MotionInstance &inst) {
    if (!target_pending(inst)) return;
    int found_at = 0;
    const LWItemID item = find_listed_item([&](LWItemID id, int position) {
        found_at = position;
        const char *name = host_globals.item_info->name(id);
        // Compares 255 characters at most, all target_name can hold, so a longer name still
        // matches its cut copy.
        return name != nullptr && std::strncmp(name, inst.target_name, kTargetNameSize - 1) == 0;
    });
    if (item == nullptr) return;
    inst.target_item = item;
    inst.target_index = found_at + 1;
}

} // namespace tavencam
