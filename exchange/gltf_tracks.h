/// The glTF reader's tracks (gltf_reader.cpp): a node's translation or rotation as the
/// file's accessors hold it, preferring the double-precision keys the writer leaves in a
/// sampler's extras, and its value at any time. Parsed by tinygltf.
#ifndef TAVENCAM_EXCHANGE_GLTF_TRACKS_H
#define TAVENCAM_EXCHANGE_GLTF_TRACKS_H

#include <tiny_gltf.h>

#include <string>
#include <vector>

namespace tavencam::exchange::gltf {

/// A failure of the reader: the JSON path and the problem.
struct Problem {
    std::string where; ///< JSON path, e.g. "animations[0].samplers[1].output"
    std::string what;  ///< the problem, in words
};

/// `value` in full precision (17 significant digits), for messages.
std::string number_text(double value);

/// A sampled translation or scale (3 values a key) or rotation (4) of one node.
struct Track {
    std::vector<double> times; ///< seconds, increasing
    /// Components, key after key (scene units, unit quaternions or scale factors); for a
    /// CUBICSPLINE track each key holds its in-tangent, its value and its out-tangent, the
    /// tangents in units per second.
    std::vector<double> values;
    int components = 0; ///< 3 (translation, scale) or 4 (rotation)
    bool step = false;  ///< STEP
    bool cubic = false; ///< CUBICSPLINE; neither: LINEAR
    /// The key after the time sampled last: a hint for the next sample, which is mostly
    /// in the same segment or the next (times are sampled in order). It changes no result.
    mutable std::size_t hint = 0;
};

/// Reads channel `channel` of animation `animation` into `track` (`components` values a
/// key). False with the problem when the sampler, its accessors or its keys are bad: for
/// CUBICSPLINE, an output that does not hold three values (in-tangent, value, out-tangent)
/// for each key time.
bool read_track(const tinygltf::Model &model, int animation, int channel, int components,
                Track &track, Problem &problem);

/// The value of a track at time t: the key itself at a key time, held before the first and
/// after the last key, else interpolated: LINEAR spherically, the short way, for rotations;
/// CUBICSPLINE as glTF 2.0 defines it, the Hermite cubic of the two keys' values and
/// tangents with the tangents scaled by the keys' interval, rotations normalised after.
void sample_track(const Track &track, double t, double out[4]);

/// The same with the hint kept by the caller (`hint` as Track::hint), so that several
/// threads may sample one track at once.
void sample_track(const Track &track, double t, double out[4], std::size_t &hint);

} // namespace tavencam::exchange::gltf

#endif
