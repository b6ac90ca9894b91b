// glTF shots: a baked scene as nodes with two animations (nlohmann-json for the JSON,
// the binary buffer streamed): the buffer's streams, GltfShotWriter's frames, flushed in
// blocks, and the JSON it finishes with.
#include "exchange/gltf_writer.h"
#include "host/value_rules.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <sstream>

namespace tavencam::exchange {

namespace {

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

} // namespace

// --- writing ---------------------------------------------------------------------------

namespace {

constexpr std::int64_t kFramesPerFlush = 256;
constexpr double kDefaultYfov = 0.6981317007977318; // 40 degrees
constexpr double kDefaultAspectRatio = 16.0 / 9.0;
constexpr double kDefaultNear = 0.01;
constexpr double kDefaultFar = 1000.0;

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
                // The item's words for a message, made only when one is written.
                const auto item = [&] {
                    return "\"" + host::cut_for_message(items_[i].name) + "\" at frame " +
                           host::message_number(frame);
                };
                if (!std::isfinite(pose->position[c]) || !std::isfinite(pose->hpb[c])) {
                    return fail(item() + ": a position or rotation is not finite");
                }
                // glTF keeps its keys in single precision.
                if (std::fabs(pose->position[c]) > static_cast<double>(FLT_MAX)) {
                    return fail(item() + ": a position of " +
                                host::message_number(pose->position[c]) +
                                " is more than glTF's single precision holds (at most " +
                                host::message_number(static_cast<double>(FLT_MAX)) + ")");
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

bool GltfShotWriter::complete(std::string &error) {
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
    return true;
}

std::string GltfShotWriter::json_text(bool binary) const {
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
            // Each entry as given when it can be a lens, else the default one.
            const auto entry = [](double value, double fallback) {
                return std::isfinite(value) && value > 0.0 ? value : fallback;
            };
            const double yfov = item.yfov_rad > 0.0 && item.yfov_rad < 3.141592653589793
                                    ? item.yfov_rad
                                    : kDefaultYfov;
            const double znear = entry(item.znear, kDefaultNear);
            node["camera"] = cameras.size();
            cameras.push_back({{"name", item.name},
                               {"type", "perspective"},
                               {"perspective",
                                {{"aspectRatio", entry(item.aspect_ratio, kDefaultAspectRatio)},
                                 {"yfov", yfov},
                                 {"zfar", entry(item.zfar, std::max(kDefaultFar, 2 * znear))},
                                 {"znear", znear}}}});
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
    // A .glb holds its buffer in its own binary chunk: the buffer has no URI.
    doc["buffers"] = binary ? json::array({{{"byteLength", buffer_length_}}})
                            : json::array({{{"uri", bin_uri_}, {"byteLength", buffer_length_}}});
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

    // A name that is not UTF-8 is written with U+FFFD for its stray bytes, as the scene
    // file does, never thrown over.
    return doc.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

bool GltfShotWriter::finish(std::FILE *gltf, std::string &error) {
    if (!complete(error)) return false;
    const std::string text = json_text(false);
    if (std::fwrite(text.data(), 1, text.size(), gltf) != text.size() || std::fflush(gltf) != 0) {
        error = std::string("glTF shot: cannot write the JSON (") + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

bool GltfShotWriter::finish_glb(std::FILE *glb, std::string &error) {
    if (!complete(error)) return false;
    // The layout of glTF 2.0's binary form: a 12-byte header ("glTF", version 2, total
    // length), the JSON chunk padded with spaces to 4 bytes, then the buffer as the BIN
    // chunk (its streams are whole floats and doubles, so 4-byte aligned already), each
    // chunk after its length and type. Numbers are little-endian.
    std::string text = json_text(true);
    text.pop_back(); // the line break
    while (text.size() % 4 != 0) text += ' ';
    const std::uint64_t total = 12 + 8 + text.size() + 8 + buffer_length_;
    if (total > 0xFFFFFFFFull) {
        error = "glTF shot: " + std::to_string(total) +
                " bytes are more than a .glb can hold (4 GiB); write .gltf instead";
        return false;
    }
    const auto u32 = [](std::uint64_t v, unsigned char *at) {
        for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
    };
    unsigned char header[20];
    std::memcpy(header, "glTF", 4);
    u32(2, header + 4);
    u32(total, header + 8);
    u32(text.size(), header + 12);
    std::memcpy(header + 16, "JSON", 4);
    unsigned char bin_header[8];
    u32(buffer_length_, bin_header);
    std::memcpy(bin_header + 4, "BIN\0", 4);
    bool ok = std::fwrite(header, 1, sizeof header, glb) == sizeof header &&
              std::fwrite(text.data(), 1, text.size(), glb) == text.size() &&
              std::fwrite(bin_header, 1, sizeof bin_header, glb) == sizeof bin_header &&
              seek_to(bin_, 0);
    std::vector<unsigned char> block(std::size_t{1} << 16);
    for (std::uint64_t left = buffer_length_; ok && left > 0;) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(left, block.size()));
        ok = std::fread(block.data(), 1, n, bin_) == n && std::fwrite(block.data(), 1, n, glb) == n;
        left -= n;
    }
    if (!ok || std::fflush(glb) != 0) {
        error = std::string("glTF shot: cannot write the .glb (") + std::strerror(errno) + ")";
        return false;
    }
    return true;
}

} // namespace tavencam::exchange
