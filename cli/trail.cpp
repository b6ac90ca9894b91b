// `tavencam trail`: plays the demo scene with the camera's "Motion Trail" switched on in
// its settings panel, places the module's trail object on the camera and draws what it
// draws into DIR/trail.png (top and side views).
#include "cli/commands.h"
#include "host/custom_obj.h"
#include "host/demo_scene.h"
#include "host/host.h"
#include "host/xpanel.h"

#include <filesystem>
#include <iostream>
#include <system_error>

namespace tavencam::cli {

namespace {

constexpr const char *kCommand = "trail";

} // namespace

const char *const kTrailUsage =
    "  --out DIR       directory for trail.png (default out/demo)\n"
    "  --module FILE   module file to load (default: $TAVENCAM_MODULE, else the built one)\n";

int run_trail(const std::vector<std::string> &args) {
    ParsedOptions options;
    std::string error;
    if (!parse_options(args, {"--out", "--module"}, {}, options, error))
        return command_usage_error(kCommand, error);
    if (options.help) return command_help(kCommand, "[--out DIR] [--module FILE]");
    const std::string out_dir = options.has("--out") ? options.values["--out"] : "out/demo";

    host::Host host;
    host::PanelToolkit toolkit(host);
    if (!host.load_module(module_path(options), error)) return command_failed(kCommand, error);
    host::Item &camera = host::build_demo_scene(host);
    host::MotionModifier *modifier = host.attach_motion(camera, error);
    if (modifier == nullptr)
        return command_failed(kCommand, "cannot put the motion modifier on the camera: " + error);
    LWInterface ui{};
    host::XPanel *panel =
        host.open_settings(*modifier, ui) == AFUNC_OK ? toolkit.panel_from(ui.panel) : nullptr;
    if (panel == nullptr)
        return command_failed(kCommand, "the motion modifier's settings panel does not open");
    const host::PanelOutcome on = toolkit.set_value(*panel, "Motion Trail", "on");
    if (!on.ok) return command_failed(kCommand, "cannot switch the motion trail on: " + on.error);

    for (int frame = 0; frame <= host::kDemoLastFrame; ++frame) host.evaluate_frame(frame);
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
    if (!host::write_viewport_png(host.scene(), view, path, error))
        return command_failed(kCommand, error);
    host.destroy(*modifier);
    host.unload_module();
    std::cout << "Drew the demo camera's motion trail (" << segments << " segments, the last "
              << segments + 1 << " of " << host::kDemoLastFrame + 1 << " frames) to " << path
              << "\n";
    return kExitOk;
}

} // namespace tavencam::cli
