// The input of a bake: our scene file, or a camera move imported from a .chan or glTF file
// as a camera item keyed once per sample, carrying the motion modifier at its defaults.
#include "cli/bake.h"
#include "cli/module_names.h"
#include "exchange/scene_file.h"

#include "exchange/chan_file.h"
#include "exchange/gltf_reader.h"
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

// Makes room in the item's tracks for `count` keys.
void reserve_keys(host::Item &item, std::size_t count) {
    for (int a = 0; a < 3; ++a) {
        item.position[a].reserve(count);
        item.rotation[a].reserve(count);
    }
}

// Keys a pose at `time`. The angles are moved to the equivalent ones nearest the previous
// key's, so that the keys interpolate the short way round and the module does not see a
// spin where the file only wrapped an angle.
void key_pose(host::Item &item, double time, const exchange::Pose &pose, double previous[3],
              bool first) {
    double hpb[3] = {pose.hpb[0], pose.hpb[1], pose.hpb[2]};
    if (!first) exchange::nearest_equivalent_hpb(hpb, previous);
    item.key_position(time, pose.position[0], pose.position[1], pose.position[2]);
    item.key_rotation(time, hpb[0], hpb[1], hpb[2]);
    for (int a = 0; a < 3; ++a) previous[a] = hpb[a];
}

// Sets the host's frame rate and the range first..last, refusing one too long.
bool set_range(host::Host &host, const std::string &path, double first, double last, double fps,
               std::string &error) {
    if (!(first <= last)) {
        error = path + ": the samples span no whole frame at " + host::message_number(fps) + " fps";
        return false;
    }
    if (last - first + 1.0 > kMaxImportedFrames || std::fabs(first) > 1e9 ||
        std::fabs(last) > 1e9) {
        error = path + ": the samples span frames " + host::message_number(first) + " to " +
                host::message_number(last) + ", more than " +
                host::message_number(kMaxImportedFrames) + " frames";
        return false;
    }
    host.set_frame_rate(fps);
    host.set_frame_range(static_cast<int>(first), static_cast<int>(last));
    return true;
}

// The frames a span of sample times covers at `fps`: a time within single-precision
// rounding of a frame is that frame (a file that stores times as 32-bit floats keeps its
// first and last frame); otherwise the first whole frame after the first time and the last
// before the last.
void frames_of_times(double first_time, double last_time, double fps, double &first, double &last) {
    if (!exchange::whole_frame_of_time(first_time, fps, first)) first = std::ceil(first_time * fps);
    if (!exchange::whole_frame_of_time(last_time, fps, last)) last = std::floor(last_time * fps);
}

bool attach(host::Host &host, host::Item &camera, std::string &error) {
    if (host.attach_motion(camera, error, kMotionServerName) != nullptr) return true;
    error = "cannot put the motion modifier on \"" + camera.name + "\": " + error;
    return false;
}

bool load_chan(host::Host &host, const std::string &path, const BakeInputOptions &options,
               BakeInput &input, std::string &error) {
    std::vector<exchange::ChanSample> samples;
    if (!exchange::read_chan_file(path, samples, error, options.chan_order)) return false;
    if (samples.empty()) {
        error = path + ": holds no sample";
        return false;
    }
    const double rate = options.fps.value_or(30.0);
    if (!options.fps) input.frame_rate_note = "a .chan holds no frame rate: --fps sets it";
    const double first = std::ceil(samples.front().frame), last = std::floor(samples.back().frame);
    if (!set_range(host, path, first, last, rate, error)) return false;
    host::Item &camera = host.scene().add_item(
        LWI_CAMERA, host::valid_utf8(std::filesystem::path(path).stem().string()));
    reserve_keys(camera, samples.size());
    double previous[3] = {0.0, 0.0, 0.0};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double time = samples[i].frame / rate;
        key_pose(camera, time, samples[i].pose, previous, i == 0);
        // The eighth column, where a line has it, keys the vertical field of view.
        if (std::isfinite(samples[i].vertical_fov_deg))
            camera.lens.vertical_fov_deg.set_key(time, samples[i].vertical_fov_deg);
    }
    return attach(host, camera, error);
}

// The frame rate that sample times `spacing_s` apart give: a rate within 1e-4 of a whole
// number of frames per second is that number, and one as near a whole number times
// 1000/1001 (23.976, 29.97, 59.94) is that, as single-precision times leave them a hair
// away.
double rate_of_spacing(double spacing_s) {
    const double rate = 1.0 / spacing_s;
    if (std::fabs(rate - std::round(rate)) < 1e-4 * rate) return std::round(rate);
    const double ntsc = rate * 1.001;
    if (std::fabs(ntsc - std::round(ntsc)) < 1e-4 * rate) return std::round(ntsc) * 1000.0 / 1001.0;
    return rate;
}

bool load_gltf(host::Host &host, const std::string &path, const BakeInputOptions &options,
               BakeInput &input, std::string &error) {
    exchange::GltfImport in;
    exchange::GltfReadOptions read;
    read.item = options.item;
    read.animation = options.animation;
    read.key_poses = false;
    if (!exchange::read_gltf_file(path, read, in, error)) return false;
    const std::string name = host::cut_for_message(in.name);
    double rate = 30.0;
    if (options.fps) {
        rate = *options.fps;
    } else if (in.times.empty()) {
        input.frame_rate_note = "nothing in the file moves \"" + name + "\": --fps sets it";
    } else if (in.regular && in.spacing_s > 0.0) {
        rate = rate_of_spacing(in.spacing_s);
        const std::string problem = host::frame_rate_problem(rate);
        if (!problem.empty()) {
            error = path + ": the samples of \"" + name + "\" lie " +
                    host::message_number(in.spacing_s) + " s apart, so " + problem +
                    "; give the rate with --fps";
            return false;
        }
    } else {
        error = path + ": the keys of \"" + name +
                "\" are not evenly spaced, so they give no frame rate; give one with --fps";
        return false;
    }
    exchange::snap_gltf_key_times(in, rate);
    double first = 0.0, last = 0.0;
    if (in.times.empty()) {
        // A still camera: nothing in the file gives its range.
        if (!options.frames) {
            error = path + ": no animation moves \"" + name +
                    "\" or its parents, so the file gives no frames; give them with --frames A-B";
            return false;
        }
        first = options.frames->first;
        last = options.frames->last;
    } else {
        frames_of_times(in.times.front(), in.times.back(), rate, first, last);
    }
    if (!set_range(host, path, first, last, rate, error)) return false;
    host::Item &camera =
        host.scene().add_item(in.camera ? LWI_CAMERA : LWI_OBJECT,
                              in.name.empty() ? "Camera" : host::valid_utf8(in.name));
    // One key per frame, the file's motion sampled at the frame's time.
    const std::size_t frames = static_cast<std::size_t>(last - first + 1.0);
    reserve_keys(camera, frames);
    std::vector<double> times(frames);
    for (std::size_t k = 0; k < frames; ++k)
        times[k] = host.frame_time(static_cast<int>(first + static_cast<double>(k)));
    // Keyed as the poses come, while the later ones are still being sampled.
    double previous[3] = {0.0, 0.0, 0.0};
    const auto take = [&](std::size_t first_pose, const exchange::Pose *world, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t k = first_pose + i;
            key_pose(camera, times[k], world[i], previous, k == 0);
        }
    };
    if (!exchange::gltf_world_poses(in, times, take, error)) {
        error = path + ": " + error;
        return false;
    }
    if (in.lens.perspective) {
        camera.lens.vertical_fov_deg.set_key(host.frame_time(static_cast<int>(first)),
                                             in.lens.yfov_rad / exchange::kDeg);
        if (in.lens.aspect_ratio > 0.0) camera.lens.aspect_ratio = in.lens.aspect_ratio;
        camera.lens.near_plane = in.lens.znear;
        if (in.lens.zfar > 0.0) camera.lens.far_plane = in.lens.zfar;
    }
    input.files.insert(input.files.end(), in.files.begin(), in.files.end());
    input.notes.insert(input.notes.end(), in.notes.begin(), in.notes.end());
    return attach(host, camera, error);
}

} // namespace

bool load_bake_input(host::Host &host, const std::string &path, const BakeInputOptions &options,
                     BakeInput &input, std::string &error) {
    if (options.fps && !host::frame_rate_problem(*options.fps).empty()) {
        error = "--fps: " + host::frame_rate_problem(*options.fps);
        return false;
    }
    input = BakeInput{};
    input.files.push_back(path);
    const std::string ext = lower_extension(path);
    if (ext == ".json") {
        if (options.fps) {
            error = "--fps is for .chan and glTF input; " + path +
                    " is a scene file, which holds its own frame rate";
            return false;
        }
        return exchange::load_scene_file(host, path, error);
    }
    if (ext == ".chan") return load_chan(host, path, options, input, error);
    if (ext == ".gltf" || ext == ".glb") return load_gltf(host, path, options, input, error);
    error = path + ": unknown kind of input (" +
            (ext.empty() ? "no extension" : "\"" + ext + "\"") +
            "); bake reads a scene file (.json), a .chan file, or glTF (.gltf, .glb)";
    return false;
}

bool load_bake_input(host::Host &host, const std::string &path, std::optional<double> fps,
                     const std::string &item, std::string &error) {
    BakeInputOptions options;
    options.fps = fps;
    options.item = item;
    BakeInput input;
    return load_bake_input(host, path, options, input, error);
}

} // namespace tavencam::cli
