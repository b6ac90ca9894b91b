// `tavencam trail`: plays the demo scene with the camera's "Motion Trail" switched on in
// its settings panel, places the module's trail object on the camera and draws what it
// draws into DIR/trail.png (top and side views).
#include "cli/commands.h"
#include "cli/module_names.h"
#include "host/custom_obj.h"
#include "pictures/viewport.h"
#include "exchange/demo_scene.h"
#include "host/host.h"
#include "host/xpanel.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace tavencam::cli {

namespace {

constexpr const char *kCommand = "trail";

struct TrailOptions {
    std::string out_dir = "out/demo";
    std::string module;
};

int run_trail(const TrailOptions &options) {
    const std::string &out_dir = options.out_dir;
    std::string error;

    host::Host host;
    host::PanelToolkit toolkit(host);
    if (!host.load_module(module_path(options.module), error))
        return command_failed(kCommand, error);
    host::Item &camera = exchange::build_demo_scene(host);
    host::MotionModifier *modifier = host.attach_motion(camera, error, kMotionServerName);
    if (modifier == nullptr)
        return command_failed(kCommand, "cannot put the motion modifier on the camera: " + error);
    LWInterface ui{};
    host::XPanel *panel =
        host.open_settings(*modifier, ui) == AFUNC_OK ? toolkit.panel_from(ui.panel) : nullptr;
    if (panel == nullptr)
        return command_failed(kCommand, "the motion modifier's settings panel does not open");
    const host::PanelOutcome on = toolkit.set_value(*panel, "Motion Trail", "on");
    if (!on.ok) return command_failed(kCommand, "cannot switch the motion trail on: " + on.error);

    for (int frame = 0; frame <= exchange::kDemoLastFrame; ++frame) host.evaluate_frame(frame);
    auto trail = host::CustomObject::place(host, "TC_MotionTrail", &camera, error);
    if (trail == nullptr)
        return command_failed(kCommand, "cannot place the trail object: " + error);
    host::CustomObjViewport view;
    trail->draw(view);
    trail.reset();
    const std::size_t segments = view.calls_of(host::CustomObjCall::Kind::Line).size();

    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    if (ec)
        return command_failed(kCommand,
                              out_dir + ": cannot create the directory (" + ec.message() + ")");
    const std::string path = (std::filesystem::path(out_dir) / "trail.png").string();
    if (!pictures::write_viewport_png(host.scene(), view, path, error))
        return command_failed(kCommand, error);
    host.destroy(*modifier);
    host.unload_module();
    std::cout << "Drew the demo camera's motion trail (" << segments << " segments, the last "
              << segments + 1 << " of " << exchange::kDemoLastFrame + 1 << " frames) to " << path
              << "\n";
    return kExitOk;
}

} // namespace

RunCommand define_trail(CLI::App &app) {
    auto options = std::make_shared<TrailOptions>();
    CLI::App *command = app.add_subcommand(
        kCommand, "play the demo scene with the camera's motion trail switched on and draw the "
                  "trail object's lines in top and side views to DIR/trail.png");
    command->add_option("--out", options->out_dir, "directory for trail.png")
        ->type_name("DIR")
        ->capture_default_str();
    add_module_option(*command, options->module);
    return [options] { return run_trail(*options); };
}

} // namespace tavencam::cli
