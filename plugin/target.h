/// The look-at target chosen by its position in the scene's item enumeration.
///
/// The target popup lists "<None>" and then every object, light and camera of the scene,
/// in that order. The instance remembers its choice as `target_index` (0 none, k the k-th
/// item) and resolves it to `target_item` and `target_name` when the user picks an entry
/// and again at every interface activation. Its functions read "LW Item Info 8" from the
/// global cache and do nothing useful without it.
#ifndef TAVENCAM_PLUGIN_TARGET_H
#define TAVENCAM_PLUGIN_TARGET_H

#include "plugin/globals.h"
#include "plugin/instance.h"

namespace tavencam {

/// Walks the enumeration objects, lights, cameras (the target popup's order after
/// "<None>"), calling visit(item, position from 0) until it returns true. Returns that
/// item; null when the enumeration ends first or the item service is unavailable. The
/// popup's entries, its size and the look-up of a loaded target name all walk it here.
template <class Visit>
LWItemID find_listed_item(Visit visit) {
    LWItemInfo *items = host_globals.item_info;
    if (items == nullptr) return nullptr;
    static constexpr LWItemType kListedTypes[] = {LWI_OBJECT, LWI_LIGHT, LWI_CAMERA};
    int position = 0;
    for (LWItemType type : kListedTypes) {
        for (LWItemID item = items->first(type, nullptr); item != nullptr;
             item = items->next(item), ++position)
            if (visit(item, position)) return item;
    }
    return nullptr;
}

/// The item at position k (from 0) of the enumeration objects, lights, cameras; null
/// when k < 0, the enumeration ends first or the item service is unavailable.
LWItemID item_at_popup_index(int k);

/// Sets `target_item` from `target_index` (none for an index of 0 or less) and, when an
/// item with a name is found, copies its name into `target_name` (at most 255
/// characters). `target_name` is otherwise left as it was. Returns whether an item is set.
bool resolve_target(MotionInstance &inst);

/// Whether the instance holds a loaded target name not yet turned into an item: a
/// non-empty `target_name` with `target_index` 0 or less. The panel never leaves an
/// instance in that state (choosing "<None>" clears the name).
bool target_pending(const MotionInstance &inst);

/// For a pending target, finds the first item named `target_name` in the enumeration
/// objects, lights, cameras ("LW Item Info 8") and sets `target_item` to it and
/// `target_index` to its position + 1, so that the target popup shows it. Without such
/// an item (yet) nothing changes and a later call tries again. Allocation-free; cheap
/// when nothing is pending.
void resolve_loaded_target(MotionInstance &inst);

} // namespace tavencam

#endif
