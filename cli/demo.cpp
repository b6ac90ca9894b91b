// `tavencam demo`: the built-in demo scene through the real module, baked into every format
// by the same code as `tavencam bake`, with the scene file beside it, all or nothing.
#include "cli/bake.h"
#include "cli/bake_output.h"
#include "cli/commands.h"
#include "cli/module_names.h"
#include "exchange/demo_scene.h"
#include "host/host.h"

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
    host::Host host;
    BakeResult result;
    const int status = run_with_module(kCommand, host, options.module, [&] {
        std::string error;
        host::Item &camera = exchange::build_demo_scene(host);
        if (host.attach_motion(camera, error, kMotionServerName) == nullptr)
            return command_failed(kCommand,
                                  "cannot put the motion modifier on the camera: " + error);
        BakeOutputs outputs;
        outputs.out_dir = options.out_dir;
        BakeOutputList list = format_outputs(outputs.formats, 1, result.notes);
        // The scene as it stands after the run, with the modifier's blocks, to be reloaded.
        list.push_back(scene_file_output("the demo scene, to bake again or edit"));
        if (!bake_scene(host, {&camera}, outputs, std::move(list), result, error))
            return command_failed(kCommand, error);
        return kExitOk;
    });
    if (status != kExitOk) return status;
    print_bake_result(kCommand, result);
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
