// glTF camera moves: reading one node's world motion (tinygltf parses the file).
//
// Index
//   World poses      affine transforms, the chain from the node to its root, the node's
//                    world pose in the host's frame
//   The model        choosing the node and its chain, the tracks that move the chain,
//                    the world poses at every key time, the camera
//   Entry points     parse_gltf and read_gltf_file
// The tracks themselves (accessors, keys, sampling) are in gltf_tracks.cpp.
#include "exchange/gltf_reader.h"
#include "exchange/gltf_tracks.h"
#include "files/files.h"
#include "files/input_gate.h"
#include "host/value_rules.h"

#include <nlohmann/json.hpp>
#include <tiny_gltf.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string_view>
#include <utility>

namespace tavencam::exchange {

using files::read_whole_file;

namespace {

using gltf::number_text;
using gltf::Problem;
using gltf::Track;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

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

// Images are never needed: accept them unread.
bool skip_image(tinygltf::Image *, const int, std::string *, std::string *, int, int,
                const unsigned char *, int, void *) {
    return true;
}

// --- the file system tinygltf sees -----------------------------------------------------
// tinygltf opens no path itself: a buffer it names goes through the input gate, relative
// to the glTF file's own folder, and nowhere else (tinygltf would also try the working
// folder, and size a folder or a device as a file).

struct GateFiles {
    std::string folder;  // the glTF file's folder
    std::string refusal; // the gate's first refusal, for the message
};

bool gate_file_exists(const std::string &, void *) {
    return true; // the first place tinygltf asks for is the name itself: the gate decides
}

std::string gate_expand_path(const std::string &path, void *) {
    return path; // no "~" or environment variables in a name another file gives
}

bool gate_read_file(std::vector<unsigned char> *out, std::string *err, const std::string &name,
                    void *user) {
    auto &gate = *static_cast<GateFiles *>(user);
    files::InputRules rules;
    std::string content, refusal;
    const std::string shown = "buffer \"" + host::cut_for_message(name, 80) + "\"";
    if (!files::read_input_file(name, gate.folder, rules, content, refusal, shown)) {
        if (gate.refusal.empty()) gate.refusal = refusal;
        if (err != nullptr) *err = refusal;
        return false;
    }
    out->assign(content.begin(), content.end());
    return true;
}

bool gate_write_file(std::string *err, const std::string &, const std::vector<unsigned char> &,
                     void *) {
    if (err != nullptr) *err = "the reader writes no file";
    return false;
}

// --- checks before tinygltf parses -----------------------------------------------------

// Most nodes a file may hold: a camera move needs few, and each costs tinygltf about half
// a kilobyte whether it is used or not.
constexpr std::size_t kMaxGltfNodes = 100000;

// The JSON text of a .glb (its first chunk), or the whole text of a .gltf; false for a
// .glb too short to hold its JSON chunk (tinygltf then says what is wrong).
bool json_text_of(const std::string &data, bool binary, std::string_view &json_text) {
    if (!binary) {
        json_text = data;
        return true;
    }
    if (data.size() < 20) return false;
    std::uint32_t length = 0;
    std::memcpy(&length, data.data() + 12, sizeof length);
    if (length > data.size() - 20) return false;
    json_text = std::string_view(data).substr(20, length);
    return true;
}

// What tinygltf takes without a word: a negative or fractional offset, length, stride or
// count (it reads them as 0), and more nodes than a move needs. Images are never read:
// when an image holds its data in the text (a data URI, which tinygltf would decode),
// `without_images` gets the text with the images' data left out.
bool check_json(std::string_view text, Problem &problem, std::string *without_images) {
    nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) return true; // tinygltf says what is wrong
    const auto whole = [&](const char *array, const char *member) {
        const auto list = doc.find(array);
        if (list == doc.end() || !list->is_array()) return true;
        for (std::size_t i = 0; i < list->size(); ++i) {
            const nlohmann::json &entry = (*list)[i];
            if (!entry.is_object()) continue;
            const auto value = entry.find(member);
            if (value == entry.end() || value->is_number_unsigned()) continue;
            const std::string where = std::string(array) + "[" + std::to_string(i) + "]." + member;
            problem = {where, host::cut_for_message(value->dump(), 40) +
                                  " is not a whole number of at least 0"};
            return false;
        }
        return true;
    };
    for (const auto &[array, member] : {std::pair{"buffers", "byteLength"},
                                        {"bufferViews", "byteOffset"},
                                        {"bufferViews", "byteLength"},
                                        {"bufferViews", "byteStride"},
                                        {"accessors", "byteOffset"},
                                        {"accessors", "count"}}) {
        if (!whole(array, member)) return false;
    }
    const auto nodes = doc.find("nodes");
    if (nodes != doc.end() && nodes->is_array() && nodes->size() > kMaxGltfNodes) {
        problem = {"nodes", "the file holds " + std::to_string(nodes->size()) + " nodes; at most " +
                                std::to_string(kMaxGltfNodes) + " are read"};
        return false;
    }
    const auto images = doc.find("images");
    if (without_images != nullptr && images != doc.end() && images->is_array()) {
        bool held = false;
        for (const nlohmann::json &image : *images) {
            const auto uri = image.is_object() ? image.find("uri") : image.end();
            held = held || (image.is_object() && uri != image.end() && uri->is_string() &&
                            uri->get_ref<const std::string &>().rfind("data:", 0) == 0);
        }
        // No image is read: the list goes, and with it every image's data.
        if (held) {
            *images = nlohmann::json::array();
            *without_images = doc.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        }
    }
    return true;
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
        // A scale so large that the transform overflows is not one that scales to nothing.
        const char *what = !std::isfinite(det) ? "it or a parent scales beyond what a double holds"
                           : det < 0.0         ? "it or a parent mirrors (negative scale)"
                                               : "it or a parent scales to nothing";
        problem = {path, std::string(what) + " at " + host::message_number(time) + " s"};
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
    std::vector<char> in_chain(model.nodes.size(), 0);
    for (int n : chain) in_chain[static_cast<std::size_t>(n)] = 1;
    for (std::size_t a = 0; a < model.animations.size(); ++a) {
        for (const tinygltf::AnimationChannel &channel : model.animations[a].channels) {
            const int target = channel.target_node;
            if (is_moving_path(channel.target_path) && target >= 0 &&
                target < static_cast<int>(in_chain.size()) && in_chain[target] != 0) {
                return static_cast<int>(a);
            }
        }
    }
    return -1;
}

// The parent of every node, from the children lists (-1 for a root).
bool parents_of(const tinygltf::Model &model, std::vector<int> &parent, Problem &problem) {
    const int node_count = static_cast<int>(model.nodes.size());
    parent.assign(model.nodes.size(), -1);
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
    return true;
}

// The node to read and its chain up to the root (the node first): the one named `item`,
// or else the first camera an animation moves, or else the first camera.
bool choose_node(const tinygltf::Model &model, const std::string &item, int &node,
                 std::vector<int> &chain, Problem &problem) {
    const int node_count = static_cast<int>(model.nodes.size());
    std::vector<int> parent;
    if (!parents_of(model, parent, problem)) return false;
    const auto chain_of = [&](int from, std::vector<int> &out) {
        out.clear();
        for (int n = from; n != -1; n = parent[n]) {
            if (static_cast<int>(out.size()) > node_count) {
                return fails(problem, node_label(model, from), "its parents form a cycle");
            }
            out.push_back(n);
        }
        return true;
    };
    node = -1;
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
        return chain_of(node, chain);
    }
    // Whether an animation moves a node or one of its parents, found once per node, so
    // that a long chain of cameras is searched in linear time.
    std::vector<char> moved(model.nodes.size(), 0);
    for (const tinygltf::Animation &animation : model.animations)
        for (const tinygltf::AnimationChannel &channel : animation.channels)
            if (is_moving_path(channel.target_path) && channel.target_node >= 0 &&
                channel.target_node < node_count)
                moved[static_cast<std::size_t>(channel.target_node)] = 1;
    constexpr char kUnknown = 0, kMoved = 1, kStill = 2, kVisiting = 3;
    std::vector<char> state(model.nodes.size(), kUnknown);
    std::vector<int> walk;
    const auto chain_moved = [&](int from, bool &cycle) {
        walk.clear();
        int n = from;
        while (n != -1 && state[n] == kUnknown && moved[n] == 0) {
            state[n] = kVisiting;
            walk.push_back(n);
            n = parent[n];
        }
        cycle = n != -1 && state[n] == kVisiting;
        const char found = cycle ? kStill : n == -1 ? kStill : moved[n] ? kMoved : state[n];
        if (n != -1 && moved[n] != 0) state[n] = kMoved;
        for (int w : walk) state[w] = found;
        return found == kMoved;
    };
    int first_camera = -1;
    for (int i = 0; i < node_count && node < 0; ++i) {
        if (model.nodes[i].camera < 0) continue;
        if (first_camera < 0) first_camera = i;
        bool cycle = false;
        const bool moves = chain_moved(i, cycle);
        if (cycle) return fails(problem, node_label(model, i), "its parents form a cycle");
        if (moves) node = i;
    }
    if (first_camera < 0) {
        return fails(problem, "nodes", "no camera: no node carries a camera");
    }
    if (node < 0) node = first_camera;
    return chain_of(node, chain);
}

// The rest transforms of the chain's nodes and the tracks that move them (`tracks` holds
// them; `nodes[k].moves` points into it). The tracks come from the animation named
// "Keyed" where it moves a node, else from the first animation that moves the chain.
bool read_chain_tracks(const tinygltf::Model &model, int node, const std::vector<int> &chain,
                       std::vector<ChainNode> &nodes, std::vector<Track> &tracks,
                       Problem &problem) {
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
    nodes.assign(chain.size(), ChainNode{});
    tracks.clear();
    tracks.reserve(chain.size() * 2); // never reallocated: `moves` points into it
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
    return true;
}

// Every key time of every track, in order, and the node's world pose at each: the
// chain's transforms from the root down, each at its rest values where no track moves it.
bool world_poses(const std::vector<ChainNode> &nodes, const std::vector<Track> &tracks, int node,
                 std::vector<double> &times, std::vector<Pose> &world, Problem &problem) {
    times.clear();
    for (const Track &track : tracks)
        times.insert(times.end(), track.times.begin(), track.times.end());
    std::sort(times.begin(), times.end());
    times.erase(std::unique(times.begin(), times.end()), times.end());

    world.assign(times.size(), Pose{});
    for (std::size_t k = 0; k < times.size(); ++k) {
        Affine w{};
        for (std::size_t n = nodes.size(); n-- > 0;) {
            const ChainNode &c = nodes[n];
            Affine local = c.matrix;
            if (!c.has_matrix) {
                double t[4] = {c.translation[0], c.translation[1], c.translation[2], 0.0};
                double q[4] = {c.rotation[0], c.rotation[1], c.rotation[2], c.rotation[3]};
                if (c.moves[0]) sample_track(*c.moves[0], times[k], t);
                if (c.moves[1]) sample_track(*c.moves[1], times[k], q);
                local = from_trs(t, q, c.scale);
            }
            w = n + 1 == nodes.size() ? local : then(w, local);
        }
        if (!world_pose(w, node, times[k], world[k], problem)) return false;
        if (k > 0) nearest_equivalent_hpb(world[k].hpb, world[k - 1].hpb);
    }
    return true;
}

// The node's camera: whether it has one, and a perspective camera's vertical field of
// view (NaN for none or another kind).
bool read_camera(const tinygltf::Model &model, int node, GltfImport &out, Problem &problem) {
    out.camera = model.nodes[node].camera >= 0;
    out.yfov_rad = kNaN;
    if (!out.camera) return true;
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
        out.yfov_rad = yfov;
    }
    return true;
}

// Whether the key times are evenly spaced, and their spacing.
void key_spacing(const std::vector<double> &times, GltfImport &out) {
    if (times.size() < 2) return;
    const double first = times.front(), last = times.back();
    const double spacing = (last - first) / static_cast<double>(times.size() - 1);
    bool regular = spacing > 0.0;
    for (std::size_t k = 1; k + 1 < times.size() && regular; ++k) {
        const double expected = first + spacing * static_cast<double>(k);
        // Key times may have been rounded to single precision.
        regular = std::abs(times[k] - expected) <= 1e-6 + 3e-7 * std::abs(expected);
    }
    out.regular = regular;
    out.spacing_s = regular ? spacing : 0.0;
}

bool read_model(const tinygltf::Model &model, const std::string &item, GltfImport &out,
                Problem &problem) {
    int node = -1;
    std::vector<int> chain;
    std::vector<ChainNode> nodes;
    std::vector<Track> tracks;
    GltfImport result;
    if (!choose_node(model, item, node, chain, problem) ||
        !read_chain_tracks(model, node, chain, nodes, tracks, problem) ||
        !world_poses(nodes, tracks, node, result.times, result.world, problem))
        return false;
    result.name =
        model.nodes[node].name.empty() ? "node " + std::to_string(node) : model.nodes[node].name;
    if (!read_camera(model, node, result, problem)) return false;
    key_spacing(result.times, result);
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
    const bool binary = data.size() >= 4 && std::memcmp(data.data(), "glTF", 4) == 0;
    // tinygltf walks the JSON recursively: a deep nesting would run it out of stack.
    std::string_view json_text;
    std::string without_images; // the text without its images' data, when it held some
    Problem problem;
    if (json_text_of(data, binary, json_text)) {
        const std::size_t deep = files::json_too_deep_at(json_text, files::kMaxJsonDepth);
        if (deep != std::string_view::npos) {
            error = name + ": JSON nested deeper than " + std::to_string(files::kMaxJsonDepth) +
                    " levels at byte " + std::to_string(deep + (binary ? 20 : 0));
            return false;
        }
        if (!check_json(json_text, problem, binary ? nullptr : &without_images)) {
            error = name + ": " + problem.where + ": " + problem.what;
            return false;
        }
    }
    tinygltf::TinyGLTF loader;
    loader.SetImageLoader(skip_image, nullptr);
    GateFiles gate{base_dir.empty() ? std::string(".") : base_dir, {}};
    loader.SetFsCallbacks(tinygltf::FsCallbacks{gate_file_exists, gate_expand_path, gate_read_file,
                                                gate_write_file, &gate});
    tinygltf::Model model;
    std::string err, warn;
    // The folder goes to the gate, not to tinygltf: the names it asks for are the
    // buffers' own.
    const bool loaded =
        binary ? loader.LoadBinaryFromMemory(&model, &err, &warn,
                                             reinterpret_cast<const unsigned char *>(data.data()),
                                             static_cast<unsigned int>(data.size()), "")
        : without_images.empty()
            ? loader.LoadASCIIFromString(&model, &err, &warn, data.data(),
                                         static_cast<unsigned int>(data.size()), "")
            : loader.LoadASCIIFromString(&model, &err, &warn, without_images.data(),
                                         static_cast<unsigned int>(without_images.size()), "");
    if (!loaded) {
        if (!gate.refusal.empty()) {
            error = name + ": " + gate.refusal;
        } else if (err.find("Failed to decode 'uri'") != std::string::npos) {
            // tinygltf repeats the whole URI and never says what is wrong with it.
            error = name + ": a buffer's data URI does not decode to its byteLength bytes (or "
                           "is not base64 data)";
        } else {
            error = name + ": not a readable glTF file: " +
                    (err.empty() ? std::string("no reason given")
                                 : host::cut_for_message(one_line(err), 300));
        }
        return false;
    }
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

} // namespace tavencam::exchange
