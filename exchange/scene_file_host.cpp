// The scene file and the host: capturing the scene (with each modifier's blocks),
// building a read scene into the host, and the file itself.
#include "files/files.h"
#include "files/input_gate.h"
#include "host/host.h"
#include "exchange/scene_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace tavencam::exchange {

using files::read_whole_file;
using files::write_file_atomically;
using host::BlockReader;
using host::BlockWriter;
using host::Host;
using host::Item;
using host::MotionModifier;

namespace {

// The index is the modifier's place in the item's list, counted from 0. Capture and build both use
// this label for diagnostics, so a block problem reads the same either way, as in modifier 0 of
// "Cam".
std::string modifier_context(const Item &item, std::size_t index) {
    return "modifier " + std::to_string(index) + " of \"" + item.name + "\"";
}

} // namespace

// Turns the live pointers between items into indices, so that the result can be written as text.
// It runs each modifier's `save`, so it calls into module code and is more than a plain copy.
SceneData capture_scene(Host &host) {
    SceneData data;
    data.frame_rate = host.frame_rate();
    data.frame_start = host.scene_info().frameStart;
    data.frame_end = host.scene_info().frameEnd;
    const auto &items = host.scene().items();
    for (const auto &item : items) {
        SceneItemData d;
        d.type = item->type;
        d.name = item->name;
        // A parent may stand before or after its child, so the whole list is searched. An item
        // without a parent matches nothing and keeps the default of -1.
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].get() == item->parent) d.parent = static_cast<int>(i);
        for (int t = 0; t < 3; ++t) {
            d.position[t] = item->position[t].keys();
            d.rotation[t] = item->rotation[t].keys();
        }
        // Lens values are copied whatever the item's type.
        d.lens.vertical_fov_deg = item->lens.vertical_fov_deg.keys();
        d.lens.aspect_ratio = item->lens.aspect_ratio;
        d.lens.near_plane = item->lens.near_plane;
        d.lens.far_plane = item->lens.far_plane;
        // Copying the list keeps the loop steady should `save` alter the item's own list. Only
        // pointers are copied, so the modifiers themselves must stay alive.
        const std::vector<MotionModifier *> modifiers = item->modifiers;
        for (std::size_t m = 0; m < modifiers.size(); ++m) {
            // Each modifier gets a fresh writer, so its blocks cannot mix with those of the one
            // before. `finish` collects them and therefore comes after `save`.
            BlockWriter writer(host.diagnostics(), modifier_context(*item, m));
            host.save(*modifiers[m], *writer.state());
            d.modifiers.push_back(SceneModifierData{modifiers[m]->server, writer.finish()});
        }
        data.items.push_back(std::move(d));
    }
    return data;
}

// Works in two stages: checks that leave the scene alone, then building, which is not rolled back
// on failure. Each parent must be negative or a valid index into `scene.items`, since it is used
// here without a range check.
bool build_scene(Host &host, const SceneData &scene, const std::string &file_name,
                 std::string &error) {
    if (!host.scene().items().empty()) {
        error = file_name + ": cannot be loaded over a scene that already has items";
        return false;
    }
    // Every server must activate before anything is built.
    std::set<std::string> checked;
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
        for (std::size_t m = 0; m < scene.items[i].modifiers.size(); ++m) {
            const std::string &server = scene.items[i].modifiers[m].server;
            // One activation per server name is enough: modifiers A, B, A cause two calls. An
            // error names the first place that uses the server.
            if (checked.count(server) != 0) continue;
            const std::string place = file_name + ": at /items/" + std::to_string(i) +
                                      "/modifiers/" + std::to_string(m) + ": ";
            // Tested inside the loop, so a scene without modifiers builds even when no module is
            // loaded.
            if (host.module() == nullptr) {
                error = place + "no module is loaded to run \"" + server + "\"";
                return false;
            }
            // Activation fills in a handler, so it needs real storage to point at. Both structs
            // are dropped afterwards, as only the result code matters here.
            LWInstanceFuncs funcs{};
            LWItemMotionHandler handler{};
            handler.inst = &funcs;
            const int result =
                host.activate(LWITEMMOTION_HCLASS, server.c_str(), LWITEMMOTION_VERSION, &handler);
            if (result != AFUNC_OK) {
                error =
                    place + "the module does not activate the motion modifier \"" + server + "\"";
                return false;
            }
            checked.insert(server);
        }
    }

    // From here on the host changes, and a later failure leaves these settings and the items in
    // place.
    host.set_frame_rate(scene.frame_rate);
    host.set_frame_range(scene.frame_start, scene.frame_end);
    // `built[i]` is the live item for `scene.items[i]`; the parent and modifier passes below rely
    // on this matching order.
    std::vector<Item *> built;
    for (const SceneItemData &d : scene.items) {
        Item &item = host.scene().add_item(d.type, d.name);
        for (int t = 0; t < 3; ++t) {
            item.position[t].assign(d.position[t]);
            item.rotation[t].assign(d.rotation[t]);
        }
        item.lens.vertical_fov_deg.assign(d.lens.vertical_fov_deg);
        item.lens.aspect_ratio = d.lens.aspect_ratio;
        item.lens.near_plane = d.lens.near_plane;
        item.lens.far_plane = d.lens.far_plane;
        built.push_back(&item);
    }
    // Parents need a pass of their own: if item 0 has parent 2, `built[2]` does not exist until
    // the first pass ends.
    for (std::size_t i = 0; i < scene.items.size(); ++i)
        if (scene.items[i].parent >= 0)
            host.scene().set_parent(*built[i],
                                    built[static_cast<std::size_t>(scene.items[i].parent)]);

    // Modifiers load once every item exists, so that a target named in them is there.
    for (std::size_t i = 0; i < scene.items.size(); ++i) {
        for (std::size_t m = 0; m < scene.items[i].modifiers.size(); ++m) {
            const SceneModifierData &d = scene.items[i].modifiers[m];
            std::string attach_error;
            MotionModifier *modifier =
                host.attach_motion(*built[i], attach_error, d.server.c_str());
            if (modifier == nullptr) {
                error = file_name + ": at /items/" + std::to_string(i) + "/modifiers/" +
                        std::to_string(m) + ": " + attach_error;
                return false;
            }
            BlockReader reader(d.blocks, host.diagnostics(), modifier_context(*built[i], m));
            const char *refused = host.load(*modifier, *reader.state());
            // Runs before the refusal is tested, so the reader is finished on both paths. The text
            // behind `refused` is used afterwards and must still be valid then.
            reader.finish();
            // The module refuses a value its setting cannot hold, naming the block.
            if (refused != nullptr) {
                error = file_name + ": at /items/" + std::to_string(i) + "/modifiers/" +
                        std::to_string(m) + ": " + refused;
                return false;
            }
        }
    }
    return true;
}

// The whole text is made in memory before the target is touched, so every `save` has run by then.
bool save_scene_file(Host &host, const std::string &path, std::string &error) {
    return write_file_atomically(path, scene_text(capture_scene(host)), error);
}

bool read_scene_file(const std::string &path, SceneData &out, std::string &error) {
    // Through the input gate: a regular file (a folder, a FIFO or a device is named as
    // such), at most the scene file's size, nested no deeper than the gate's JSON limit.
    files::InputRules rules;
    // The cap is inclusive: 268435456 bytes pass, one more is refused.
    rules.max_bytes = kMaxSceneFileBytes;
    rules.max_json_depth = files::kMaxJsonDepth;
    std::string text;
    // The empty folder name turns off the gate's containment check, so the path may lead anywhere.
    if (!files::read_input_file(path, "", rules, text, error)) return false;
    return parse_scene_text(text, path, out, error);
}

bool load_scene_file(Host &host, const std::string &path, std::string &error) {
    SceneData scene;
    if (!read_scene_file(path, scene, error)) return false;
    // Reached only with a fully parsed scene, so a malformed file never touches the host.
    return build_scene(host, scene, path, error);
}

} // namespace tavencam::exchange
