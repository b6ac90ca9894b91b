// The baked scene file: its tracks' keys made by readers of the bake's feed as the frames
// come, spooled, and put together with the scene around them at the end.
#include "files/staged_platform.h"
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
        for (int f = first_; f <= last_; ++f) {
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

constexpr std::size_t kPendingBytes = 1u << 14; ///< a track's text kept before it is spooled

} // namespace

BakedSceneWriter::BakedSceneWriter(host::Host &host, int first, int last, FrameFeed &feed)
    : host_(host), first_(first), last_(last) {
    const auto &items = host.scene().items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (items[i]->modifiers.empty()) continue;
        Spool s{items[i].get(), i, {}};
        for (TrackText &t : s.tracks) t.file = files::platform::scratch_stream();
        spools_.push_back(std::move(s));
    }
    // Formatting the numbers is the slow part (960,000 shortest forms for 16 items over
    // 10,000 frames): the items are dealt out over a few readers, each with the spools of
    // its own items, so that the keys keep up with the frame loop.
    const std::size_t readers = std::min(spools_.size(), kReaders);
    for (std::size_t r = 0; r < readers; ++r)
        feed.subscribe(FrameFeed::kLocal,
                       [this, r, readers, time = TimeText()](const FeedBatch &batch) mutable {
                           add_keys(batch, r, readers, time);
                       });
}

BakedSceneWriter::~BakedSceneWriter() {
    for (Spool &s : spools_)
        for (TrackText &t : s.tracks)
            if (t.file != nullptr) std::fclose(t.file);
}

void BakedSceneWriter::add_keys(const FeedBatch &batch, std::size_t from, std::size_t step,
                                TimeText &time) {
    for (std::size_t f = 0; f < batch.frames; ++f) {
        const long long frame = batch.first + static_cast<long long>(f);
        // Every track of every item holds a key at this time: its text is made once.
        if (frame != time.frame) {
            time.text.clear();
            put_number(time.text, batch.time[f]);
            time.frame = frame;
        }
        const exchange::Pose *poses = batch.local(f);
        for (std::size_t i = from; i < spools_.size(); i += step) {
            Spool &spool = spools_[i];
            const exchange::Pose &pose = poses[spool.scene];
            const double v[kTracks] = {pose.position[0], pose.position[1], pose.position[2],
                                       pose.hpb[0],      pose.hpb[1],      pose.hpb[2]};
            for (int k = 0; k < kTracks; ++k) {
                TrackText &track = spool.tracks[k];
                track.pending += frame == 0 ? "[" : ", [";
                track.pending += time.text;
                track.pending += ", ";
                put_number(track.pending, v[k]);
                track.pending += "]";
                flush(track, false);
            }
        }
    }
}

void BakedSceneWriter::flush(TrackText &track, bool force) {
    if (!force && track.pending.size() < kPendingBytes) return;
    if (track.file != nullptr) {
        if (std::fwrite(track.pending.data(), 1, track.pending.size(), track.file) !=
            track.pending.size())
            failed_ = true;
    } else {
        track.held += track.pending;
    }
    track.pending.clear();
}

bool BakedSceneWriter::finish(std::FILE *out, std::string &error) {
    for (Spool &s : spools_)
        for (TrackText &t : s.tracks) flush(t, true);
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
    // The spools are copied in large blocks: the streams then read and write them in one
    // call a block, which costs less than the same bytes in many small ones.
    std::vector<char> block(1u << 20);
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
                const host::KeyTrack &track = g == 0 ? item.position[t] : item.rotation[t];
                if (spool == nullptr && track.empty()) continue;
                text += opened ? ", \"" : std::string(", \"") + kTrackGroups[g] + "\": {\"";
                opened = true;
                text += kTrackNames[g][t];
                text += "\": [";
                if (spool == nullptr) {
                    // An item without the modifier keeps its own keys.
                    bool first_key = true;
                    for (const host::Key &k : track.keys()) {
                        text += first_key ? "[" : ", [";
                        first_key = false;
                        put_number(text, k.time);
                        text += ", ";
                        put_number(text, k.value);
                        text += "]";
                        drain(text, out);
                    }
                } else {
                    // The keys as the thread wrote them while the frames came.
                    drain(text, out, true);
                    TrackText &keys = spool->tracks[3 * g + t];
                    if (keys.file != nullptr) {
                        std::rewind(keys.file);
                        std::size_t n;
                        while ((n = std::fread(block.data(), 1, block.size(), keys.file)) > 0)
                            std::fwrite(block.data(), 1, n, out);
                        if (std::ferror(keys.file) != 0) {
                            error =
                                "the baked keys of \"" + item.name + "\" could not be read back";
                            return false;
                        }
                    } else {
                        text += keys.held;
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

} // namespace tavencam::cli
