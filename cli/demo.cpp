// `tavencam demo`: the built-in demo scene through the real module.
#include "cli/commands.h"
#include "host/demo_scene.h"
#include "host/files.h"
#include "host/host.h"
#include "host/scene_file.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace tavencam::cli {

namespace {

constexpr double kDeg = 0.017453292519943295;
constexpr const char *kCsvHeader =
    "frame,time,pos_x,pos_y,pos_z,rot_h,rot_p,rot_b,off_x,off_y,off_z,off_h,off_p,off_b\n";

const Command &demo_command() {
    for (const Command &c : commands())
        if (std::string(c.name) == "demo") return c;
    return commands().front();
}

void append_number(std::string &line, double value) {
    char text[40];
    std::snprintf(text, sizeof text, ",%.10g", value);
    line += text;
}

/// One CSV row: final position, final rotation in degrees, offsets from the keyed motion.
std::string motion_row(int frame, const host::Item &item) {
    const host::FinalMotion &f = item.final_motion;
    const host::Vec3 kp = item.keyed_position(f.time);
    const host::Vec3 kr = item.keyed_rotation(f.time);
    std::string line = std::to_string(frame);
    append_number(line, f.time);
    append_number(line, f.position.x);
    append_number(line, f.position.y);
    append_number(line, f.position.z);
    append_number(line, f.rotation.x / kDeg);
    append_number(line, f.rotation.y / kDeg);
    append_number(line, f.rotation.z / kDeg);
    append_number(line, f.position.x - kp.x);
    append_number(line, f.position.y - kp.y);
    append_number(line, f.position.z - kp.z);
    append_number(line, (f.rotation.x - kr.x) / kDeg);
    append_number(line, (f.rotation.y - kr.y) / kDeg);
    append_number(line, (f.rotation.z - kr.z) / kDeg);
    line += "\n";
    return line;
}

int fail(const std::string &message) {
    std::cerr << "tavencam demo: " << message << "\n";
    return kExitFailure;
}

} // namespace

int run_demo(const std::vector<std::string> &args) {
    ParsedOptions options;
    std::string error;
    if (!parse_options(args, {"--out", "--module"}, {}, options, error)) {
        std::cerr << "tavencam demo: " << error
                  << "\nRun 'tavencam demo --help' for its options.\n";
        return kExitUsage;
    }
    if (options.help) {
        std::cout << "Usage: tavencam demo [--out DIR] [--module FILE]\n\n"
                  << demo_command().summary << ".\n\nOptions:\n"
                  << demo_command().usage;
        return kExitOk;
    }
    const std::string out_dir = options.has("--out") ? options.values["--out"] : "out/demo";
    const std::string module = module_path(options);

    host::Host host;
    if (!host.load_module(module, error)) return fail(error);
    host::Item &camera = host::build_demo_scene(host);
    host::MotionModifier *modifier = host.attach_motion(camera, error);
    if (modifier == nullptr) return fail("cannot put the motion modifier on the camera: " + error);

    std::string csv = kCsvHeader;
    for (int frame = 0; frame <= host::kDemoLastFrame; ++frame) {
        host.evaluate_frame(frame);
        csv += motion_row(frame, camera);
    }
    // The scene as it stands after the run, with the modifier's blocks, to be reloaded.
    const std::string scene = host::scene_text(host::capture_scene(host));
    host.unload_module();
    for (const host::Diagnostic &d : host.diagnostics().all())
        std::cerr << "tavencam demo: host check " << d.check << ": " << d.text << "\n";

    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    if (ec) return fail(out_dir + ": cannot create the directory (" + ec.message() + ")");
    const std::string path = (std::filesystem::path(out_dir) / "motion.csv").string();
    if (!host::write_file_atomically(path, csv, error)) return fail(error);
    const std::string scene_path = (std::filesystem::path(out_dir) / "scene.json").string();
    if (!host::write_file_atomically(scene_path, scene, error)) return fail(error);
    std::cout << "Wrote the camera's final motion (" << host::kDemoLastFrame + 1 << " frames at "
              << host::kDemoFrameRate << " fps) to " << path << "\nWrote the scene to "
              << scene_path << "\n";
    return kExitOk;
}

} // namespace tavencam::cli
