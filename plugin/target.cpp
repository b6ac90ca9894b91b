// Resolving the target popup's index to a scene item.
#include "plugin/target.h"

#include "plugin/globals.h"

namespace tavencam {

LWItemID item_at_popup_index(int k) {
    if (k < 0) return nullptr;
    return find_listed_item([k](LWItemID, int position) { return position == k; });
}

bool resolve_target(MotionInstance &inst) {
    if (inst.target_index <= 0) {
        inst.target_item = nullptr;
        return false;
    }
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

} // namespace tavencam
