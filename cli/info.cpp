// `tavencam info INPUT [--json]`: what an input holds, as the host builds it for a bake,
// without baking: its frame range and rate, its items with their parents, keys and
// modifiers, and which of them are cameras.
#include "cli/bake.h"
#include "cli/commands.h"
#include "exchange/chan_file.h"
#include "exchange/gltf_reader.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <memory>

namespace tavencam::cli {

namespace {

// Shared by the subcommand's registration and by the usage, refusal and module errors, so a
// message names the same command the user typed.
constexpr const char *kCommand = "info";

struct InfoArguments {
    std::string input;
    std::string item;
    // Kept as text so that run_info can reject a bad rate with its own message. An absent option
    // is told from an empty one by the parser's count, not by this string.
    std::string fps;
    bool json = false;
    std::string module;
};

const char *type_text(LWItemType type) {
    switch (type) {
    case LWI_CAMERA:
        return "camera";
    case LWI_LIGHT:
        return "light";
    default:
        return "object";
    }
}

// Sums over six channels, three of position and three of rotation, so one pose keyed on all of
// them counts as 6 and three such poses as 18.
std::size_t key_count(const host::Item &item) {
    std::size_t n = 0;
    for (int a = 0; a < 3; ++a) n += item.position[a].size() + item.rotation[a].size();
    return n;
}

// The lens of an imported camera, as its file gives it: the vertical field of view in
// degrees, lowest and highest over the samples (equal when it does not change). A scene
// file stores no lens.
struct Lens {
    bool known = false;
    double lowest = 0.0, highest = 0.0;
};

// Reads the input file itself, separately from the load into the host. A read that fails, an
// extension other than the three tested or a file without a usable lens leaves `known` false, and
// the read's message is dropped: a missing lens is reported as such and does not fail the command.
Lens input_lens(const std::string &path, const std::string &item) {
    Lens lens;
    std::string ext = std::filesystem::path(path).extension().string();
    // Lower-cased so that ".CHAN" matches too. The cast to unsigned char is needed because
    // std::tolower is undefined for negative char values.
    for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string error;
    // Widens the range by one sample. The first finite one sets both ends, as zero defaults would
    // otherwise hold the minimum at 0: samples 40, 35, 50 give 35 to 50. Infinite or NaN samples
    // are skipped.
    auto take = [&lens](double degrees) {
        if (!std::isfinite(degrees)) return;
        lens.lowest = lens.known ? std::min(lens.lowest, degrees) : degrees;
        lens.highest = lens.known ? std::max(lens.highest, degrees) : degrees;
        lens.known = true;
    };
    if (ext == ".chan") {
        std::vector<exchange::ChanSample> samples;
        if (exchange::read_chan_file(path, samples, error))
            for (const exchange::ChanSample &s : samples) take(s.vertical_fov_deg);
    } else if (ext == ".gltf" || ext == ".glb") {
        // A glTF lens is a single angle in radians, so both ends come out equal: 0.785398 becomes
        // about 45 degrees. A camera that is not perspective has no field of view to give and
        // stays unknown.
        exchange::GltfImport imported;
        if (exchange::read_gltf_file(path, item, imported, error) && imported.lens.perspective)
            take(imported.lens.yfov_rad * 180.0 / 3.14159265358979323846);
    }
    return lens;
}

// Checks the rate before any module or host work, then loads and prints inside the callback given
// to run_with_module. The callback captures locals by reference, so it has to run before this
// function returns.
int run_info(const CLI::App &command, const InfoArguments &a) {
    // Stays empty when --fps is absent, which leaves the choice of rate to the loader.
    std::optional<double> fps;
    if (command.count("--fps") > 0) {
        char *end = nullptr;
        const double v = std::strtod(a.fps.c_str(), &end);
        // The end pointer must reach the terminator, so "24x" is refused. An empty string would
        // pass that test and has its own; "inf", "nan" and overflowing values fail the finite
        // check.
        if (a.fps.empty() || *end != '\0' || !std::isfinite(v) || v <= 0.0)
            return command_usage_error(kCommand,
                                       "--fps takes a positive frame rate, not \"" + a.fps + "\"");
        fps = v;
    }
    std::string error;
    host::Host host;
    return run_with_module(kCommand, host, a.module, [&] {
        if (!load_bake_input(host, a.input, fps, a.item, error))
            return command_refused(kCommand, error);
        const LWSceneInfo &scene = host.scene_info();
        // Both ends are included: 0 to 60 is 61 frames. Widening the first operand makes the whole
        // expression long long, so extreme ranges do not overflow int.
        const long long frames = static_cast<long long>(scene.frameEnd) - scene.frameStart + 1;
        const auto &items = host.scene().items();
        // Finds an item by address, not by name, and gives its zero-based place in the list, which
        // tells apart parents that share a name. -1 means the item is not in the scene's list.
        auto index_of = [&](const host::Item *item) -> long {
            for (std::size_t i = 0; i < items.size(); ++i)
                if (items[i].get() == item) return static_cast<long>(i);
            return -1;
        };

        if (a.json) {
            nlohmann::json doc;
            doc["input"] = a.input;
            doc["frame_range"] = {scene.frameStart, scene.frameEnd};
            doc["frames"] = frames;
            doc["frame_rate"] = host.frame_rate();
            // Counts each frame as lasting a full interval: 61 frames at 30 fps give about 2.033
            // s, not the 2 s between the first and last frame.
            doc["seconds"] = static_cast<double>(frames) / host.frame_rate();
            // Explicit arrays, because a default-constructed json value would print as null
            // instead of [] when nothing is added. The modifiers list below needs the same.
            nlohmann::json list = nlohmann::json::array(), cameras = nlohmann::json::array();
            for (const auto &item : items) {
                nlohmann::json j;
                j["name"] = item->name;
                j["type"] = type_text(item->type);
                // A root item gets a null parent, so the key is present for every item. Both
                // branches are wrapped in json to give the conditional one type.
                j["parent"] =
                    item->parent != nullptr ? nlohmann::json(item->parent->name) : nlohmann::json();
                j["keys"] = key_count(*item);
                nlohmann::json mods = nlohmann::json::array();
                for (const host::MotionModifier *m : item->modifiers) mods.push_back(m->server);
                j["modifiers"] = mods;
                list.push_back(j);
                if (item->type == LWI_CAMERA) cameras.push_back(item->name);
            }
            doc["items"] = list;
            doc["cameras"] = cameras;
            const Lens lens = input_lens(a.input, a.item);
            doc["vertical_fov_deg"] =
                lens.known ? nlohmann::json{{"min", lens.lowest}, {"max", lens.highest}}
                           : nlohmann::json();
            // Names and paths may hold bytes that are not UTF-8, on which dump would throw by
            // default; `replace` writes the replacement character for them. Other non-ASCII text
            // is written unescaped.
            std::cout << doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
        } else {
            std::cout << printable(a.input) << "\n";
            std::cout << "frames " << scene.frameStart << " to " << scene.frameEnd << " (" << frames
                      << " frames at " << host.frame_rate() << " fps, "
                      << static_cast<double>(frames) / host.frame_rate() << " s)\n";
            std::cout << "items " << items.size() << "\n";
            for (const auto &item : items) {
                std::cout << "  " << type_text(item->type) << " \"" << printable(item->name)
                          << "\"";
                if (item->parent != nullptr)
                    std::cout << " under \"" << printable(item->parent->name) << "\" (item "
                              << index_of(item->parent) << ")";
                std::cout << ", " << key_count(*item) << " keys";
                for (const host::MotionModifier *m : item->modifiers)
                    std::cout << ", modifier " << printable(m->server);
                std::cout << "\n";
            }
            // The separator depends on whether the string is still empty, so two cameras read "A",
            // "B" and an empty result prints as none.
            std::string cameras;
            for (const auto &item : items)
                if (item->type == LWI_CAMERA)
                    cameras += (cameras.empty() ? "\"" : ", \"") + printable(item->name) + "\"";
            std::cout << "cameras " << (cameras.empty() ? "none" : cameras) << "\n";
            const Lens lens = input_lens(a.input, a.item);
            if (lens.known && lens.lowest == lens.highest)
                std::cout << "lens: vertical field of view " << lens.lowest << " degrees\n";
            else if (lens.known)
                std::cout << "lens: vertical field of view " << lens.lowest << " to "
                          << lens.highest << " degrees\n";
            else
                std::cout << "lens: not given by the input\n";
        }
        return kExitOk;
    });
}

} // namespace

// The options bind to fields of the argument struct, which parsing fills after this function has
// returned; the runner's copy of the shared pointer keeps them alive. The command belongs to
// `app`, which must outlive the runner. main pairs the runner with the last subcommand added, so
// exactly one must be added here.
RunCommand define_info(CLI::App &app) {
    auto a = std::make_shared<InfoArguments>();
    CLI::App *command = app.add_subcommand(
        kCommand, "print what an input holds without baking it: frames, frame rate, items, "
                  "cameras, modifiers and the lens of an imported camera");
    command->add_option("INPUT", a->input, "scene file (.json), .chan file, or glTF (.gltf, .glb)")
        ->required();
    command
        ->add_option("--item", a->item,
                     "for glTF input, the node to import (default: the first "
                     "camera)")
        ->type_name("NAME");
    command
        ->add_option("--fps", a->fps,
                     "frame rate of an imported move (default: 30 for .chan, the sample "
                     "spacing for glTF)")
        ->type_name("F");
    command->add_flag("--json", a->json, "print it as JSON");
    add_module_option(*command, a->module);
    return [a, command] { return run_info(*command, *a); };
}

} // namespace tavencam::cli
