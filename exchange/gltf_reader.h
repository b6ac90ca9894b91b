/// Camera moves in glTF 2.0: reading one animated node's world motion (the writer of baked
/// shots is gltf_writer.h).
///
/// Reading (tinygltf parses the file): a .gltf with its buffers (files beside it or data
/// URIs) or a .glb. The node read is the one named by the caller, or else the first node
/// carrying a camera that an animation moves, or else the first camera (a still camera).
/// Its translation, rotation and scale tracks and those of its parents (LINEAR, STEP or
/// CUBICSPLINE) are combined through the parents into a world pose at any time, converted
/// to the host's frame (exchange/conventions.h). A parent's scale applies to the positions
/// below it; the node's own scale is left out (it sizes what the node holds, it does not
/// place it), with a note. Each node's path takes the animation that moves it; where
/// several animations move the same node and path, the one the caller names wins, else
/// one named "Keyed" (as the writer makes, so that a baked shot reads back as the motion
/// that was keyed), else the file is refused naming the candidates. A perspective camera's
/// lens comes with the motion. Refused, with the file, the JSON path and the problem: no
/// camera, an animation name that is not in the file, bad indices, sampler sizes that do
/// not fit their keys, times that do not increase, values that are not finite, a lens entry
/// that is not finite and positive, mirrored transforms.
#ifndef TAVENCAM_EXCHANGE_GLTF_READER_H
#define TAVENCAM_EXCHANGE_GLTF_READER_H

#include "exchange/conventions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavencam::exchange {

/// A perspective camera's lens as the file gives it.
struct GltfLens {
    bool perspective = false;  ///< the node carries a perspective camera
    double yfov_rad = 0.0;     ///< vertical field of view, radians
    double aspect_ratio = 0.0; ///< width over height; 0 when the file gives none
    double znear = 0.0;        ///< near plane, scene units
    double zfar = 0.0;         ///< far plane, scene units; 0 when the file gives none (infinite)
};

struct GltfChain;

/// The world motion of one node of a glTF file, in the host's frame.
struct GltfImport {
    std::string name; ///< the node's name ("node N" when it has none)
    /// Every key time of the tracks that move the node or its parents, in seconds,
    /// increasing; empty when nothing moves them (a still camera).
    std::vector<double> times;
    std::vector<Pose> world;           ///< world pose at each time, when asked for (`key_poses`)
    bool camera = false;               ///< the node carries a camera
    GltfLens lens;                     ///< its lens, when a perspective camera
    bool regular = false;              ///< at least two times, evenly spaced
    double spacing_s = 0.0;            ///< seconds between times when regular, else 0
    std::vector<std::string> files;    ///< the files of the buffers the glTF names
    std::vector<std::string> notes;    ///< what was read and left out, for the report
    std::shared_ptr<GltfChain> motion; ///< what places the node at any time
};

/// How to read a file.
struct GltfReadOptions {
    std::string item;      ///< the node to read; "" for the first animated camera
    std::string animation; ///< the animation that wins where several move a node's path
    bool key_poses = true; ///< fill `GltfImport::world` at every key time
};

/// Reads `path` (.gltf or .glb, told apart by the content). On failure returns false,
/// leaves `out` unchanged and sets `error` to "PATH: JSON-PATH: problem".
bool read_gltf_file(const std::string &path, const GltfReadOptions &options, GltfImport &out,
                    std::string &error);
/// The same with the node named `item` and the other options at their defaults.
bool read_gltf_file(const std::string &path, const std::string &item, GltfImport &out,
                    std::string &error);

/// Reads glTF held in memory (JSON text or .glb bytes); `name` stands for the file in
/// messages and `base_dir` is where buffers named by relative URIs are looked for. Same
/// contract as `read_gltf_file`.
bool parse_gltf(const std::string &data, const std::string &name, const std::string &base_dir,
                const GltfReadOptions &options, GltfImport &out, std::string &error);
bool parse_gltf(const std::string &data, const std::string &name, const std::string &base_dir,
                const std::string &item, GltfImport &out, std::string &error);

/// The read node's world pose at `time` (seconds; held before the first key and after the
/// last). False with "JSON-PATH: problem" when the transform there mirrors or scales to
/// nothing.
bool gltf_world_at(const GltfImport &in, double time, Pose &world, std::string &error);

/// The read node's world pose at each of `times` (as gltf_world_at gives it, exactly),
/// sampled on a few threads and handed to `take(first, poses, count)` in order of time,
/// a run of times at a time, on the calling thread. False with the problem at the earliest
/// time that has one, after the runs before it were handed on.
bool gltf_world_poses(const GltfImport &in, const std::vector<double> &times,
                      const std::function<void(std::size_t, const Pose *, std::size_t)> &take,
                      std::string &error);

/// Moves every key time within single-precision rounding of a frame at `fps` onto that
/// frame's time exactly, so that sampling at the frames meets the keys themselves.
void snap_gltf_key_times(GltfImport &in, double fps);

/// Whether `time` (seconds) lies within single-precision rounding of a whole frame n/fps,
/// and n: a file that stores times as 32-bit floats (float32(1/24) × 24 is 1.00000003)
/// keeps its frames whole.
bool whole_frame_of_time(double time, double fps, double &frame);

} // namespace tavencam::exchange

#endif
