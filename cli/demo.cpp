// `tavencam demo`: the built-in demo scene through the real module.
#include "cli/commands.h"
#include "cli/motion_csv.h"
#include "host/demo_scene.h"
#include "host/host.h"
#include "host/scene_file.h"
#include "host/staged_files.h"

#include <filesystem>
#include <iostream>
#include <system_error>

namespace tavencam::cli {

namespace {

constexpr const char *kCommand = "demo";

} // namespace

int run_demo(const std::vector<std::string> &args) {
    ParsedOptions options;
    std::string error;
    if (!parse_options(args, {"--out", "--module"}, {}, options, error))
        return command_usage_error(kCommand, error);
    if (options.help) return command_help(kCommand, "[--out DIR] [--module FILE]");
    const std::string out_dir = options.has("--out") ? options.values["--out"] : "out/demo";
    const std::string module = module_path(options);

    host::Host host;
    if (!host.load_module(module, error)) return command_failed(kCommand, error);
    host::Item &camera = host::build_demo_scene(host);
    host::MotionModifier *modifier = host.attach_motion(camera, error);
    if (modifier == nullptr)
        return command_failed(kCommand, "cannot put the motion modifier on the camera: " + error);

    std::string csv = kMotionCsvHeader;
    for (int frame = 0; frame <= host::kDemoLastFrame; ++frame) {
        host.evaluate_frame(frame);
        csv += motion_csv_row(frame, camera);
    }
    // The scene as it stands after the run, with the modifier's blocks, to be reloaded.
    const std::string scene = host::scene_text(host::capture_scene(host));
    host.unload_module();
    for (const host::Diagnostic &d : host.diagnostics().all())
        std::cerr << "tavencam demo: host check " << d.check << ": " << d.text << "\n";

    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    if (ec)
        return command_failed(kCommand,
                              out_dir + ": cannot create the directory (" + ec.message() + ")");
    // Both files are written and moved into place together: a failure leaves the folder
    // as it was, never a new motion beside an old scene.
    const std::string path = (std::filesystem::path(out_dir) / "motion.csv").string();
    const std::string scene_path = (std::filesystem::path(out_dir) / "scene.json").string();
    host::StagedFiles files;
    if (!files.stage(path, csv, error) || !files.stage(scene_path, scene, error) ||
        !files.commit(error))
        return command_failed(kCommand, error);
    std::cout << "Wrote the camera's final motion (" << host::kDemoLastFrame + 1 << " frames at "
              << host::kDemoFrameRate << " fps) to " << path << "\nWrote the scene to "
              << scene_path << "\n";
    return kExitOk;
}

} // namespace tavencam::cli
