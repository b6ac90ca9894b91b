// `tavencam trail [INPUT]`: plays a scene (the demo scene without an input) with a modified
// item's "Motion Trail" switched on in its settings panel, places the module's trail
// object on the item and draws what it draws into DIR/trail.png (top and side views).
#include "cli/commands.h"
#include "cli/opened_input.h"
#include "host/custom_obj.h"
#include "pictures/viewport.h"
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
    std::string input; ///< "" for the demo scene
    std::string item;  ///< "" for the first modified item
    std::string out_dir = "out/demo";
    std::string module;
};

// The order of the steps matters: the trail is switched on before any frame is evaluated, the
// trail object is placed once the frames have played, and the picture is written while the scene
// still has its modifier.
int run_trail(const TrailOptions &options) {
    const std::string &out_dir = options.out_dir;
    std::string error;

    // The toolkit is built on the host, so it is declared after it and is destroyed first.
    host::Host host;
    host::PanelToolkit toolkit(host);
    return run_with_module(kCommand, host, options.module, [&] {
        Inspected open;
        if (!open_inspected(host, toolkit, options.input, options.item, open, error))
            return command_refused(kCommand, error);
        host::XPanel *panel = open.panel;
        host::Item &camera = *open.item;
        host::MotionModifier *modifier = open.modifier;
        const host::PanelOutcome on = toolkit.set_value(*panel, "Motion Trail", "on");
        if (!on.ok)
            return command_failed(kCommand, "cannot switch the motion trail on: " + on.error);

        const int first = host.scene_info().frameStart, last = host.scene_info().frameEnd;
        // Both ends are included, so a scene from 0 to 100 evaluates 101 frames; if the end lies
        // before the start, no frame is evaluated.
        for (int frame = first; frame <= last; ++frame) host.evaluate_frame(frame);
        auto trail = host::CustomObject::place(host, "TC_MotionTrail", &camera, error);
        if (trail == nullptr)
            return command_failed(kCommand, "cannot place the trail object: " + error);
        // The viewport keeps the draw calls it receives, so the trail object can be released
        // before the lines are counted and written to the picture.
        host::CustomObjViewport view;
        trail->draw(view);
        trail.reset();
        const std::size_t segments = view.calls_of(host::CustomObjCall::Kind::Line).size();

        std::error_code ec;
        // With the error_code overload a failure is reported through `ec` instead of an exception,
        // and a directory that already exists is no error.
        std::filesystem::create_directories(out_dir, ec);
        if (ec)
            return command_failed(kCommand,
                                  out_dir + ": cannot create the directory (" + ec.message() + ")");
        const std::string path = (std::filesystem::path(out_dir) / "trail.png").string();
        if (!pictures::write_viewport_png(host.scene(), view, path, error))
            return command_failed(kCommand, error);
        host.destroy(*modifier);
        // A line joins two frames, so the frame count is one more than the segment count: 50
        // segments read as "the last 51 of 101 frames".
        std::cout << "Drew "
                  << (options.input.empty() ? "the demo camera"
                                            : "\"" + printable(camera.name) + "\"")
                  << "'s motion trail (" << segments << " segments, the last " << segments + 1
                  << " of " << last - first + 1 << " frames) to " << path << "\n";
        return kExitOk;
    });
}

} // namespace

RunCommand define_trail(CLI::App &app) {
    // CLI11 writes into these fields when it parses, after this function has returned. The shared
    // pointer captured by the returned command keeps them alive until the command has run.
    auto options = std::make_shared<TrailOptions>();
    CLI::App *command = app.add_subcommand(
        kCommand, "play a scene (the demo scene without INPUT) with a modified item's motion "
                  "trail switched on and draw the trail object's lines in top and side views to "
                  "DIR/trail.png");
    command->add_option("INPUT", options->input,
                        "scene file (.json), .chan file or glTF to play (default: the demo scene)");
    command
        ->add_option("--item", options->item,
                     "the modified item whose trail to draw (default: the first)")
        ->type_name("NAME");
    command->add_option("--out", options->out_dir, "directory for trail.png")
        ->type_name("DIR")
        ->capture_default_str();
    add_module_option(*command, options->module);
    return [options] { return run_trail(*options); };
}

} // namespace tavencam::cli
