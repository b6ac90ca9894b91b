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
#include <atomic>
#include <iterator>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace tavencam::exchange {

using files::read_whole_file;

namespace gltf {

// An affine transform of the right-handed frame: x -> A·x + t.
struct Affine {
    double a[3][3]; // rotation times scale, a[row][column]
    double t[3];    // translation in scene units
};

// One node of the chain from the read node up to its root: its rest transform and the
// tracks that move it.
struct ChainNode {
    int index = -1;                    // index in the file's nodes
    bool has_matrix = false;           // the node gives a matrix, not TRS
    Affine matrix{};                   // that matrix
    double translation[3] = {0, 0, 0}; // rest translation, scene units
    double rotation[4] = {0, 0, 0, 1}; // rest rotation, unit quaternion x y z w
    double scale[3] = {1, 1, 1};       // rest scale, unitless
    int moves[3] = {-1, -1, -1};       // tracks of translation, rotation and scale, or -1
};

} // namespace gltf

// The transforms and tracks that place the read node: its chain up to the root, the node
// first.
struct GltfChain {
    int node = -1;                      ///< the read node's index in the file
    std::vector<gltf::ChainNode> nodes; ///< the chain, the read node first
    std::vector<gltf::Track> tracks;    ///< the tracks the chain's `moves` index
};

namespace {

using gltf::Affine;
using gltf::ChainNode;
using gltf::number_text;
using gltf::Problem;
using gltf::Track;

// --- world poses -----------------------------------------------------------------------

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
    std::string refusal;
    const std::string shown = "buffer \"" + host::cut_for_message(name, 80) + "\"";
    // Read straight into tinygltf's vector, which it keeps as the buffer's data.
    if (!files::read_input_file(name, gate.folder, rules, *out, refusal, shown)) {
        if (gate.refusal.empty()) gate.refusal = refusal;
        if (err != nullptr) *err = refusal;
        return false;
    }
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

// The chain's world transform at `time`, from the root down, each node at its rest values
// where no track moves it, and the read node's world pose from it. `hints` holds one
// sampling hint per track (Track::hint), or is null for the tracks' own.
bool chain_world_pose(const GltfChain &chain, double time, Pose &pose, Problem &problem,
                      std::size_t *hints = nullptr) {
    Affine w{};
    for (std::size_t n = chain.nodes.size(); n-- > 0;) {
        const ChainNode &c = chain.nodes[n];
        Affine local = c.matrix;
        if (!c.has_matrix) {
            double t[4] = {c.translation[0], c.translation[1], c.translation[2], 0.0};
            double q[4] = {c.rotation[0], c.rotation[1], c.rotation[2], c.rotation[3]};
            double sc[4] = {c.scale[0], c.scale[1], c.scale[2], 0.0};
            const auto sample = [&](int p, double *out) {
                const std::size_t k = static_cast<std::size_t>(c.moves[p]);
                sample_track(chain.tracks[k], time, out,
                             hints != nullptr ? hints[k] : chain.tracks[k].hint);
            };
            if (c.moves[0] >= 0) sample(0, t);
            if (c.moves[1] >= 0) sample(1, q);
            if (c.moves[2] >= 0) sample(2, sc);
            local = from_trs(t, q, sc);
        }
        w = n + 1 == chain.nodes.size() ? local : then(w, local);
    }
    return world_pose(w, chain.node, time, pose, problem);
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

const char *const kPaths[3] = {"translation", "rotation", "scale"};

std::string animation_label(const tinygltf::Model &model, int animation) {
    const std::string &name = model.animations[animation].name;
    return name.empty() ? "animations[" + std::to_string(animation) + "]" : "'" + name + "'";
}

// Whether a channel's path is one that moves a node: translation, rotation or scale.
bool is_moving_path(const std::string &p) {
    return p == kPaths[0] || p == kPaths[1] || p == kPaths[2];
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

// The animation that moves `node` along `path`, as (animation, channel), or (-1, -1) for
// none. Each node's path takes whichever animation moves it; where several do, the one
// `chosen` names, else the one named "Keyed" (a baked shot: its keyed motion), else the
// file is refused naming the candidates.
bool channel_for(const tinygltf::Model &model, int node, int path, const std::string &chosen,
                 int &animation, int &channel, Problem &problem) {
    std::vector<std::pair<int, int>> candidates;
    for (std::size_t a = 0; a < model.animations.size(); ++a) {
        const auto &channels = model.animations[a].channels;
        for (std::size_t c = 0; c < channels.size(); ++c) {
            if (channels[c].target_node == node && channels[c].target_path == kPaths[path]) {
                candidates.emplace_back(static_cast<int>(a), static_cast<int>(c));
                break; // the first channel of an animation for a target is the one it plays
            }
        }
    }
    animation = channel = -1;
    if (candidates.empty()) return true;
    std::size_t pick = candidates.size();
    if (candidates.size() == 1) {
        pick = 0;
    } else {
        for (const std::string &name : {chosen, std::string("Keyed")}) {
            for (std::size_t k = 0; k < candidates.size() && pick == candidates.size(); ++k) {
                if (!name.empty() && model.animations[candidates[k].first].name == name) pick = k;
            }
            if (pick < candidates.size() || !chosen.empty()) break;
        }
    }
    if (pick == candidates.size()) {
        std::string names;
        for (std::size_t k = 0; k < candidates.size(); ++k) {
            names += (k == 0                       ? ""
                      : k + 1 == candidates.size() ? " and "
                                                   : ", ") +
                     animation_label(model, candidates[k].first);
        }
        return fails(problem, node_label(model, node),
                     std::string("its ") + kPaths[path] + " is moved by several animations, " +
                         names + (chosen.empty() ? "" : ", none of them '" + chosen + "'") +
                         ": choose one with --animation NAME");
    }
    animation = candidates[pick].first;
    channel = candidates[pick].second;
    return true;
}

// The rest transforms of the chain's nodes and the tracks that move them (`tracks` holds
// them; `nodes[k].moves` indexes it).
bool read_chain_tracks(const tinygltf::Model &model, const std::vector<int> &chain,
                       const std::string &chosen, std::vector<ChainNode> &nodes,
                       std::vector<Track> &tracks, Problem &problem) {
    if (!chosen.empty()) {
        bool known = false;
        std::string names;
        for (std::size_t a = 0; a < model.animations.size(); ++a) {
            known = known || model.animations[a].name == chosen;
            if (a < 12) names += (a ? ", " : "") + animation_label(model, static_cast<int>(a));
        }
        if (model.animations.size() > 12) names += ", ...";
        if (!known) {
            return fails(problem, "animations",
                         "no animation is named '" + chosen + "'" +
                             (model.animations.empty() ? " (the file has none)"
                                                       : " (the animations are " + names + ")"));
        }
    }
    nodes.assign(chain.size(), ChainNode{});
    tracks.clear();
    // The channels to read, in order, up to the first problem that is not in a track; the
    // tracks are then read (side by side when long), and the first problem in that order
    // is the one told.
    struct Job {
        int animation, channel, components;
    };
    std::vector<Job> jobs;
    Problem other;
    bool other_failed = false;
    const auto collect = [&] {
        for (std::size_t k = 0; k < chain.size(); ++k) {
            if (!read_rest_transform(model.nodes[chain[k]], chain[k], nodes[k], other))
                return false;
            for (int p = 0; p < 3; ++p) {
                int animation = -1, channel = -1;
                if (!channel_for(model, chain[k], p, chosen, animation, channel, other))
                    return false;
                if (channel < 0) continue;
                if (nodes[k].has_matrix) {
                    return fails(other, node_label(model, chain[k]),
                                 "is moved by an animation but has a matrix (an animated node "
                                 "takes translation, rotation and scale)");
                }
                jobs.push_back({animation, channel, p == 1 ? 4 : 3});
                nodes[k].moves[p] = static_cast<int>(jobs.size()) - 1;
            }
        }
        return true;
    };
    other_failed = !collect();
    // The key count a job's sampler gives, where its indices hold, to weigh the work.
    std::size_t keys = 0;
    for (const Job &job : jobs) {
        const tinygltf::Animation &anim = model.animations[static_cast<std::size_t>(job.animation)];
        const int s = anim.channels[static_cast<std::size_t>(job.channel)].sampler;
        if (s < 0 || s >= static_cast<int>(anim.samplers.size())) continue;
        const int input = anim.samplers[static_cast<std::size_t>(s)].input;
        if (input >= 0 && input < static_cast<int>(model.accessors.size()))
            keys += model.accessors[static_cast<std::size_t>(input)].count;
    }
    tracks.resize(jobs.size());
    std::vector<Problem> problems(jobs.size());
    std::vector<char> read(jobs.size(), 0);
    const auto read_job = [&](std::size_t j) {
        read[j] = read_track(model, jobs[j].animation, jobs[j].channel, jobs[j].components,
                             tracks[j], problems[j])
                      ? 1
                      : 0;
    };
    // Long tracks are read by a few threads taking the next job in turn (this one too);
    // a thread that cannot be started leaves its share to the others.
    constexpr std::size_t kLeastKeysSideBySide = 8192, kMostThreads = 3;
    if (keys >= kLeastKeysSideBySide && jobs.size() > 1) {
        std::atomic<std::size_t> next{0};
        const auto work = [&] {
            for (std::size_t j = next++; j < jobs.size(); j = next++) read_job(j);
        };
        std::vector<std::thread> threads;
        const std::size_t helpers = std::min(kMostThreads, jobs.size() - 1);
        try {
            for (std::size_t t = 0; t < helpers; ++t) threads.emplace_back(work);
        } catch (const std::system_error &) {
        }
        work();
        for (std::thread &t : threads) t.join();
    } else {
        for (std::size_t j = 0; j < jobs.size(); ++j) {
            read_job(j);
            if (read[j] == 0) break;
        }
    }
    for (std::size_t j = 0; j < jobs.size(); ++j) {
        if (read[j] == 0) {
            problem = std::move(problems[j]);
            return false;
        }
    }
    if (other_failed) {
        problem = std::move(other);
        return false;
    }
    return true;
}

// Every key time of every track, in order.
std::vector<double> key_times(const std::vector<Track> &tracks) {
    // Each track's times increase: merged one after the other (most tracks of a sampled
    // file share their times, which are then taken once).
    std::vector<double> times, merged;
    for (const Track &track : tracks) {
        if (track.times == times) continue;
        merged.clear();
        merged.reserve(times.size() + track.times.size());
        std::set_union(times.begin(), times.end(), track.times.begin(), track.times.end(),
                       std::back_inserter(merged));
        times.swap(merged);
    }
    return times;
}

// The node's camera: whether it has one, and a perspective camera's lens, each entry
// finite and positive (a vertical field of view below pi radians).
bool read_camera(const tinygltf::Model &model, int node, GltfImport &out, Problem &problem) {
    out.camera = model.nodes[node].camera >= 0;
    if (!out.camera) return true;
    const int cam = model.nodes[node].camera;
    if (cam >= static_cast<int>(model.cameras.size())) {
        return fails(problem, "nodes[" + std::to_string(node) + "].camera",
                     "refers to camera " + std::to_string(cam) + ", which is missing");
    }
    const tinygltf::Camera &camera = model.cameras[cam];
    if (camera.type != "perspective") return true;
    const tinygltf::PerspectiveCamera &p = camera.perspective;
    const std::string path = "cameras[" + std::to_string(cam) + "].perspective.";
    if (!(p.yfov > 0.0 && p.yfov < 3.141592653589793)) {
        return fails(problem, path + "yfov",
                     number_text(p.yfov) + " is not an angle between 0 and pi radians");
    }
    const struct {
        const char *name;
        double value;
        bool optional; // absent reads as 0
    } entries[] = {
        {"aspectRatio", p.aspectRatio, true}, {"znear", p.znear, false}, {"zfar", p.zfar, true}};
    for (const auto &e : entries) {
        if (e.optional && e.value == 0.0) continue;
        if (!(std::isfinite(e.value) && e.value > 0.0)) {
            return fails(problem, path + e.name,
                         number_text(e.value) + " is not a finite positive number");
        }
    }
    out.lens.perspective = true;
    out.lens.yfov_rad = p.yfov;
    out.lens.aspect_ratio = p.aspectRatio;
    out.lens.znear = p.znear;
    out.lens.zfar = p.zfar;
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

// The read node's own scale moves neither its position nor its view: it is left out (the
// rest scale and any scale track), and the report says so when it is not 1.
void drop_own_scale(const tinygltf::Model &model, int node, ChainNode &own,
                    const std::vector<Track> &tracks, std::vector<std::string> &notes) {
    bool scaled = own.scale[0] != 1.0 || own.scale[1] != 1.0 || own.scale[2] != 1.0;
    if (own.moves[2] >= 0) {
        const Track &t = tracks[static_cast<std::size_t>(own.moves[2])];
        const std::size_t stride = t.cubic ? 9 : 3, offset = t.cubic ? 3 : 0;
        for (std::size_t k = 0; k < t.times.size() && !scaled; ++k) {
            for (std::size_t c = 0; c < 3; ++c)
                scaled = scaled || t.values[stride * k + offset + c] != 1.0;
        }
    }
    if (scaled && !own.has_matrix) {
        notes.push_back(node_label(model, node) +
                        ": its own scale is ignored (a scale places nothing: it sizes what the "
                        "node holds; the scale of its parents is applied)");
    }
    for (double &c : own.scale) c = 1.0;
    own.moves[2] = -1;
}

bool read_model(const tinygltf::Model &model, const GltfReadOptions &options, GltfImport &out,
                Problem &problem) {
    int node = -1;
    std::vector<int> chain;
    auto motion = std::make_shared<GltfChain>();
    GltfImport result;
    if (!choose_node(model, options.item, node, chain, problem) ||
        !read_chain_tracks(model, chain, options.animation, motion->nodes, motion->tracks, problem))
        return false;
    drop_own_scale(model, node, motion->nodes[0], motion->tracks, result.notes);
    motion->node = node;
    result.name =
        model.nodes[node].name.empty() ? "node " + std::to_string(node) : model.nodes[node].name;
    if (!read_camera(model, node, result, problem)) return false;
    bool moved = false;
    for (const ChainNode &c : motion->nodes)
        moved = moved || c.moves[0] >= 0 || c.moves[1] >= 0 || c.moves[2] >= 0;
    if (moved) result.times = key_times(motion->tracks);
    key_spacing(result.times, result);
    result.motion = motion;
    if (options.key_poses) {
        result.world.resize(result.times.size());
        for (std::size_t k = 0; k < result.times.size(); ++k) {
            if (!chain_world_pose(*motion, result.times[k], result.world[k], problem)) return false;
            if (k > 0) nearest_equivalent_hpb(result.world[k].hpb, result.world[k - 1].hpb);
        }
    }
    out = std::move(result);
    return true;
}

} // namespace

// --- entry points ----------------------------------------------------------------------

bool parse_gltf(const std::string &data, const std::string &name, const std::string &base_dir,
                const GltfReadOptions &options, GltfImport &out, std::string &error) {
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
    GltfImport result;
    if (!read_model(model, options, result, problem)) {
        error = name + ": " + problem.where + ": " + problem.what;
        return false;
    }
    // The buffers read from files of their own, which an output must not replace.
    for (const tinygltf::Buffer &buffer : model.buffers) {
        if (buffer.uri.empty() || buffer.uri.rfind("data:", 0) == 0) continue;
        result.files.push_back((std::filesystem::path(base_dir) / buffer.uri).string());
    }
    out = std::move(result);
    return true;
}

bool parse_gltf(const std::string &data, const std::string &name, const std::string &base_dir,
                const std::string &item, GltfImport &out, std::string &error) {
    GltfReadOptions options;
    options.item = item;
    return parse_gltf(data, name, base_dir, options, out, error);
}

bool read_gltf_file(const std::string &path, const GltfReadOptions &options, GltfImport &out,
                    std::string &error) {
    std::string content;
    if (!read_whole_file(path, content, error)) return false;
    std::string base_dir = std::filesystem::path(path).parent_path().string();
    if (base_dir.empty()) base_dir = ".";
    return parse_gltf(content, path, base_dir, options, out, error);
}

bool read_gltf_file(const std::string &path, const std::string &item, GltfImport &out,
                    std::string &error) {
    GltfReadOptions options;
    options.item = item;
    return read_gltf_file(path, options, out, error);
}

bool gltf_world_at(const GltfImport &in, double time, Pose &world, std::string &error) {
    if (!in.motion) {
        error = "no glTF node was read";
        return false;
    }
    Problem problem;
    if (chain_world_pose(*in.motion, time, world, problem)) return true;
    error = problem.where + ": " + problem.what;
    return false;
}

bool gltf_world_poses(const GltfImport &in, const std::vector<double> &times,
                      const std::function<void(std::size_t, const Pose *, std::size_t)> &take,
                      std::string &error) {
    if (!in.motion) {
        error = "no glTF node was read";
        return false;
    }
    const GltfChain &chain = *in.motion;
    std::vector<Pose> poses(times.size());
    // Each pose depends on its time alone: the times are cut into runs sampled side by
    // side, each with hints of its own, and handed on in order as they are done (the first
    // run on this thread, then each other as its thread ends). A run stops at its first
    // failure, and no run after it is handed on.
    constexpr std::size_t kLeastPerRun = 2048, kMostRuns = 4;
    const std::size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const std::size_t runs =
        std::clamp<std::size_t>(times.size() / kLeastPerRun, 1, std::min(kMostRuns, cores));
    std::vector<Problem> problems(runs);
    std::vector<char> failed(runs, 0);
    const auto first_of = [&](std::size_t r) { return times.size() * r / runs; };
    const auto run = [&](std::size_t r) {
        std::vector<std::size_t> hints(chain.tracks.size(), 0);
        for (std::size_t k = first_of(r); k < first_of(r + 1); ++k) {
            if (!chain_world_pose(chain, times[k], poses[k], problems[r], hints.data())) {
                failed[r] = 1;
                return;
            }
        }
    };
    // A run whose thread cannot be started is sampled here, in its turn.
    std::vector<std::thread> threads(runs);
    for (std::size_t r = 1; r < runs; ++r) {
        try {
            threads[r] = std::thread(run, r);
        } catch (const std::system_error &) {
        }
    }
    run(0);
    bool ok = true;
    for (std::size_t r = 0; r < runs; ++r) {
        if (r > 0) {
            if (threads[r].joinable())
                threads[r].join();
            else
                run(r);
        }
        if (ok && failed[r] != 0) {
            error = problems[r].where + ": " + problems[r].what;
            ok = false;
        }
        if (ok) take(first_of(r), poses.data() + first_of(r), first_of(r + 1) - first_of(r));
    }
    return ok;
}

void snap_gltf_key_times(GltfImport &in, double fps) {
    const auto snap = [fps](std::vector<double> &times) {
        double previous = -std::numeric_limits<double>::infinity();
        for (double &t : times) {
            double frame = 0.0;
            // A key keeps its time where snapping would not keep the keys in order.
            if (whole_frame_of_time(t, fps, frame) && frame / fps > previous) t = frame / fps;
            previous = t;
        }
    };
    // Most tracks of a sampled file share their times: those are snapped once.
    std::vector<std::pair<std::vector<double>, const std::vector<double> *>> done;
    const auto snap_shared = [&](std::vector<double> &times) {
        for (const auto &[before, after] : done) {
            if (times == before) {
                times = *after;
                return;
            }
        }
        done.emplace_back(times, &times);
        snap(times);
    };
    if (in.motion) {
        for (Track &track : in.motion->tracks) snap_shared(track.times);
    }
    snap_shared(in.times);
}

bool whole_frame_of_time(double time, double fps, double &frame) {
    const double n = std::round(time * fps);
    const double exact = n / fps;
    // A single-precision time lies within half a unit in its last place (2^-24 of its
    // size) of the exact one; one unit, 2^-23, leaves room for the rate's own rounding.
    constexpr double kUnit = 1.0 / 8388608.0; // 2^-23
    if (!(std::fabs(time - exact) <= std::fabs(exact) * kUnit + 1e-12 / fps)) return false;
    frame = n;
    return true;
}

} // namespace tavencam::exchange
