// `tavencam demo`: the built-in demo scene through the real module, baked into every format
// by the same code as `tavencam bake`, with the scene file beside it, all or nothing.
#include "cli/bake.h"
#include "cli/commands.h"
#include "cli/module_names.h"
#include "exchange/demo_scene.h"
#include "host/host.h"
#include "exchange/scene_file.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>

namespace tavencam::cli {

namespace {

constexpr const char *kCommand = "demo";

struct DemoOptions {
    std::string out_dir = "out/demo";
    std::string module;
};

int run_demo(const DemoOptions &options) {
    std::string error;
    host::Host host;
    if (!host.load_module(module_path(options.module), error))
        return command_failed(kCommand, error);
    host::Item &camera = exchange::build_demo_scene(host);
    if (host.attach_motion(camera, error, kMotionServerName) == nullptr)
        return command_failed(kCommand, "cannot put the motion modifier on the camera: " + error);

    // The scene as it stands after the run, with the modifier's blocks, to be reloaded.
    auto scene_file = [&host](files::StagedFiles &files, const std::string &out_dir,
                              std::vector<std::string> &lines, std::string &message) {
        const std::string path = (std::filesystem::path(out_dir) / "scene.json").string();
        std::FILE *out = files.open(path, message);
        if (out == nullptr) return false;
        const std::string text = exchange::scene_text(exchange::capture_scene(host));
        std::fwrite(text.data(), 1, text.size(), out);
        lines.push_back("Wrote " + path + ": the demo scene, to bake again or edit");
        return true;
    };
    BakeOutputs outputs;
    outputs.out_dir = options.out_dir;
    BakeResult result;
    if (!bake_scene(host, {&camera}, outputs, result, error, scene_file))
        return command_failed(kCommand, error);
    host.unload_module();
    for (const host::Diagnostic &d : host.diagnostics().all())
        std::cerr << "tavencam demo: host check " << d.check << ": " << printable(d.text) << "\n";
    for (const std::string &note : result.notes)
        std::cerr << "tavencam demo: " << printable(note) << "\n";
    for (const std::string &line : result.lines) std::cout << printable(line) << "\n";
    return kExitOk;
}

} // namespace

RunCommand define_demo(CLI::App &app) {
    auto options = std::make_shared<DemoOptions>();
    CLI::App *command = app.add_subcommand(
        kCommand, "bake the built-in demo scene with the motion modifier on its camera into "
                  "every format (as `tavencam bake` writes them) and write the scene file");
    command->add_option("--out", options->out_dir, "folder for the outputs")
        ->type_name("DIR")
        ->capture_default_str();
    add_module_option(*command, options->module);
    return [options] { return run_demo(*options); };
}

} // namespace tavencam::cli
