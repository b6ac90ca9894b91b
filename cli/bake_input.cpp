// The input of a bake: our scene file, or a camera move imported from a .chan or glTF file
// as a camera item keyed once per sample, carrying the motion modifier at its defaults.
#include "cli/bake.h"
#include "host/scene_file.h"

#include "host/chan_file.h"
#include "host/gltf_file.h"
#include "host/value_rules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <limits>

namespace tavencam::cli {

namespace {

/// Longest frame range an imported move may span (about 9 hours at 30 fps).
constexpr double kMaxImportedFrames = 1000000.0;

std::string lower_extension(const std::string &path) {
    std::string ext = std::filesystem::path(path).extension().string();
    for (char &c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// Keys a pose at `time`. The angles are moved to the equivalent ones nearest the previous
// key's, so that the keys interpolate the short way round and the module does not see a
// spin where the file only wrapped an angle.
void key_pose(host::Item &item, double time, const host::Pose &pose, double previous[3],
              bool first) {
    double hpb[3] = {pose.hpb[0], pose.hpb[1], pose.hpb[2]};
    if (!first) host::nearest_equivalent_hpb(hpb, previous);
    item.key_position(time, pose.position[0], pose.position[1], pose.position[2]);
    item.key_rotation(time, hpb[0], hpb[1], hpb[2]);
    for (int a = 0; a < 3; ++a) previous[a] = hpb[a];
}

// The frames whose times lie within [first_time, last_time] at `fps`.
bool imported_range(host::Host &host, const std::string &path, double first_time, double last_time,
                    double fps, std::string &error) {
    const double a = std::ceil(first_time * fps - 1e-9);
    const double b = std::floor(last_time * fps + 1e-9);
    if (!(a <= b)) {
        error = path + ": the samples span no whole frame at " + host::message_number(fps) + " fps";
        return false;
    }
    if (b - a + 1.0 > kMaxImportedFrames || std::fabs(a) > 1e9 || std::fabs(b) > 1e9) {
        error = path + ": the samples span frames " + host::message_number(a) + " to " +
                host::message_number(b) + ", more than " +
                host::message_number(kMaxImportedFrames) + " frames";
        return false;
    }
    host.set_frame_rate(fps);
    host.set_frame_range(static_cast<int>(a), static_cast<int>(b));
    return true;
}

bool attach(host::Host &host, host::Item &camera, std::string &error) {
    if (host.attach_motion(camera, error) != nullptr) return true;
    error = "cannot put the motion modifier on \"" + camera.name + "\": " + error;
    return false;
}

bool load_chan(host::Host &host, const std::string &path, std::optional<double> fps,
               std::string &error) {
    std::vector<host::ChanSample> samples;
    if (!host::read_chan_file(path, samples, error)) return false;
    if (samples.empty()) {
        error = path + ": holds no sample";
        return false;
    }
    const double rate = fps.value_or(30.0);
    double first = samples.front().frame, last = first;
    for (const host::ChanSample &s : samples) {
        first = std::min(first, s.frame);
        last = std::max(last, s.frame);
    }
    if (!imported_range(host, path, first / rate, last / rate, rate, error)) return false;
    host::Item &camera = host.scene().add_item(
        LWI_CAMERA, host::valid_utf8(std::filesystem::path(path).stem().string()));
    double previous[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < samples.size(); ++i)
        key_pose(camera, samples[i].frame / rate, samples[i].pose, previous, i == 0);
    return attach(host, camera, error);
}

bool load_gltf(host::Host &host, const std::string &path, std::optional<double> fps,
               const std::string &item, std::string &error) {
    host::GltfImport in;
    if (!host::read_gltf_file(path, item, in, error)) return false;
    if (in.times.empty() || in.times.size() != in.world.size()) {
        error = path + ": the animation holds no sample";
        return false;
    }
    double rate = 0.0;
    if (fps) {
        rate = *fps;
    } else if (in.regular && in.spacing_s > 0.0) {
        // Sample times are stored as 32-bit floats: a spacing of 1/24 s reads back as a
        // rate a hair away from 24. A rate that close to a whole number is that number.
        rate = 1.0 / in.spacing_s;
        if (std::fabs(rate - std::round(rate)) < 1e-4 * rate) rate = std::round(rate);
        const std::string problem = host::frame_rate_problem(rate);
        if (!problem.empty()) {
            error = path + ": the samples of \"" + host::cut_for_message(in.name) + "\" lie " +
                    host::message_number(in.spacing_s) + " s apart, so " + problem +
                    "; give the rate with --fps";
            return false;
        }
    } else {
        error = path + ": the samples of \"" + host::cut_for_message(in.name) +
                "\" are not evenly spaced, so they give no frame rate; give one with --fps";
        return false;
    }
    if (!imported_range(host, path, in.times.front(), in.times.back(), rate, error)) return false;
    host::Item &camera =
        host.scene().add_item(in.camera ? LWI_CAMERA : LWI_OBJECT,
                              in.name.empty() ? "Camera" : host::valid_utf8(in.name));
    double previous[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < in.times.size(); ++i)
        key_pose(camera, in.times[i], in.world[i], previous, i == 0);
    return attach(host, camera, error);
}

} // namespace

bool load_bake_input(host::Host &host, const std::string &path, std::optional<double> fps,
                     const std::string &item, std::string &error) {
    if (fps && !host::frame_rate_problem(*fps).empty()) {
        error = "--fps: " + host::frame_rate_problem(*fps);
        return false;
    }
    const std::string ext = lower_extension(path);
    if (ext == ".json") {
        if (fps) {
            error = "--fps is for .chan and glTF input; " + path +
                    " is a scene file, which holds its own frame rate";
            return false;
        }
        return host::load_scene_file(host, path, error);
    }
    if (ext == ".chan") {
        return load_chan(host, path, fps, error);
    }
    if (ext == ".gltf" || ext == ".glb") {
        return load_gltf(host, path, fps, item, error);
    }
    error = path + ": unknown kind of input (" +
            (ext.empty() ? "no extension" : "\"" + ext + "\"") +
            "); bake reads a scene file (.json), a .chan file, or glTF (.gltf, .glb)";
    return false;
}

} // namespace tavencam::cli
