/// Camera moves in glTF 2.0: reading one animated node's world motion (the writer of baked
/// shots is gltf_writer.h).
///
/// Reading (tinygltf parses the file): a .gltf with its buffers (files beside it or data
/// URIs) or a .glb. The node read is the one named by the caller, or else the first node
/// carrying a camera that an animation moves. Its translation and rotation channels and
/// those of its parents are sampled at every key time of any of them (LINEAR or STEP;
/// CUBICSPLINE is refused) and combined through the parents into world poses, converted
/// to the host's frame (exchange/conventions.h). The channels come from the first animation
/// that moves the node or a parent; a file that also has an animation named "Keyed" (as
/// the writer makes) gives that animation's channels first, so a baked shot reads
/// back as the motion that was keyed. Refused, with the file, the JSON path and the
/// problem: no camera, no animation, bad indices, mismatched sampler lengths, times that
/// do not increase, values that are not finite, mirrored transforms.
#ifndef TAVENCAM_EXCHANGE_GLTF_READER_H
#define TAVENCAM_EXCHANGE_GLTF_READER_H

#include "exchange/conventions.h"

#include <string>
#include <vector>

namespace tavencam::exchange {

/// The world motion of one node of a glTF file, in the host's frame.
struct GltfImport {
    std::string name;          ///< the node's name ("node N" when it has none)
    std::vector<double> times; ///< key times in seconds, increasing
    std::vector<Pose> world;   ///< world pose at each time (scene units, radians)
    bool camera = false;       ///< the node carries a camera
    double yfov_rad = 0.0;     ///< vertical field of view in radians; NaN unless perspective
    bool regular = false;      ///< at least two times, evenly spaced
    double spacing_s = 0.0;    ///< seconds between times when regular, else 0
};

/// Reads `path` (.gltf or .glb, told apart by the content). `item` names the node to read;
/// empty reads the first animated camera node. On failure returns false, leaves `out`
/// unchanged and sets `error` to "PATH: JSON-PATH: problem".
bool read_gltf_file(const std::string &path, const std::string &item, GltfImport &out,
                    std::string &error);

/// Reads glTF held in memory (JSON text or .glb bytes); `name` stands for the file in
/// messages and `base_dir` is where buffers named by relative URIs are looked for. Same
/// contract as `read_gltf_file`.
bool parse_gltf(const std::string &data, const std::string &name, const std::string &base_dir,
                const std::string &item, GltfImport &out, std::string &error);

} // namespace tavencam::exchange

#endif
