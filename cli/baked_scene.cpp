// The baked scene file, written from spools of the final motion.
#include "cli/baked_scene.h"
#include "exchange/scene_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace tavencam::cli {

namespace {

constexpr const char *kTrackNames[2][3] = {{"x", "y", "z"}, {"h", "p", "b"}};
constexpr const char *kTrackGroups[2] = {"position", "rotation"};
constexpr std::size_t kValues = 6;   ///< position X, Y, Z and rotation H, P, B per frame
constexpr std::size_t kBlock = 4096; ///< frames read back at a time

// A number as the scene reader takes it: the shortest text that reads back to the same
// double, or "nan", "inf", "-inf" as strings.
void put_number(std::string &out, double v) {
    if (std::isnan(v)) {
        out += "\"nan\"";
    } else if (std::isinf(v)) {
        out += v > 0 ? "\"inf\"" : "\"-inf\"";
    } else {
        char text[32];
        const std::to_chars_result r = std::to_chars(text, text + sizeof text, v);
        out.append(text, r.ptr);
    }
}

std::string quoted(const std::string &s) {
    return nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

const char *type_name(LWItemType type) {
    return type == LWI_CAMERA ? "camera" : type == LWI_LIGHT ? "light" : "object";
}

} // namespace

// A camera's lens: the module leaves it as it is. A keyed field of view goes out as one key
// per baked frame, as the motion does; one that is not keyed as its value.
void BakedSceneWriter::lens(std::string &text, const host::Lens &lens) const {
    text += ", \"lens\": {\"vertical_fov\": ";
    if (lens.vertical_fov_deg.size() > 1) {
        text += "[";
        for (int f = first_; f < first_ + frames_; ++f) {
            const double time = host_.frame_time(f);
            text += f == first_ ? "[" : ", [";
            put_number(text, time);
            text += ", ";
            put_number(text, lens.vertical_fov_at(time));
            text += "]";
        }
        text += "]";
    } else {
        put_number(text, lens.vertical_fov_at(0.0));
    }
    text += ", \"aspect_ratio\": ";
    put_number(text, lens.aspect_ratio);
    text += ", \"near\": ";
    put_number(text, lens.near_plane);
    text += ", \"far\": ";
    put_number(text, lens.far_plane);
    text += "}";
}

namespace {

// Writes `text` out and empties it once it has grown, so that the text never holds more
// than a few kilobytes.
void drain(std::string &text, std::FILE *out, bool force = false) {
    if (!force && text.size() < (1u << 16)) return;
    std::fwrite(text.data(), 1, text.size(), out);
    text.clear();
}

} // namespace

BakedSceneWriter::BakedSceneWriter(host::Host &host, int first, int last)
    : host_(host), first_(first), last_(last), times_(std::tmpfile()) {
    for (const auto &item : host.scene().items()) {
        if (item->modifiers.empty()) continue;
        Spool s{item.get(), std::tmpfile(), {}};
        spools_.push_back(std::move(s));
    }
}

BakedSceneWriter::~BakedSceneWriter() {
    if (times_ != nullptr) std::fclose(times_);
    for (Spool &s : spools_)
        if (s.file != nullptr) std::fclose(s.file);
}

void BakedSceneWriter::frame() {
    // Every track of every item holds a key at this time: its text is made once.
    TimeText t{};
    std::string text;
    put_number(text, host_.frame_time(static_cast<int>(first_ + frames_)));
    t.length = static_cast<unsigned char>(text.copy(t.text, sizeof t.text));
    if (times_ != nullptr) {
        if (std::fwrite(&t, sizeof t, 1, times_) != 1) failed_ = true;
    } else {
        held_times_.push_back(t);
    }
    for (Spool &s : spools_) {
        const host::FinalMotion &f = s.item->final_motion;
        const double v[kValues] = {f.position.x, f.position.y, f.position.z,
                                   f.rotation.x, f.rotation.y, f.rotation.z};
        if (s.file != nullptr) {
            if (std::fwrite(v, sizeof v, 1, s.file) != 1) failed_ = true;
        } else {
            s.held.insert(s.held.end(), v, v + kValues);
        }
    }
    ++frames_;
}

bool BakedSceneWriter::finish(std::FILE *out, std::string &error) {
    if (failed_) {
        error = "the baked keys could not be kept (the temporary folder is full?)";
        return false;
    }
    const auto &items = host_.scene().items();
    std::string text;
    text += "{\n  \"format\": ";
    text += quoted(exchange::kSceneFormatName);
    text += ",\n  \"version\": " + std::to_string(exchange::kSceneFormatVersion);
    text += ",\n  \"frame_rate\": ";
    put_number(text, host_.frame_rate());
    text += ",\n  \"frame_range\": [" + std::to_string(first_) + ", " + std::to_string(last_) +
            "],\n  \"items\": [";
    std::vector<double> values(static_cast<std::size_t>(kValues) * kBlock);
    std::vector<TimeText> times(kBlock);
    bool first_key = true;
    auto key = [&](const char *time, std::size_t length, double v) {
        text += first_key ? "[" : ", [";
        first_key = false;
        text.append(time, length);
        text += ", ";
        put_number(text, v);
        text += "]";
        drain(text, out);
    };
    for (std::size_t i = 0; i < items.size(); ++i) {
        const host::Item &item = *items[i];
        text += i == 0 ? "\n    {" : ",\n    {";
        text += "\"name\": " + quoted(item.name) + ", \"type\": \"" + type_name(item.type) + "\"";
        for (std::size_t j = 0; j < items.size() && item.parent != nullptr; ++j)
            if (items[j].get() == item.parent) text += ", \"parent\": " + std::to_string(j);
        if (item.type == LWI_CAMERA) lens(text, item.lens);
        Spool *spool = nullptr;
        for (Spool &s : spools_)
            if (s.item == &item) spool = &s;
        for (int g = 0; g < 2; ++g) {
            bool opened = false;
            for (int t = 0; t < 3; ++t) {
                const std::size_t value = static_cast<std::size_t>(3 * g + t);
                const host::KeyTrack &track = g == 0 ? item.position[t] : item.rotation[t];
                if (spool == nullptr && track.empty()) continue;
                text += opened ? ", \"" : std::string(", \"") + kTrackGroups[g] + "\": {\"";
                opened = true;
                text += kTrackNames[g][t];
                text += "\": [";
                first_key = true;
                if (spool == nullptr) {
                    // An item without the modifier keeps its own keys.
                    for (const host::Key &k : track.keys()) {
                        std::string time;
                        put_number(time, k.time);
                        key(time.data(), time.size(), k.value);
                    }
                } else {
                    if (spool->file != nullptr) std::rewind(spool->file);
                    if (times_ != nullptr) std::rewind(times_);
                    for (long long f = 0; f < frames_;) {
                        const std::size_t want =
                            static_cast<std::size_t>(std::min<long long>(frames_ - f, kBlock));
                        if (!read_block(*spool, f, want, values, times)) {
                            error =
                                "the baked keys of \"" + item.name + "\" could not be read back";
                            return false;
                        }
                        for (std::size_t k = 0; k < want; ++k, ++f)
                            key(times[k].text, times[k].length, values[k * kValues + value]);
                    }
                }
                text += "]";
            }
            if (opened) text += "}";
        }
        text += "}";
    }
    text += items.empty() ? "]\n}\n" : "\n  ]\n}\n";
    drain(text, out, true);
    return true;
}

bool BakedSceneWriter::read_block(Spool &spool, long long from, std::size_t count,
                                  std::vector<double> &values, std::vector<TimeText> &times) {
    const std::size_t at = static_cast<std::size_t>(from);
    if (spool.file != nullptr) {
        if (std::fread(values.data(), sizeof(double) * kValues, count, spool.file) != count)
            return false;
    } else {
        std::copy_n(spool.held.begin() + static_cast<std::ptrdiff_t>(at * kValues), count * kValues,
                    values.begin());
    }
    if (times_ != nullptr)
        return std::fread(times.data(), sizeof(TimeText), count, times_) == count;
    std::copy_n(held_times_.begin() + static_cast<std::ptrdiff_t>(at), count, times.begin());
    return true;
}

} // namespace tavencam::cli
