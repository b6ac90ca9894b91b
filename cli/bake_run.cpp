// Evaluating a bake's frames and streaming them into its outputs.
//
// Sections: names of the files; poses of the items; the outputs (one record per kind);
// the frame loop and the commit.
#include "cli/bake.h"
#include "cli/baked_scene.h"
#include "cli/motion_csv.h"
#include "cli/progress.h"
#include "pictures/offset_plot.h"
#include "exchange/scene_file.h"

#include "exchange/chan_file.h"
#include "exchange/gltf_reader.h"
#include "exchange/gltf_writer.h"

#include <cctype>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <functional>
#include <cmath>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>
#include <thread>

namespace tavencam::cli {

namespace fs = std::filesystem;

namespace {

// --- names of the files ------------------------------------------------------------------

// A file name part made of the item's name: letters, digits, '-', '_' and '.' are kept,
// anything else becomes '_'; a name that would hide or climb ("", ".", "..") gets a prefix.
std::string safe_name(const std::string &name) {
    std::string safe;
    for (char ch : name) {
        const unsigned char u = static_cast<unsigned char>(ch);
        safe += std::isalnum(u) != 0 || ch == '-' || ch == '_' || ch == '.' ? ch : '_';
    }
    if (safe.empty() || safe.find_first_not_of('.') == std::string::npos) safe = "item" + safe;
    return safe;
}

// "STEM.EXT", numbered "STEM_2.EXT" when an earlier file took the name.
std::string unique_file(std::set<std::string> &taken, const std::string &stem,
                        const std::string &ext) {
    std::string file = stem + ext;
    for (int n = 2; taken.count(file) != 0; ++n) file = stem + "_" + std::to_string(n) + ext;
    taken.insert(file);
    return file;
}

// --- poses of the items ------------------------------------------------------------------

// An item's motion in its parent's space at the evaluated time: the final motion for an
// item with modifiers, else its keys.
void local_motion(const host::Item &item, double time, host::Vec3 &position, host::Vec3 &rotation) {
    if (!item.modifiers.empty() && item.final_motion.evaluated) {
        position = item.final_motion.position;
        rotation = item.final_motion.rotation;
    } else {
        position = item.keyed_position(time);
        rotation = item.keyed_rotation(time);
    }
}

exchange::Pose pose_of(const host::Vec3 &p, const host::Vec3 &hpb) {
    return exchange::Pose{{p.x, p.y, p.z}, {hpb.x, hpb.y, hpb.z}};
}

// The item's final motion in the world, through its parents' final motion.
exchange::Pose world_motion(const host::Item &item, double time) {
    host::Vec3 p, r;
    local_motion(item, time, p, r);
    const exchange::Pose local = pose_of(p, r);
    if (item.parent == nullptr) return local;
    return exchange::compose(world_motion(*item.parent, time), local);
}

// --- the outputs -------------------------------------------------------------------------

// The per-item files of one baked item.
struct ItemFiles {
    host::Item *item = nullptr;
    std::string csv_path;
    std::FILE *csv = nullptr;
    std::string chan_path;
    std::unique_ptr<exchange::ChanWriter> chan;
};

// Work handed from the frame loop to a thread of its own, in batches of records: the
// loop hands each frame's numbers over and goes on evaluating while the thread turns them
// into text and writes them, so formatting and writing cost the loop next to nothing. At
// most a few batches wait at a time, so memory stays flat.
template <class Record>
class Handoff {
public:
    /// Called on the thread with each batch, batches in the order they were filled.
    using Consume = std::function<void(const std::vector<Record> &)>;
    Handoff(std::size_t batch, Consume consume) : batch_(batch), consume_(std::move(consume)) {
        filling_.reserve(batch_);
        worker_ = std::thread([this] { run(); });
    }
    ~Handoff() { finish(); }
    Handoff(const Handoff &) = delete;
    Handoff &operator=(const Handoff &) = delete;

    void add(const Record &r) {
        filling_.push_back(r);
        if (filling_.size() >= batch_) hand_over();
    }
    /// Hands over what is left and waits for the thread.
    void finish() {
        if (!worker_.joinable()) return;
        hand_over();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        changed_.notify_all();
        worker_.join();
    }

private:
    static constexpr std::size_t kWaiting = 4; ///< batches that may wait at once

    void hand_over() {
        if (filling_.empty()) return;
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [this] { return waiting_.size() < kWaiting; });
        waiting_.push_back(std::move(filling_));
        lock.unlock();
        changed_.notify_all();
        filling_ = std::vector<Record>();
        filling_.reserve(batch_);
    }
    void run() {
        for (;;) {
            std::vector<Record> batch;
            {
                std::unique_lock<std::mutex> lock(mutex_);
                changed_.wait(lock, [this] { return done_ || !waiting_.empty(); });
                if (waiting_.empty()) return;
                batch = std::move(waiting_.front());
                waiting_.pop_front();
            }
            changed_.notify_all();
            consume_(batch);
        }
    }

    const std::size_t batch_; ///< records per batch
    const Consume consume_;
    std::vector<Record> filling_;
    std::deque<std::vector<Record>> waiting_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread worker_;
};

constexpr std::size_t kBatchFrames = 256; ///< frames per handed-over batch

// A row of an item's motion table, and of its .chan file.
struct CsvRecord {
    int frame;
    std::size_t item; ///< index of the item's files
    MotionRow row;
};
struct ChanRecord {
    int frame;
    std::size_t item; ///< index of the item's files
    exchange::Pose world;
};

std::string frames_text(long long frames, double fps) {
    std::ostringstream s;
    s << frames << " frame" << (frames == 1 ? "" : "s") << " at " << fps << " fps";
    return s.str();
}

} // namespace

bool bake_scene(host::Host &host, const std::vector<host::Item *> &items,
                const BakeOutputs &outputs, BakeResult &result, std::string &error,
                const ExtraBakeFiles &extra) {
    const LWSceneInfo &info = host.scene_info();
    FrameRange range{info.frameStart, info.frameEnd};
    if (range.last < range.first) {
        error = "the scene's frame range [" + std::to_string(range.first) + ", " +
                std::to_string(range.last) + "] holds no frame";
        return false;
    }
    if (outputs.frames) {
        const FrameRange &chunk = *outputs.frames;
        if (chunk.first < range.first || chunk.last > range.last) {
            error = "--frames " + std::to_string(chunk.first) + "-" + std::to_string(chunk.last) +
                    ": outside the input's frames " + std::to_string(range.first) + " to " +
                    std::to_string(range.last);
            return false;
        }
        range = chunk;
    }
    unsigned formats = outputs.formats;
    std::vector<std::string> notes;
    if ((formats & kFormatPlot) && !pictures::offset_plot_available()) {
        notes.push_back("left out plot.png and plot.svg: this build has no cairo to draw them");
        formats &= ~unsigned(kFormatPlot);
    }

    // The folder, created when missing (and removed again when nothing lands in it).
    std::error_code ec;
    const bool existed = fs::is_directory(outputs.out_dir, ec);
    if (!existed) {
        fs::create_directories(outputs.out_dir, ec);
        if (ec) {
            error = outputs.out_dir + ": cannot create the folder (" + ec.message() + ")";
            return false;
        }
    }
    files::StagedFiles files;
    auto fail = [&](const std::string &message) {
        files.discard();
        if (!existed) fs::remove(outputs.out_dir, ec); // only when still empty
        error = message;
        return false;
    };
    auto path_of = [&](const std::string &file) {
        return (fs::path(outputs.out_dir) / file).string();
    };

    const double fps = info.framesPerSecond;
    const long long frame_count = static_cast<long long>(range.last) - range.first + 1;
    const std::string frames = frames_text(frame_count, fps);

    // Per-item files.
    std::vector<ItemFiles> per_item(items.size());
    std::set<std::string> taken;
    for (std::size_t i = 0; i < items.size(); ++i) {
        ItemFiles &f = per_item[i];
        f.item = items[i];
        if (formats & kFormatCsv) {
            f.csv_path =
                path_of(items.size() == 1
                            ? unique_file(taken, "motion", ".csv")
                            : unique_file(taken, "motion_" + safe_name(f.item->name), ".csv"));
            f.csv = files.open(f.csv_path, error);
            if (f.csv == nullptr) return fail(error);
            std::setvbuf(f.csv, nullptr, _IOFBF, 1 << 16);
            std::fputs(kMotionCsvHeader, f.csv);
        }
        if (formats & kFormatChan) {
            f.chan_path = path_of(unique_file(taken, safe_name(f.item->name), ".chan"));
            std::FILE *out = files.open(f.chan_path, error);
            if (out == nullptr) return fail(error);
            f.chan = std::make_unique<exchange::ChanWriter>(out);
        }
    }

    // The whole scene: every item in scene order, for the glTF shot and the baked scene.
    std::vector<host::Item *> scene_items;
    for (const auto &item : host.scene().items()) scene_items.push_back(item.get());

    std::unique_ptr<exchange::GltfShotWriter> shot;
    const std::string gltf_path = path_of("shot.gltf"), bin_path = path_of("shot.bin");
    if (formats & kFormatGltf) {
        std::vector<exchange::ShotItem> shot_items;
        for (host::Item *item : scene_items) {
            int parent = -1;
            for (std::size_t j = 0; j < scene_items.size(); ++j)
                if (scene_items[j] == item->parent) parent = static_cast<int>(j);
            // The host has no lens: the writer gives cameras its default view.
            shot_items.push_back(exchange::ShotItem{item->name, parent, item->type == LWI_CAMERA,
                                                    0.0, !item->modifiers.empty()});
        }
        std::FILE *bin = files.open(bin_path, error);
        if (bin == nullptr) return fail(error);
        shot = std::make_unique<exchange::GltfShotWriter>(std::move(shot_items), fps, frame_count,
                                                          bin, "shot.bin");
    }

    std::unique_ptr<pictures::OffsetPlot> plot;
    if (formats & kFormatPlot) {
        std::vector<std::string> names;
        for (host::Item *item : items) names.push_back(item->name);
        plot = std::make_unique<pictures::OffsetPlot>(names, range.first, range.last, fps);
    }

    std::unique_ptr<BakedSceneWriter> baked;
    if (formats & kFormatScene)
        baked = std::make_unique<BakedSceneWriter>(host, range.first, range.last);

    // --- the frame loop ---------------------------------------------------------------------
    // The motion tables, the .chan files and the glTF samples are each written on a
    // thread of their own from the numbers the loop hands over.
    std::unique_ptr<Handoff<CsvRecord>> csv_rows;
    if (formats & kFormatCsv) {
        csv_rows = std::make_unique<Handoff<CsvRecord>>(
            kBatchFrames * per_item.size(), [&per_item](const std::vector<CsvRecord> &batch) {
                std::string line;
                line.reserve(512);
                for (const CsvRecord &r : batch) {
                    line.clear();
                    append_motion_csv_row(line, r.frame, r.row);
                    std::fwrite(line.data(), 1, line.size(), per_item[r.item].csv);
                }
            });
    }
    std::unique_ptr<Handoff<ChanRecord>> chan_rows;
    if (formats & kFormatChan) {
        chan_rows = std::make_unique<Handoff<ChanRecord>>(
            kBatchFrames * per_item.size(), [&per_item](const std::vector<ChanRecord> &batch) {
                for (const ChanRecord &r : batch)
                    per_item[r.item].chan->write(static_cast<double>(r.frame), r.world);
            });
    }
    // The shot's samples: per frame, every scene item's final pose, then its keyed pose.
    const std::size_t scene_count = scene_items.size();
    std::unique_ptr<Handoff<exchange::Pose>> shot_poses;
    if (shot) {
        shot_poses = std::make_unique<Handoff<exchange::Pose>>(
            kBatchFrames * 2 * scene_count,
            [&shot, scene_count, next = static_cast<double>(range.first)](
                const std::vector<exchange::Pose> &batch) mutable {
                for (std::size_t i = 0; i + 2 * scene_count <= batch.size(); i += 2 * scene_count)
                    shot->frame(next++, &batch[i], &batch[i + scene_count]);
            });
    }
    ProgressLine progress(outputs.progress, frame_count, static_cast<int>(items.size()));
    for (long long frame = range.first; frame <= range.last; ++frame) {
        const int f = static_cast<int>(frame);
        const double time = host.frame_time(f);
        host.evaluate_frame(f);
        for (std::size_t i = 0; i < per_item.size(); ++i) {
            const host::Item &item = *per_item[i].item;
            if (csv_rows) csv_rows->add(CsvRecord{f, i, motion_row(item)});
            if (chan_rows) chan_rows->add(ChanRecord{f, i, world_motion(item, time)});
            if (plot) pictures::add_item_offsets(*plot, static_cast<int>(i), host.scene(), item, f);
        }
        if (shot_poses) {
            for (const host::Item *item : scene_items) {
                host::Vec3 p, r;
                local_motion(*item, time, p, r);
                shot_poses->add(pose_of(p, r));
            }
            for (const host::Item *item : scene_items)
                shot_poses->add(pose_of(item->keyed_position(time), item->keyed_rotation(time)));
        }
        if (baked) baked->frame();
        progress.frame_done();
    }
    progress.finish();
    if (csv_rows) csv_rows->finish();
    if (chan_rows) chan_rows->finish();
    if (shot_poses) shot_poses->finish();

    // --- the files written at the end, and the commit ------------------------------------------
    // The files made at the end are opened here and written side by side, one thread
    // each (the plot's PNG and SVG may be drawn at once), then checked in order.
    std::vector<std::function<bool(std::string &)>> finishers;
    if (shot) {
        std::FILE *gltf = files.open(gltf_path, error);
        if (gltf == nullptr) return fail(error);
        finishers.push_back([&shot, gltf](std::string &e) { return shot->finish(gltf, e); });
    }
    if (plot) {
        std::FILE *png = files.open(path_of("plot.png"), error);
        if (png == nullptr) return fail(error);
        std::FILE *svg = files.open(path_of("plot.svg"), error);
        if (svg == nullptr) return fail(error);
        finishers.push_back([&plot, png](std::string &e) { return plot->write_png(png, e); });
        finishers.push_back([&plot, svg](std::string &e) { return plot->write_svg(svg, e); });
    }
    std::string baked_path;
    if (baked) {
        baked_path = path_of("baked.json");
        std::FILE *out = files.open(baked_path, error);
        if (out == nullptr) return fail(error);
        finishers.push_back([&baked, out](std::string &e) { return baked->finish(out, e); });
    }
    std::vector<std::string> errors(finishers.size());
    std::vector<char> done(finishers.size(), 0);
    {
        std::vector<std::thread> threads;
        for (std::size_t i = 1; i < finishers.size(); ++i)
            threads.emplace_back([&, i] { done[i] = finishers[i](errors[i]); });
        if (!finishers.empty()) done[0] = finishers[0](errors[0]);
        for (std::thread &t : threads) t.join();
    }
    for (std::size_t i = 0; i < finishers.size(); ++i)
        if (!done[i]) return fail(errors[i]);
    std::vector<std::string> extra_lines;
    if (extra && !extra(files, outputs.out_dir, extra_lines, error)) return fail(error);
    if (!files.commit(error)) return fail(error);

    // The report: one line per file.
    result.frames = frame_count;
    result.notes = notes;
    for (const ItemFiles &f : per_item) {
        if (!f.csv_path.empty())
            result.lines.push_back("Wrote " + f.csv_path + ": the final motion of \"" +
                                   f.item->name + "\", " + frames);
        if (!f.chan_path.empty())
            result.lines.push_back("Wrote " + f.chan_path + ": \"" + f.item->name +
                                   "\" in world space, right-handed, Y up, degrees");
    }
    if (shot) {
        result.lines.push_back("Wrote " + gltf_path + ": every item of the scene, " + frames);
        result.lines.push_back("Wrote " + bin_path + ": the samples of shot.gltf");
    }
    if (plot) {
        result.lines.push_back("Wrote " + path_of("plot.png") + ": the offsets over time");
        result.lines.push_back("Wrote " + path_of("plot.svg") + ": the same plot as a drawing");
    }
    if (!baked_path.empty())
        result.lines.push_back("Wrote " + baked_path +
                               ": the scene with the final motion as keys, modifiers removed");
    for (const std::string &line : extra_lines) result.lines.push_back(line);
    return true;
}

} // namespace tavencam::cli
