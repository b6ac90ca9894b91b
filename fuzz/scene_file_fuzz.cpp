// Fuzz target: the host's scene file reader on arbitrary text. What it accepts must
// write back to a text that reads again to the same text, and every modifier's blocks
// are handed to the module's scene block loader, as a host would when building the scene.
#include "host/block_io.h"
#include "exchange/scene_file.h"
#include "plugin/instance.h"
#include "presets/scene_blocks.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    using namespace tavencam::host;
    using namespace tavencam::exchange;
    const std::string text(reinterpret_cast<const char *>(data), size);
    SceneData scene;
    std::string error;
    if (!parse_scene_text(text, "fuzz.json", scene, error)) {
        if (error.rfind("fuzz.json: ", 0) != 0) std::abort();
        return 0;
    }
    const std::string written = scene_text(scene);
    SceneData again;
    if (!parse_scene_text(written, "again.json", again, error) || scene_text(again) != written)
        std::abort();

    static tavencam::MotionInstance inst;
    Diagnostics diagnostics;
    for (const SceneItemData &item : scene.items) {
        for (const SceneModifierData &m : item.modifiers) {
            tavencam::set_instance_defaults(inst);
            BlockReader reader(m.blocks, diagnostics, "fuzz");
            tavencam::load_scene_blocks(&inst, reader.state());
            reader.finish();
            if (inst.phys_pos_curve.count < 0 || inst.phys_pos_curve.count > 32 ||
                inst.phys_rot_curve.count < 0 || inst.phys_rot_curve.count > 32 ||
                inst.rig_type < 0 || inst.rig_type > 3 || inst.target_name[255] != '\0')
                std::abort();
        }
    }
    return 0;
}
