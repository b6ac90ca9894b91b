// `tavencam render`: loads a scene file, evaluates its frame range through the real module
// and writes the final motion of every item that carries a motion modifier.
#include "cli/commands.h"
#include "cli/motion_csv.h"
#include "host/host.h"
#include "host/scene_file.h"
#include "host/staged_files.h"

#include <cctype>
#include <filesystem>
#include <iostream>
#include <set>
#include <system_error>

namespace tavencam::cli {

namespace {

constexpr const char *kCommand = "render";
constexpr const char *kName = "tavencam render";

// Takes the one argument that is neither an option nor an option's value out of `args`.
bool take_scene_argument(std::vector<std::string> &args, std::string &scene, std::string &error) {
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--out" || arg == "--module") {
            rest.push_back(arg);
            if (i + 1 < args.size()) rest.push_back(args[++i]);
        } else if (arg.rfind("-", 0) == 0) {
            rest.push_back(arg);
        } else if (scene.empty()) {
            scene = arg;
        } else {
            error = "unexpected argument '" + arg + "' (one scene file only)";
            return false;
        }
    }
    args = rest;
    return true;
}

// A file name part made of the item's name: letters, digits, '-', '_' and '.' are kept,
// anything else becomes '_'; a name that would hide or climb ("", ".", "..") gets a prefix.
std::string safe_name(const std::string &name) {
    std::string safe;
    for (char ch : name) {
        const unsigned char u = static_cast<unsigned char>(ch);
        safe += std::isalnum(u) != 0 || ch == '-' || ch == '_' || ch == '.' ? ch : '_';
    }
    if (safe.empty() || safe.find_first_not_of('.') == std::string::npos) safe = "item" + safe;
    return safe;
}

struct Output {
    host::Item *item;
    std::string path;
    std::string csv;
};

// One motion file per item with a modifier: motion.csv for a single item, else
// motion_<name>.csv, numbered when two names come out the same.
std::vector<Output> plan_outputs(host::Host &host, const std::string &out_dir) {
    std::vector<Output> outputs;
    for (const auto &item : host.scene().items())
        if (!item->modifiers.empty()) outputs.push_back(Output{item.get(), "", kMotionCsvHeader});
    std::set<std::string> taken;
    for (Output &o : outputs) {
        std::string file = "motion.csv";
        if (outputs.size() > 1) {
            const std::string stem = "motion_" + safe_name(o.item->name);
            file = stem + ".csv";
            for (int n = 2; taken.count(file) != 0; ++n)
                file = stem + "_" + std::to_string(n) + ".csv";
        }
        taken.insert(file);
        o.path = (std::filesystem::path(out_dir) / file).string();
    }
    return outputs;
}

// Writes every file beside its place first and moves them in only once all are
// complete, so that a failure leaves none of them behind and runs into one folder at
// the same time each leave a whole set.
bool write_outputs(const std::vector<Output> &outputs, std::string &error) {
    host::StagedFiles files;
    for (const Output &o : outputs)
        if (!files.stage(o.path, o.csv, error)) return false;
    return files.commit(error);
}

} // namespace

const char *const kRenderUsage =
    "  SCENE           the scene file to render (as `tavencam demo` writes it)\n"
    "  --out DIR       directory for the motion files (default out/render)\n"
    "  --module FILE   module file to load (default: $TAVENCAM_MODULE, else the built one)\n";

int run_render(const std::vector<std::string> &arguments) {
    std::vector<std::string> args = arguments;
    std::string scene_path, error;
    ParsedOptions options;
    if (!take_scene_argument(args, scene_path, error) ||
        !parse_options(args, {"--out", "--module"}, {}, options, error))
        return command_usage_error(kCommand, error);
    if (options.help) return command_help(kCommand, "SCENE [--out DIR] [--module FILE]");
    if (scene_path.empty()) return command_usage_error(kCommand, "no scene file given");
    const std::string out_dir = options.has("--out") ? options.values["--out"] : "out/render";

    host::Host host;
    if (!host.load_module(module_path(options), error)) return command_failed(kCommand, error);
    if (!host::load_scene_file(host, scene_path, error)) return command_failed(kCommand, error);
    const LWSceneInfo &info = host.scene_info();
    if (info.frameEnd < info.frameStart)
        return command_failed(kCommand, scene_path + ": at /frame_range: the range [" +
                                            std::to_string(info.frameStart) + ", " +
                                            std::to_string(info.frameEnd) + "] holds no frame");
    std::vector<Output> outputs = plan_outputs(host, out_dir);
    if (outputs.empty())
        return command_failed(kCommand, scene_path + ": no item carries a motion modifier");

    for (int frame = info.frameStart; frame <= info.frameEnd; ++frame) {
        host.evaluate_frame(frame);
        for (Output &o : outputs) o.csv += motion_csv_row(frame, *o.item);
        if (frame == info.frameEnd) break; // the last frame may be INT_MAX
    }
    host.unload_module();
    for (const host::Diagnostic &d : host.diagnostics().all())
        std::cerr << kName << ": host check " << d.check << ": " << d.text << "\n";

    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    if (ec)
        return command_failed(kCommand,
                              out_dir + ": cannot create the directory (" + ec.message() + ")");
    if (!write_outputs(outputs, error)) return command_failed(kCommand, error);
    const long long frames = static_cast<long long>(info.frameEnd) - info.frameStart + 1;
    for (const Output &o : outputs)
        std::cout << "Wrote the final motion of \"" << o.item->name << "\" (" << frames
                  << " frames at " << info.framesPerSecond << " fps) to " << o.path << "\n";
    return kExitOk;
}

} // namespace tavencam::cli
