// A bake: the frame loop over a list of outputs and the commit (see cli/bake_output.h).
#include "cli/bake.h"
#include "cli/input_files.h"
#include "cli/bake_output.h"
#include "cli/frame_feed.h"
#include "cli/progress.h"

#include <filesystem>
#include <system_error>
#include <thread>

namespace tavencam::cli {

namespace fs = std::filesystem;

namespace {

// Runs the jobs side by side, one thread each (the first on this one), then checks them
// in order; `jobs` is left empty.
bool run_jobs(std::vector<FinishJob> &jobs, std::string &error) {
    std::vector<std::string> errors(jobs.size());
    std::vector<char> done(jobs.size(), 0);
    {
        std::vector<std::thread> threads;
        for (std::size_t i = 1; i < jobs.size(); ++i)
            threads.emplace_back([&, i] { done[i] = jobs[i](errors[i]); });
        if (!jobs.empty()) done[0] = jobs[0](errors[0]);
        for (std::thread &t : threads) t.join();
    }
    const std::size_t count = jobs.size();
    jobs.clear();
    for (std::size_t i = 0; i < count; ++i) {
        if (!done[i]) {
            error = errors[i];
            return false;
        }
    }
    return true;
}

} // namespace

bool bake_scene(host::Host &host, const std::vector<host::Item *> &items,
                const BakeOutputs &outputs, BakeResult &result, std::string &error) {
    BakeOutputList list = format_outputs(outputs.formats, items.size(), result.notes);
    return bake_scene(host, items, outputs, std::move(list), result, error);
}

bool bake_scene(host::Host &host, const std::vector<host::Item *> &items,
                const BakeOutputs &outputs, BakeOutputList list, BakeResult &result,
                std::string &error) {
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

    // The folder, created when missing (and removed again when nothing lands in it).
    std::error_code ec;
    const bool existed = fs::is_directory(outputs.out_dir, ec);
    if (!existed) {
        // A file where the folder or one of its parents should be is named as such.
        for (fs::path p = outputs.out_dir; !p.empty(); p = p.parent_path()) {
            std::error_code probe;
            const fs::file_status st = fs::status(p, probe);
            if (!probe && fs::exists(st) && !fs::is_directory(st)) {
                error = outputs.out_dir + ": cannot create the folder: " + p.string() +
                        " is a file, not a folder";
                return false;
            }
            if (p == p.parent_path()) break;
        }
        fs::create_directories(outputs.out_dir, ec);
        if (ec) {
            error = outputs.out_dir + ": cannot create the folder (" + ec.message() + ")";
            return false;
        }
    }
    std::vector<host::Item *> scene_items;
    for (const auto &item : host.scene().items()) scene_items.push_back(item.get());
    files::StagedFiles files;
    FrameFeed feed(scene_items);
    auto fail = [&](const std::string &message) {
        feed.stop();  // the outputs' readers stop before the outputs go,
        list.clear(); // and their own threads before their files go
        files.discard();
        if (!existed) fs::remove(outputs.out_dir, ec); // only when still empty
        error = message;
        return false;
    };

    BakeContext context{host,
                        items,
                        scene_items,
                        range,
                        info.framesPerSecond,
                        static_cast<long long>(range.last) - range.first + 1,
                        outputs.out_dir,
                        files,
                        outputs.name,
                        outputs.chan_order,
                        outputs.frame_rate_note,
                        feed};
    for (const auto &output : list)
        if (!output->open(context, error)) return fail(error);
    // No output replaces a file the bake reads: checked before the first frame for the
    // files opened so far, and again for all of them before anything is moved into place.
    if (!refuse_overwriting_inputs(outputs.input_files, files.final_paths(), error))
        return fail(error);

    ProgressLine progress(outputs.progress, context.frame_count, static_cast<int>(items.size()));
    const double fps = info.framesPerSecond > 0.0 ? info.framesPerSecond : host::kDefaultFrameRate;
    for (long long frame = range.first; frame <= range.last; ++frame) {
        const BakeFrame f{static_cast<int>(frame), host.frame_time(static_cast<int>(frame))};
        // A renderer with motion blur evaluates the camera between frames too: here the
        // times between the frame before and this one, evenly spaced, then the frame.
        for (int k = 1; k <= outputs.subframes; ++k)
            host.evaluate((static_cast<double>(frame) - 1.0 +
                           static_cast<double>(k) / (outputs.subframes + 1)) /
                          fps);
        host.evaluate_frame(f.frame);
        feed.capture(f.frame, f.time);
        for (const auto &output : list) output->frame(context, f);
        progress.frame_done();
    }
    progress.finish();
    feed.finish();

    // The outputs' last files, written side by side; an output made from the files of
    // those before it waits for them.
    std::vector<FinishJob> jobs;
    for (const auto &output : list) {
        if (output->reads_earlier_outputs() && !run_jobs(jobs, error)) return fail(error);
        if (!output->finish(context, jobs, error)) return fail(error);
    }
    if (!run_jobs(jobs, error) ||
        !refuse_overwriting_inputs(outputs.input_files, files.final_paths(), error) ||
        !files.commit(error))
        return fail(error);
    for (const std::string &note : outputs.input_notes) result.notes.push_back(note);

    // The report: the per-item files item by item, then those of the scene.
    std::vector<ReportLine> lines;
    for (const auto &output : list) output->report(context, lines);
    for (std::size_t i = 0; i < items.size(); ++i)
        for (const ReportLine &line : lines)
            if (line.item == static_cast<int>(i)) result.lines.push_back(line.text);
    for (const ReportLine &line : lines)
        if (line.item < 0) result.lines.push_back(line.text);
    result.frames = context.frame_count;
    return true;
}

} // namespace tavencam::cli
