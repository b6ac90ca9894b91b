/// Scene state blocks: what the instance's `save` and `load` write and read.
///
/// Twelve blocks ("TC3H" .. "TC3E") in a fixed order carry the settings they were laid out
/// for, both response curves, the preset popup selections, the look-at target's name and
/// the channels' own data. The extension block "TC3X" follows them: it holds every setting
/// whose scene slot is `('X', n)`, at value n, and is written only when a setting has such
/// a slot. A setting added to the table takes the next slot of "TC3X", so that nothing
/// here changes: a scene written before it loads (the setting keeps its default), and a
/// scene written by a later module with more settings loads too (the values this module
/// does not know are not read). Values pass as 32-bit floats: a double comes back rounded
/// to single precision, an int truncated toward zero. Saving always reports success (a
/// null error). Loading refuses a value its setting cannot hold (engine/settings.h: not
/// finite, or beyond the setting's limits), a curve count beyond a curve's slots and a
/// channel the host could not load: it returns the first such problem, naming the block
/// and the setting, and leaves the refused setting as it was.
///
/// The scene stores the look-at target by name only. Loading a name clears `target_item`
/// and `target_index` and leaves the name pending; `resolve_loaded_target`
/// (plugin/target.h) turns it back into the item of that name at the first evaluation or
/// interface activation, when the scene's items are all there.
#ifndef TAVENCAM_PRESETS_SCENE_BLOCKS_H
#define TAVENCAM_PRESETS_SCENE_BLOCKS_H

#include "plugin/instance.h"

#include <span>

namespace tavencam {

/// Format version the writer puts in "TC3H".
constexpr int kSceneBlockVersion = 2;

/// The block letter of the extension block "TC3X" in a setting's scene slot.
constexpr char kExtensionBlock = 'X';
/// Most values the extension block holds.
constexpr int kMaxExtensionValues = 64;

namespace scene_extension_detail {

/// Values of the extension block: one past the highest slot a row takes in it.
constexpr int extension_length(std::span<const SettingRow> rows) {
    int n = 0;
    for (const SettingRow &row : rows) {
        if (row.scene.block != kExtensionBlock) continue;
        if (row.scene.slot < 0 || row.scene.slot >= kMaxExtensionValues)
            throw "extension slot outside the block";
        if (row.kind == SettingKind::curve) throw "a curve has no place in the extension block";
        if (row.scene.slot + 1 > n) n = row.scene.slot + 1;
    }
    return n;
}

/// Rows stored in the extension block.
constexpr int stored_settings(std::span<const SettingRow> rows) {
    int n = 0;
    for (const SettingRow &row : rows) n += row.scene.block == kExtensionBlock ? 1 : 0;
    return n;
}

} // namespace scene_extension_detail

/// Writes the extension block of `rows` (the settings table's rows, or a test's): their
/// values by slot, a slot no row takes as 0. Writes nothing when no row is in it.
void write_extension_block(const LWSaveState &save, const MotionSettings &settings,
                           std::span<const SettingRow> rows);

/// Reads the extension block if the stream holds one at its place: each row's value, for
/// the slots the block holds. A value its setting cannot hold is refused as the other
/// blocks refuse it: the setting keeps its value, and the first refusal is returned.
LWError read_extension_block(const LWLoadState &load, MotionSettings &settings,
                             std::span<const SettingRow> rows);

/// Pulls the channels' time-0 values into the fields, then writes the blocks. Does
/// nothing for a null instance or state. The module's registration table hands it to the
/// instance's save callback.
LWError save_scene_blocks(MotionInstance *inst, const LWSaveState *save);

/// Reads the blocks that are present; a missing block keeps its fields. Returns the first
/// value refused (see above), else null. Does nothing for a null instance or state. The
/// module's registration table hands it to the instance's load callback.
LWError load_scene_blocks(MotionInstance *inst, const LWLoadState *load);

} // namespace tavencam

#endif
