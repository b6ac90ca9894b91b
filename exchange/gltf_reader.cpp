// glTF camera moves: reading one node's world motion (tinygltf) and writing baked shots
// (nlohmann-json for the JSON, the binary buffer streamed).
//
// Index
//   Shared helpers   number text, seeking in large files, one-line messages
//   Accessors        the reader's failures, an accessor's values, the double-precision
//                    keys the writer leaves in a sampler's extras
//   Tracks           a node's sampled translation or rotation, its value at a time
//   World poses      affine transforms, the chain from the node to its root, the node's
//                    world pose in the host's frame
//   The model        choosing the node and its animation, reading its motion
//   Entry points     parse_gltf and read_gltf_file
//   Writing          the buffer's streams, GltfShotWriter: its frames, flushed in blocks,
//                    and the JSON it finishes with
#include "exchange/gltf_reader.h"
#include "files/files.h"

#include <tiny_gltf.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <sstream>

namespace tavencam::exchange {

using files::read_whole_file;

// --- shared helpers --------------------------------------------------------------------

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

std::string number_text(double value) {
    std::ostringstream out;
    out.precision(17);
    out << value;
    return out.str();
}

bool seek_to(std::FILE *file, std::uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// One line from tinygltf's messages (they may hold several, each ending in a newline).
std::string one_line(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) {
        text.pop_back();
    }
    for (char &c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

// --- accessors -------------------------------------------------------------------------

// A failure of the reader: the JSON path and the problem.
struct Problem {
    std::string where; // JSON path, e.g. "animations[0].samplers[1].output"
    std::string what;  // the problem, in words
};

// Images are never needed: accept them unread.
bool skip_image(tinygltf::Image *, const int, std::string *, std::string *, int, int,
                const unsigned char *, int, void *) {
    return true;
}

const char *type_name(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return "SCALAR";
    case TINYGLTF_TYPE_VEC2:
        return "VEC2";
    case TINYGLTF_TYPE_VEC3:
        return "VEC3";
    case TINYGLTF_TYPE_VEC4:
        return "VEC4";
    case TINYGLTF_TYPE_MAT2:
        return "MAT2";
    case TINYGLTF_TYPE_MAT3:
        return "MAT3";
    case TINYGLTF_TYPE_MAT4:
        return "MAT4";
    default:
        return "unknown";
    }
}

int components_of(int type) {
    switch (type) {
    case TINYGLTF_TYPE_SCALAR:
        return 1;
    case TINYGLTF_TYPE_VEC3:
        return 3;
    case TINYGLTF_TYPE_VEC4:
        return 4;
    default:
        return 0;
    }
}

// One component of an accessor: a float, or a normalised integer (rotations only).
double component_value(const unsigned char *at, int component_type) {
    switch (component_type) {
    case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        float f;
        std::memcpy(&f, at, sizeof f);
        return f;
    }
    case TINYGLTF_COMPONENT_TYPE_BYTE: {
        std::int8_t v;
        std::memcpy(&v, at, sizeof v);
        return std::max(v / 127.0, -1.0);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return *at / 255.0;
    case TINYGLTF_COMPONENT_TYPE_SHORT: {
        std::int16_t v;
        std::memcpy(&v, at, sizeof v);
        return std::max(v / 32767.0, -1.0);
    }
    case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        std::uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return v / 65535.0;
    }
    default:
        return kNaN;
    }
}

// The values of an accessor of `type`, component after component. `where` is the JSON
// path that refers to it.
bool read_accessor(const tinygltf::Model &model, int index, int type, bool allow_normalized,
                   const std::string &where, std::vector<double> &values, Problem &problem) {
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) {
        problem = {where, "refers to accessor " + std::to_string(index) + ", which is missing"};
        return false;
    }
    const tinygltf::Accessor &accessor = model.accessors[index];
    const std::string path = where + " (accessors[" + std::to_string(index) + "])";
    if (accessor.sparse.isSparse) {
        problem = {path, "sparse accessors are not supported"};
        return false;
    }
    if (accessor.type != type) {
        problem = {path, std::string("type is ") + type_name(accessor.type) + ", expected " +
                             type_name(type)};
        return false;
    }
    const int ct = accessor.componentType;
    const bool normalized_int =
        allow_normalized && accessor.normalized &&
        (ct == TINYGLTF_COMPONENT_TYPE_BYTE || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
         ct == TINYGLTF_COMPONENT_TYPE_SHORT || ct == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    if (ct != TINYGLTF_COMPONENT_TYPE_FLOAT && !normalized_int) {
        problem = {path, "component type " + std::to_string(ct) +
                             " is not supported here (5126, float" +
                             (allow_normalized ? ", or a normalised integer" : "") + ")"};
        return false;
    }
    if (accessor.count == 0) {
        problem = {path, "holds no values"};
        return false;
    }
    const int components = components_of(type);
    const std::size_t count = accessor.count;
    if (accessor.bufferView < 0) {
        // Allowed by glTF (all values zero) but never a usable key track.
        problem = {path, "has no buffer view: its values are all zero"};
        return false;
    }
    if (accessor.bufferView >= static_cast<int>(model.bufferViews.size())) {
        problem = {path, "refers to buffer view " + std::to_string(accessor.bufferView) +
                             ", which is missing"};
        return false;
    }
    const tinygltf::BufferView &view = model.bufferViews[accessor.bufferView];
    const std::string view_path = "bufferViews[" + std::to_string(accessor.bufferView) + "]";
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
        problem = {view_path,
                   "refers to buffer " + std::to_string(view.buffer) + ", which is missing"};
        return false;
    }
    const std::vector<unsigned char> &data = model.buffers[view.buffer].data;
    if (view.byteOffset > data.size() || view.byteLength > data.size() - view.byteOffset) {
        problem = {view_path, "bytes " + std::to_string(view.byteOffset) + " to " +
                                  std::to_string(view.byteOffset + view.byteLength) +
                                  " lie outside its buffer of " + std::to_string(data.size()) +
                                  " bytes"};
        return false;
    }
    const int stride = accessor.ByteStride(view);
    const std::size_t component_size =
        static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(static_cast<std::uint32_t>(ct)));
    const std::size_t element_size = component_size * static_cast<std::size_t>(components);
    if (stride <= 0 || static_cast<std::size_t>(stride) < element_size) {
        problem = {view_path,
                   "byte stride " + std::to_string(view.byteStride) + " is smaller than one value"};
        return false;
    }
    // Each value takes at least a byte: a larger count or offset cannot fit (and would
    // overflow the sum below).
    const bool too_many = count > view.byteLength || accessor.byteOffset > view.byteLength;
    const std::size_t needed =
        too_many
            ? 0
            : accessor.byteOffset + static_cast<std::size_t>(stride) * (count - 1) + element_size;
    if (too_many || needed > view.byteLength) {
        problem = {path, std::to_string(count) + " values from byte " +
                             std::to_string(accessor.byteOffset) + " do not fit in " + view_path +
                             " of " + std::to_string(view.byteLength) + " bytes"};
        return false;
    }
    values.resize(count * static_cast<std::size_t>(components));
    const unsigned char *base = data.data() + view.byteOffset + accessor.byteOffset;
    for (std::size_t k = 0; k < count; ++k) {
        for (int c = 0; c < components; ++c) {
            const double v = component_value(base + k * static_cast<std::size_t>(stride) +
                                                 static_cast<std::size_t>(c) * component_size,
                                             ct);
            if (!std::isfinite(v)) {
                problem = {path, "value " + std::to_string(k) + " is not finite"};
                return false;
            }
            values[k * static_cast<std::size_t>(components) + static_cast<std::size_t>(c)] = v;
        }
    }
    return true;
}

// The double-precision copy of single-precision keys that the writer leaves in a
// sampler's extras, when it is there and agrees with the keys; otherwise `values` stays.
void prefer_float64(const tinygltf::Model &model, const tinygltf::Value &extras, const char *which,
                    std::vector<double> &values) {
    if (!extras.IsObject() || !extras.Has("float64")) return;
    const tinygltf::Value &copy = extras.Get("float64");
    if (!copy.IsObject() || !copy.Has(which) || !copy.Get(which).IsInt()) return;
    const int index = copy.Get(which).GetNumberAsInt();
    if (index < 0 || index >= static_cast<int>(model.bufferViews.size())) return;
    const tinygltf::BufferView &view = model.bufferViews[index];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) return;
    const std::vector<unsigned char> &data = model.buffers[view.buffer].data;
    if (view.byteLength != values.size() * sizeof(double) || view.byteOffset > data.size() ||
        view.byteLength > data.size() - view.byteOffset) {
        return;
    }
    std::vector<double> precise(values.size());
    std::memcpy(precise.data(), data.data() + view.byteOffset, view.byteLength);
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!std::isfinite(precise[i]) ||
            static_cast<float>(precise[i]) != static_cast<float>(values[i])) {
            return;
        }
    }
    values = std::move(precise);
}

// --- tracks ----------------------------------------------------------------------------

// A sampled translation (3 values a key) or rotation (4) of one node.
struct Track {
    std::vector<double> times;  // seconds, increasing
    std::vector<double> values; // components, key after key (scene units or unit quaternions)
    int components = 0;         // 3 (translation) or 4 (rotation)
    bool step = false;          // STEP, else LINEAR
};

bool read_track(const tinygltf::Model &model, int animation, int channel, int components,
                Track &track, Problem &problem) {
    const tinygltf::Animation &anim = model.animations[animation];
    const std::string anim_path = "animations[" + std::to_string(animation) + "]";
    const int s = anim.channels[channel].sampler;
    if (s < 0 || s >= static_cast<int>(anim.samplers.size())) {
        problem = {anim_path + ".channels[" + std::to_string(channel) + "].sampler",
                   "refers to sampler " + std::to_string(s) + ", which is missing"};
        return false;
    }
    const tinygltf::AnimationSampler &sampler = anim.samplers[s];
    const std::string path = anim_path + ".samplers[" + std::to_string(s) + "]";
    if (sampler.interpolation == "CUBICSPLINE") {
        problem = {path + ".interpolation",
                   "CUBICSPLINE is not supported (LINEAR and STEP are); bake the curve to "
                   "LINEAR keys in the program that wrote it"};
        return false;
    }
    if (sampler.interpolation != "LINEAR" && sampler.interpolation != "STEP" &&
        !sampler.interpolation.empty()) {
        problem = {path + ".interpolation",
                   "'" + sampler.interpolation + "' is not an interpolation (LINEAR or STEP)"};
        return false;
    }
    track.components = components;
    track.step = sampler.interpolation == "STEP";
    if (!read_accessor(model, sampler.input, TINYGLTF_TYPE_SCALAR, false, path + ".input",
                       track.times, problem) ||
        !read_accessor(model, sampler.output,
                       components == 3 ? TINYGLTF_TYPE_VEC3 : TINYGLTF_TYPE_VEC4, components == 4,
                       path + ".output", track.values, problem)) {
        return false;
    }
    const std::size_t keys = track.times.size();
    const std::size_t outputs = track.values.size() / static_cast<std::size_t>(components);
    if (outputs != keys) {
        problem = {path, "mismatched lengths: the input has " + std::to_string(keys) +
                             " key times, the output " + std::to_string(outputs) + " values"};
        return false;
    }
    prefer_float64(model, sampler.extras, "input", track.times);
    prefer_float64(model, sampler.extras, "output", track.values);
    for (std::size_t k = 1; k < keys; ++k) {
        if (!(track.times[k] > track.times[k - 1])) {
            problem = {path + ".input", "key times do not increase at key " + std::to_string(k) +
                                            " (" + number_text(track.times[k]) + " s after " +
                                            number_text(track.times[k - 1]) + " s)"};
            return false;
        }
    }
    if (components == 4) {
        for (std::size_t k = 0; k < keys; ++k) {
            double *q = &track.values[4 * k];
            const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            if (!(length > 1e-6)) {
                problem = {path + ".output", "rotation " + std::to_string(k) +
                                                 " is not a unit quaternion (length " +
                                                 number_text(length) + ")"};
                return false;
            }
            for (int c = 0; c < 4; ++c) q[c] /= length;
        }
    }
    return true;
}

// The value of a track at time t: the key itself at a key time, held before the first and
// after the last key, else interpolated (spherically, the short way, for rotations).
void sample_track(const Track &track, double t, double out[4]) {
    const std::size_t n = track.times.size();
    const auto it = std::upper_bound(track.times.begin(), track.times.end(), t);
    const std::size_t after = static_cast<std::size_t>(it - track.times.begin());
    const int c = track.components;
    const auto key = [&](std::size_t k) { return &track.values[k * static_cast<std::size_t>(c)]; };
    if (after == 0 || after == n || track.step || track.times[after - 1] == t) {
        const double *v = key(after == 0 ? 0 : after - 1);
        for (int i = 0; i < c; ++i) out[i] = v[i];
        return;
    }
    const double t0 = track.times[after - 1], t1 = track.times[after];
    const double u = (t - t0) / (t1 - t0);
    const double *a = key(after - 1), *b = key(after);
    if (c == 3) {
        for (int i = 0; i < 3; ++i) out[i] = a[i] + u * (b[i] - a[i]);
        return;
    }
    double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    const double sign = dot < 0.0 ? -1.0 : 1.0;
    dot *= sign;
    double wa = 1.0 - u, wb = u;
    if (dot < 0.9995) {
        const double angle = std::acos(std::min(dot, 1.0));
        const double s = std::sin(angle);
        wa = std::sin((1.0 - u) * angle) / s;
        wb = std::sin(u * angle) / s;
    }
    double length = 0.0;
    for (int i = 0; i < 4; ++i) {
        out[i] = wa * a[i] + wb * sign * b[i];
        length += out[i] * out[i];
    }
    length = std::sqrt(length);
    for (int i = 0; i < 4; ++i) out[i] /= length;
}

// --- world poses -----------------------------------------------------------------------

// An affine transform of the right-handed frame: x -> A·x + t.
struct Affine {
    double a[3][3]; // rotation times scale, a[row][column]
    double t[3];    // translation in scene units
};

Affine then(const Affine &parent, const Affine &local) {
    Affine out{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            out.a[i][j] = parent.a[i][0] * local.a[0][j] + parent.a[i][1] * local.a[1][j] +
                          parent.a[i][2] * local.a[2][j];
        }
        out.t[i] = parent.t[i] + parent.a[i][0] * local.t[0] + parent.a[i][1] * local.t[1] +
                   parent.a[i][2] * local.t[2];
    }
    return out;
}

Affine from_trs(const double t[3], const double q[4], const double s[3]) {
    const Rotation r = rotation_from_quaternion(q);
    Affine out{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) out.a[i][j] = r.m[i][j] * s[j];
        out.t[i] = t[i];
    }
    return out;
}

// One node of the chain from the read node up to its root: its rest transform and the
// tracks that move it.
struct ChainNode {
    int index = -1;                             // index in the file's nodes
    bool has_matrix = false;                    // the node gives a matrix, not TRS
    Affine matrix{};                            // that matrix
    double translation[3] = {0, 0, 0};          // rest translation, scene units
    double rotation[4] = {0, 0, 0, 1};          // rest rotation, unit quaternion x y z w
    double scale[3] = {1, 1, 1};                // rest scale, unitless
    const Track *moves[2] = {nullptr, nullptr}; // tracks of translation and rotation, or null
};

bool read_rest_transform(const tinygltf::Node &node, int index, ChainNode &out, Problem &problem) {
    const std::string path = "nodes[" + std::to_string(index) + "]";
    const auto take = [&](const std::vector<double> &given, const char *name, std::size_t size,
                          double *into) {
        if (given.empty()) return true;
        if (given.size() != size) {
            problem = {path + "." + name, "has " + std::to_string(given.size()) +
                                              " numbers, expected " + std::to_string(size)};
            return false;
        }
        for (std::size_t i = 0; i < size; ++i) {
            if (!std::isfinite(given[i])) {
                problem = {path + "." + name, "holds a value that is not finite"};
                return false;
            }
            into[i] = given[i];
        }
        return true;
    };
    double matrix[16];
    if (!take(node.translation, "translation", 3, out.translation) ||
        !take(node.rotation, "rotation", 4, out.rotation) ||
        !take(node.scale, "scale", 3, out.scale) || !take(node.matrix, "matrix", 16, matrix)) {
        return false;
    }
    out.index = index;
    if (!node.matrix.empty()) {
        out.has_matrix = true;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) out.matrix.a[i][j] = matrix[j * 4 + i]; // column-major
            out.matrix.t[i] = matrix[12 + i];
        }
    }
    const double *q = out.rotation;
    const double length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    if (!(length > 1e-6)) {
        problem = {path + ".rotation", "is not a unit quaternion"};
        return false;
    }
    for (double &c : out.rotation) c /= length;
    return true;
}

// The node's world pose in the host's frame from its world transform: the rotation is the
// transform's axes made orthonormal (parents may scale); a mirroring transform is refused.
bool world_pose(const Affine &w, int node, double time, Pose &pose, Problem &problem) {
    double col[3][3];
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) col[j][i] = w.a[i][j];
    }
    const double det = col[0][0] * (col[1][1] * col[2][2] - col[1][2] * col[2][1]) -
                       col[0][1] * (col[1][0] * col[2][2] - col[1][2] * col[2][0]) +
                       col[0][2] * (col[1][0] * col[2][1] - col[1][1] * col[2][0]);
    const std::string path = "nodes[" + std::to_string(node) + "]";
    if (!std::isfinite(det) || det <= 1e-300) {
        problem = {path, std::string(det < 0.0 ? "it or a parent mirrors (negative scale)"
                                               : "it or a parent scales to nothing") +
                             " at " + number_text(time) + " s"};
        return false;
    }
    // Gram-Schmidt: X, then Y without its X part, then Z = X × Y.
    const auto normalise = [](double v[3]) {
        const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int i = 0; i < 3; ++i) v[i] /= l;
    };
    normalise(col[0]);
    const double d = col[1][0] * col[0][0] + col[1][1] * col[0][1] + col[1][2] * col[0][2];
    for (int i = 0; i < 3; ++i) col[1][i] -= d * col[0][i];
    normalise(col[1]);
    col[2][0] = col[0][1] * col[1][2] - col[0][2] * col[1][1];
    col[2][1] = col[0][2] * col[1][0] - col[0][0] * col[1][2];
    col[2][2] = col[0][0] * col[1][1] - col[0][1] * col[1][0];
    Rotation r{};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i][j] = col[j][i];
    }
    position_from_right_handed(w.t, pose.position);
    hpb_from_rotation(mirror_z(r), pose.hpb);
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(pose.position[i]) || !std::isfinite(pose.hpb[i])) {
            problem = {path, "its world position or rotation at " + number_text(time) +
                                 " s is not finite (values too large)"};
            return false;
        }
    }
    return true;
}

// --- the model -------------------------------------------------------------------------

bool fails(Problem &problem, std::string where, std::string what) {
    problem = {std::move(where), std::move(what)};
    return false;
}

std::string node_label(const tinygltf::Model &model, int index) {
    const std::string &name = model.nodes[index].name;
    return "nodes[" + std::to_string(index) + "]" + (name.empty() ? "" : " ('" + name + "')");
}

bool is_moving_path(const std::string &path) {
    return path == "translation" || path == "rotation";
}

// The first channel of `animation` that moves `node` along `path`, or -1.
int channel_of(const tinygltf::Model &model, int animation, int node, const std::string &path) {
    if (animation < 0) return -1;
    const auto &channels = model.animations[animation].channels;
    for (std::size_t c = 0; c < channels.size(); ++c) {
        if (channels[c].target_node == node && channels[c].target_path == path) {
            return static_cast<int>(c);
        }
    }
    return -1;
}

// The first animation with a channel moving a node of `chain`, or -1.
int first_animation_moving(const tinygltf::Model &model, const std::vector<int> &chain) {
    for (std::size_t a = 0; a < model.animations.size(); ++a) {
        for (const tinygltf::AnimationChannel &channel : model.animations[a].channels) {
            if (is_moving_path(channel.target_path) &&
                std::find(chain.begin(), chain.end(), channel.target_node) != chain.end()) {
                return static_cast<int>(a);
            }
        }
    }
    return -1;
}

bool read_model(const tinygltf::Model &model, const std::string &item, GltfImport &out,
                Problem &problem) {
    const int node_count = static_cast<int>(model.nodes.size());
    // Parents, from the children lists.
    std::vector<int> parent(model.nodes.size(), -1);
    for (int i = 0; i < node_count; ++i) {
        const auto &children = model.nodes[i].children;
        for (std::size_t k = 0; k < children.size(); ++k) {
            const int c = children[k];
            const std::string path =
                "nodes[" + std::to_string(i) + "].children[" + std::to_string(k) + "]";
            if (c < 0 || c >= node_count) {
                return fails(problem, path,
                             "refers to node " + std::to_string(c) + ", which is missing");
            }
            if (parent[c] != -1 || c == i) {
                return fails(problem, path,
                             "node " + std::to_string(c) +
                                 " already has a parent (a node has at most one)");
            }
            parent[c] = i;
        }
    }
    const auto chain_of = [&](int node, std::vector<int> &chain) {
        chain.clear();
        for (int n = node; n != -1; n = parent[n]) {
            if (static_cast<int>(chain.size()) > node_count) {
                return fails(problem, node_label(model, node), "its parents form a cycle");
            }
            chain.push_back(n);
        }
        return true;
    };

    // The node: named, or the first camera an animation moves.
    int node = -1;
    std::vector<int> chain;
    if (!item.empty()) {
        for (int i = 0; i < node_count && node < 0; ++i) {
            if (model.nodes[i].name == item) node = i;
        }
        if (node < 0) {
            std::string names;
            for (int i = 0; i < node_count && i < 12; ++i) {
                names += (i ? ", '" : "'") + model.nodes[i].name + "'";
            }
            if (node_count > 12) names += ", ...";
            return fails(problem, "nodes",
                         "no node is named '" + item + "'" +
                             (node_count ? " (the nodes are " + names + ")" : " (there are none)"));
        }
        if (!chain_of(node, chain)) return false;
    } else {
        int first_camera = -1;
        for (int i = 0; i < node_count && node < 0; ++i) {
            if (model.nodes[i].camera < 0) continue;
            if (first_camera < 0) first_camera = i;
            if (!chain_of(i, chain)) return false;
            if (first_animation_moving(model, chain) >= 0) node = i;
        }
        if (first_camera < 0) {
            return fails(problem, "nodes", "no camera: no node carries a camera");
        }
        if (node < 0) node = first_camera;
        if (!chain_of(node, chain)) return false;
    }
    if (model.animations.empty()) {
        return fails(problem, "animations", "no animation: the file has none");
    }
    const int base = first_animation_moving(model, chain);
    if (base < 0) {
        return fails(problem, node_label(model, node),
                     "no animation: no animation moves this node or its parents");
    }
    int keyed = -1;
    for (std::size_t a = 0; a < model.animations.size() && keyed < 0; ++a) {
        if (model.animations[a].name == "Keyed") keyed = static_cast<int>(a);
    }

    // Rest transforms and tracks of the chain, root last.
    std::vector<ChainNode> nodes(chain.size());
    std::vector<Track> tracks;
    tracks.reserve(chain.size() * 2);
    const char *const paths[2] = {"translation", "rotation"};
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (!read_rest_transform(model.nodes[chain[k]], chain[k], nodes[k], problem)) return false;
        for (int p = 0; p < 2; ++p) {
            int animation = keyed;
            int channel = channel_of(model, keyed, chain[k], paths[p]);
            if (channel < 0) {
                animation = base;
                channel = channel_of(model, base, chain[k], paths[p]);
            }
            if (channel < 0) continue;
            if (nodes[k].has_matrix) {
                return fails(problem, node_label(model, chain[k]),
                             "is moved by an animation but has a matrix (an animated node "
                             "takes translation, rotation and scale)");
            }
            tracks.emplace_back();
            if (!read_track(model, animation, channel, p == 0 ? 3 : 4, tracks.back(), problem)) {
                return false;
            }
            nodes[k].moves[p] = &tracks.back();
        }
    }

    // Every key time of every track, in order.
    std::vector<double> times;
    for (const Track &track : tracks)
        times.insert(times.end(), track.times.begin(), track.times.end());
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    std::vector<Pose> world(times.size());
    for (std::size_t k = 0; k < times.size(); ++k) {
        Affine w{};
        for (std::size_t n = chain.size(); n-- > 0;) {
            const ChainNode &c = nodes[n];
            Affine local = c.matrix;
            if (!c.has_matrix) {
                double t[4] = {c.translation[0], c.translation[1], c.translation[2], 0.0};
                double q[4] = {c.rotation[0], c.rotation[1], c.rotation[2], c.rotation[3]};
                if (c.moves[0]) sample_track(*c.moves[0], times[k], t);
                if (c.moves[1]) sample_track(*c.moves[1], times[k], q);
                local = from_trs(t, q, c.scale);
            }
            w = n + 1 == chain.size() ? local : then(w, local);
        }
        if (!world_pose(w, node, times[k], world[k], problem)) return false;
        if (k > 0) nearest_equivalent_hpb(world[k].hpb, world[k - 1].hpb);
    }

    GltfImport result;
    result.name =
        model.nodes[node].name.empty() ? "node " + std::to_string(node) : model.nodes[node].name;
    result.camera = model.nodes[node].camera >= 0;
    result.yfov_rad = kNaN;
    if (result.camera) {
        const int cam = model.nodes[node].camera;
        if (cam >= static_cast<int>(model.cameras.size())) {
            return fails(problem, "nodes[" + std::to_string(node) + "].camera",
                         "refers to camera " + std::to_string(cam) + ", which is missing");
        }
        const tinygltf::Camera &camera = model.cameras[cam];
        if (camera.type == "perspective") {
            const double yfov = camera.perspective.yfov;
            if (!(yfov > 0.0 && yfov < 3.141592653589793)) {
                return fails(problem, "cameras[" + std::to_string(cam) + "].perspective.yfov",
                             number_text(yfov) + " is not an angle between 0 and pi radians");
            }
            result.yfov_rad = yfov;
        }
    }
    if (times.size() >= 2) {
        const double first = times.front(), last = times.back();
        const double spacing = (last - first) / static_cast<double>(times.size() - 1);
        bool regular = spacing > 0.0;
        for (std::size_t k = 1; k + 1 < times.size() && regular; ++k) {
            const double expected = first + spacing * static_cast<double>(k);
            // Key times may have been rounded to single precision.
            regular = std::abs(times[k] - expected) <= 1e-6 + 3e-7 * std::abs(expected);
        }
        result.regular = regular;
        result.spacing_s = regular ? spacing : 0.0;
    }
    result.times = std::move(times);
    result.world = std::move(world);
    out = std::move(result);
    return true;
}

} // namespace

// --- entry points ----------------------------------------------------------------------

bool parse_gltf(const std::string &data, const std::string &name, const std::string &base_dir,
                const std::string &item, GltfImport &out, std::string &error) {
    if (data.empty()) {
        error = name + ": the file is empty";
        return false;
    }
    if (data.size() > std::numeric_limits<unsigned int>::max()) {
        error =
            name + ": the file is too large to read (" + std::to_string(data.size()) + " bytes)";
        return false;
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(skip_image, nullptr);
    tinygltf::Model model;
    std::string err, warn;
    const bool binary = data.size() >= 4 && std::memcmp(data.data(), "glTF", 4) == 0;
    const bool loaded =
        binary ? loader.LoadBinaryFromMemory(&model, &err, &warn,
                                             reinterpret_cast<const unsigned char *>(data.data()),
                                             static_cast<unsigned int>(data.size()), base_dir)
               : loader.LoadASCIIFromString(&model, &err, &warn, data.data(),
                                            static_cast<unsigned int>(data.size()), base_dir);
    if (!loaded) {
        error = name + ": not a readable glTF file: " +
                (err.empty() ? std::string("no reason given") : one_line(err));
        return false;
    }
    Problem problem;
    if (!read_model(model, item, out, problem)) {
        error = name + ": " + problem.where + ": " + problem.what;
        return false;
    }
    return true;
}

bool read_gltf_file(const std::string &path, const std::string &item, GltfImport &out,
                    std::string &error) {
    std::string content;
    if (!read_whole_file(path, content, error)) return false;
    std::string base_dir = std::filesystem::path(path).parent_path().string();
    if (base_dir.empty()) base_dir = ".";
    return parse_gltf(content, path, base_dir, item, out, error);
}

// --- writing ---------------------------------------------------------------------------

namespace {

constexpr std::int64_t kFramesPerFlush = 256;
constexpr double kDefaultYfov = 0.6981317007977318; // 40 degrees

} // namespace

// One sequence of values in the buffer: key times, or one item's translations or
// rotations in one animation. Each has a single-precision region (the accessor) and a
// double-precision region (the sampler's extras), filled in blocks of frames.
struct GltfShotWriter::Stream {
    int components = 1;                // values per frame
    std::uint64_t offset32 = 0;        // byte offset of the single-precision region
    std::uint64_t offset64 = 0;        // byte offset of the double-precision region
    std::vector<float> pending32;      // values since the last flush (room for a block)
    std::vector<double> pending64;     // the same values in double precision
    std::size_t used = 0;              // values of the pending block in use
    std::int64_t flushed = 0;          // frames already in the file
    float min[4] = {0, 0, 0, 0};       // smallest single-precision value per component
    float max[4] = {0, 0, 0, 0};       // largest
    double previous[4] = {0, 0, 0, 0}; // last rotation (sign continuity)

    void add(const double *v, bool first) {
        double value[4];
        for (int i = 0; i < components; ++i) value[i] = v[i];
        if (components == 4 && !first) {
            // q and −q are the same rotation; keep the one nearer the last key so that
            // interpolation turns the short way.
            const double dot = value[0] * previous[0] + value[1] * previous[1] +
                               value[2] * previous[2] + value[3] * previous[3];
            if (dot < 0.0) {
                for (double &c : value) c = -c;
            }
        }
        for (int i = 0; i < components; ++i) {
            const float f = static_cast<float>(value[i]);
            pending32[used] = f;
            pending64[used] = value[i];
            ++used;
            if (first) {
                min[i] = max[i] = f;
            } else {
                min[i] = std::min(min[i], f);
                max[i] = std::max(max[i], f);
            }
            previous[i] = value[i];
        }
    }
};

GltfShotWriter::GltfShotWriter(std::vector<ShotItem> items, double fps, std::int64_t frame_count,
                               std::FILE *bin, std::string bin_uri)
    : items_(std::move(items)), fps_(fps), frame_count_(frame_count), bin_(bin),
      bin_uri_(std::move(bin_uri)) {
    const int n = static_cast<int>(items_.size());
    if (items_.empty()) {
        error_ = "a shot needs at least one item";
    } else if (!(fps_ > 0.0 && std::isfinite(fps_))) {
        error_ = "frames per second " + number_text(fps_) + " is not a positive number";
    } else if (frame_count_ < 1) {
        error_ = "a shot needs at least one frame";
    } else if (bin_ == nullptr) {
        error_ = "no file for the binary buffer";
    }
    for (int i = 0; i < n && error_.empty(); ++i) {
        const int p = items_[i].parent;
        if (p < -1 || p >= n || p == i) {
            error_ = "item '" + items_[i].name + "' has parent " + std::to_string(p) +
                     ", which is not another item";
            break;
        }
        int steps = 0;
        for (int q = p; q != -1 && error_.empty(); q = items_[q].parent) {
            if (++steps > n) error_ = "the parents of item '" + items_[i].name + "' form a cycle";
        }
    }
    if (!error_.empty()) return;

    // Streams: the key times, then per item its "Hand-held" translation and rotation and,
    // when modified, its "Keyed" ones. Double-precision regions first, then single.
    const auto add_stream = [this](int components) {
        Stream s;
        s.components = components;
        streams_.push_back(std::move(s));
        return static_cast<int>(streams_.size()) - 1;
    };
    add_stream(1);
    for (const ShotItem &item : items_) {
        hand_held_stream_.push_back(add_stream(3));
        add_stream(4);
        if (item.modified) {
            keyed_stream_.push_back(add_stream(3));
            add_stream(4);
        } else {
            keyed_stream_.push_back(-1);
        }
    }
    const std::uint64_t frames = static_cast<std::uint64_t>(frame_count_);
    std::uint64_t offset = 0;
    for (Stream &s : streams_) {
        s.offset64 = offset;
        offset += frames * static_cast<std::uint64_t>(s.components) * sizeof(double);
    }
    for (Stream &s : streams_) {
        s.offset32 = offset;
        offset += frames * static_cast<std::uint64_t>(s.components) * sizeof(float);
    }
    buffer_length_ = offset;
    for (Stream &s : streams_) {
        const std::size_t size =
            static_cast<std::size_t>(kFramesPerFlush) * static_cast<std::size_t>(s.components);
        s.pending32.resize(size);
        s.pending64.resize(size);
    }
    first_pose_.resize(items_.size());
}

GltfShotWriter::~GltfShotWriter() = default;

bool GltfShotWriter::fail(const std::string &problem) {
    if (error_.empty()) error_ = problem;
    return false;
}

bool GltfShotWriter::flush_streams() {
    for (Stream &s : streams_) {
        if (s.used == 0) continue;
        const std::uint64_t done =
            static_cast<std::uint64_t>(s.flushed) * static_cast<std::uint64_t>(s.components);
        if (!seek_to(bin_, s.offset64 + done * sizeof(double)) ||
            std::fwrite(s.pending64.data(), sizeof(double), s.used, bin_) != s.used ||
            !seek_to(bin_, s.offset32 + done * sizeof(float)) ||
            std::fwrite(s.pending32.data(), sizeof(float), s.used, bin_) != s.used) {
            return fail(std::string("cannot write the binary buffer (") + std::strerror(errno) +
                        ")");
        }
        s.flushed += static_cast<std::int64_t>(s.used) / s.components;
        s.used = 0;
    }
    return true;
}

bool GltfShotWriter::frame(double frame, const Pose *final_local, const Pose *keyed_local) {
    if (!error_.empty()) return false;
    if (frames_done_ >= frame_count_) {
        return fail("more frames than the " + std::to_string(frame_count_) + " announced");
    }
    const bool first = frames_done_ == 0;
    const double time = frame / fps_;
    const float time32 = static_cast<float>(time);
    if (!std::isfinite(time)) return fail("frame " + number_text(frame) + " is not finite");
    if (!first && !(frame > last_frame_ && time32 > last_time_)) {
        return fail("frame " + number_text(frame) + " does not come after frame " +
                    number_text(last_frame_) + " in single-precision seconds");
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        for (const Pose *pose : {&final_local[i], &keyed_local[i]}) {
            for (int c = 0; c < 3; ++c) {
                if (!std::isfinite(pose->position[c]) || !std::isfinite(pose->hpb[c])) {
                    return fail("item '" + items_[i].name + "' at frame " + number_text(frame) +
                                ": a position or rotation is not finite");
                }
            }
        }
    }
    streams_[0].add(&time, first);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Pose &hand_held = items_[i].modified ? final_local[i] : keyed_local[i];
        if (first) first_pose_[i] = hand_held;
        double pos[3], quat[4];
        to_right_handed(hand_held, pos, quat);
        streams_[hand_held_stream_[i]].add(pos, first);
        streams_[hand_held_stream_[i] + 1].add(quat, first);
        if (keyed_stream_[i] >= 0) {
            to_right_handed(keyed_local[i], pos, quat);
            streams_[keyed_stream_[i]].add(pos, first);
            streams_[keyed_stream_[i] + 1].add(quat, first);
        }
    }
    last_frame_ = frame;
    last_time_ = time32;
    ++frames_done_;
    if (frames_done_ % kFramesPerFlush == 0) return flush_streams();
    return true;
}

bool GltfShotWriter::finish(std::FILE *gltf, std::string &error) {
    if (error_.empty() && frames_done_ != frame_count_) {
        fail(std::to_string(frames_done_) + " frames came of the " + std::to_string(frame_count_) +
             " announced");
    }
    if (error_.empty()) flush_streams();
    if (error_.empty() && std::fflush(bin_) != 0) {
        fail(std::string("cannot write the binary buffer (") + std::strerror(errno) + ")");
    }
    if (!error_.empty()) {
        error = "glTF shot: " + error_;
        return false;
    }

    using json = nlohmann::ordered_json;
    json doc;
    doc["asset"] = {{"version", "2.0"}, {"generator", "Tavencam bake"}};
    doc["scene"] = 0;

    // Nodes, their children and cameras.
    json nodes = json::array(), cameras = json::array(), roots = json::array();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const ShotItem &item = items_[i];
        json node;
        node["name"] = item.name;
        json children = json::array();
        for (std::size_t c = 0; c < items_.size(); ++c) {
            if (items_[c].parent == static_cast<int>(i)) children.push_back(c);
        }
        if (!children.empty()) node["children"] = children;
        if (item.parent < 0) roots.push_back(i);
        if (item.camera) {
            const double yfov = item.yfov_rad > 0.0 && item.yfov_rad < 3.141592653589793
                                    ? item.yfov_rad
                                    : kDefaultYfov;
            node["camera"] = cameras.size();
            cameras.push_back({{"name", item.name},
                               {"type", "perspective"},
                               {"perspective", {{"yfov", yfov}, {"znear", 0.01}}}});
        }
        double pos[3], quat[4];
        to_right_handed(first_pose_[i], pos, quat);
        node["translation"] = {pos[0], pos[1], pos[2]};
        node["rotation"] = {quat[0], quat[1], quat[2], quat[3]};
        nodes.push_back(node);
    }
    doc["scenes"] = json::array({{{"name", "Shot"}, {"nodes", roots}}});
    doc["nodes"] = nodes;
    if (!cameras.empty()) doc["cameras"] = cameras;

    // Buffer, views and accessors: per stream a single-precision view with its accessor
    // (view and accessor indices equal the stream's) and a double-precision view after.
    doc["buffers"] = json::array({{{"uri", bin_uri_}, {"byteLength", buffer_length_}}});
    json views = json::array(), accessors = json::array();
    const std::uint64_t frames = static_cast<std::uint64_t>(frame_count_);
    for (const Stream &s : streams_) {
        const std::uint64_t values = frames * static_cast<std::uint64_t>(s.components);
        views.push_back({{"buffer", 0}, {"byteOffset", s.offset32}, {"byteLength", values * 4}});
        json min = json::array(), max = json::array();
        for (int c = 0; c < s.components; ++c) {
            min.push_back(static_cast<double>(s.min[c]));
            max.push_back(static_cast<double>(s.max[c]));
        }
        accessors.push_back({{"bufferView", views.size() - 1},
                             {"componentType", 5126},
                             {"count", frames},
                             {"type", s.components == 1   ? "SCALAR"
                                      : s.components == 3 ? "VEC3"
                                                          : "VEC4"},
                             {"min", min},
                             {"max", max}});
    }
    for (const Stream &s : streams_) {
        const std::uint64_t values = frames * static_cast<std::uint64_t>(s.components);
        views.push_back(
            {{"buffer", 0},
             {"byteOffset", s.offset64},
             {"byteLength", values * sizeof(double)},
             {"name", "float64 copy of accessor " + std::to_string(&s - &streams_[0])}});
    }
    doc["bufferViews"] = views;
    doc["accessors"] = accessors;

    // Animations.
    const std::size_t stream_count = streams_.size();
    const auto animation = [&](const char *name, bool keyed) {
        json channels = json::array(), samplers = json::array();
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const int first = keyed ? keyed_stream_[i] : hand_held_stream_[i];
            if (first < 0) continue;
            for (int p = 0; p < 2; ++p) {
                const std::size_t output = static_cast<std::size_t>(first + p);
                channels.push_back(
                    {{"sampler", samplers.size()},
                     {"target", {{"node", i}, {"path", p == 0 ? "translation" : "rotation"}}}});
                samplers.push_back(
                    {{"input", 0},
                     {"interpolation", "LINEAR"},
                     {"output", output},
                     {"extras",
                      {{"float64",
                        {{"input", stream_count}, {"output", stream_count + output}}}}}});
            }
        }
        return json{{"name", name}, {"channels", channels}, {"samplers", samplers}};
    };
    json animations = json::array({animation("Hand-held", false)});
    if (std::any_of(items_.begin(), items_.end(), [](const ShotItem &i) { return i.modified; })) {
        animations.push_back(animation("Keyed", true));
    }
    doc["animations"] = animations;

    const std::string text = doc.dump(1) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), gltf) != text.size() || std::fflush(gltf) != 0) {
        error = std::string("glTF shot: cannot write the JSON (") + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

} // namespace tavencam::exchange
