// The scene file and the host: capturing the scene (with each modifier's blocks),
// building a read scene into the host, and the file itself.
#include "files/files.h"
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

std::string modifier_context(const Item &item, std::size_t index) {
    return "modifier " + std::to_string(index) + " of \"" + item.name + "\"";
}

} // namespace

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
        for (std::size_t i = 0; i < items.size(); ++i)
            if (items[i].get() == item->parent) d.parent = static_cast<int>(i);
        for (int t = 0; t < 3; ++t) {
            d.position[t] = item->position[t].keys();
            d.rotation[t] = item->rotation[t].keys();
        }
        d.lens.vertical_fov_deg = item->lens.vertical_fov_deg.keys();
        d.lens.aspect_ratio = item->lens.aspect_ratio;
        d.lens.near_plane = item->lens.near_plane;
        d.lens.far_plane = item->lens.far_plane;
        const std::vector<MotionModifier *> modifiers = item->modifiers;
        for (std::size_t m = 0; m < modifiers.size(); ++m) {
            BlockWriter writer(host.diagnostics(), modifier_context(*item, m));
            host.save(*modifiers[m], *writer.state());
            d.modifiers.push_back(SceneModifierData{modifiers[m]->server, writer.finish()});
        }
        data.items.push_back(std::move(d));
    }
    return data;
}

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
            if (checked.count(server) != 0) continue;
            const std::string place = file_name + ": at /items/" + std::to_string(i) +
                                      "/modifiers/" + std::to_string(m) + ": ";
            if (host.module() == nullptr) {
                error = place + "no module is loaded to run \"" + server + "\"";
                return false;
            }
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

    host.set_frame_rate(scene.frame_rate);
    host.set_frame_range(scene.frame_start, scene.frame_end);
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
            host.load(*modifier, *reader.state());
            reader.finish();
        }
    }
    return true;
}

bool save_scene_file(Host &host, const std::string &path, std::string &error) {
    return write_file_atomically(path, scene_text(capture_scene(host)), error);
}

bool read_scene_file(const std::string &path, SceneData &out, std::string &error) {
    // A directory opens as an empty stream on some systems; say what it is instead of
    // reporting an empty file's syntax error.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        error = path + ": cannot be read (it is a directory)";
        return false;
    }
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) {
        error = path + ": cannot be read (" + std::strerror(errno) + ")";
        return false;
    }
    // Read in pieces up to the size limit: a read error (a failing disk, a file that
    // is not a regular file) is reported as one, not as the syntax error of what came
    // before it, and an endless source (a device) cannot exhaust memory.
    std::string text;
    char chunk[65536];
    std::size_t got = 0;
    bool too_large = false;
    errno = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, in)) > 0) {
        if (text.size() + got > kMaxSceneFileBytes) {
            too_large = true;
            break;
        }
        text.append(chunk, got);
    }
    const bool failed = std::ferror(in) != 0;
    const int reason = errno;
    std::fclose(in);
    if (failed) {
        error = path + ": reading failed (" +
                (reason != 0 ? std::strerror(reason) : "the file could not be read") + ")";
        return false;
    }
    if (too_large) {
        error = path + ": cannot be read (larger than " +
                std::to_string(kMaxSceneFileBytes / (1024 * 1024)) + " MiB, the most a scene " +
                "file may hold)";
        return false;
    }
    return parse_scene_text(text, path, out, error);
}

bool load_scene_file(Host &host, const std::string &path, std::string &error) {
    SceneData scene;
    if (!read_scene_file(path, scene, error)) return false;
    return build_scene(host, scene, path, error);
}

} // namespace tavencam::exchange
