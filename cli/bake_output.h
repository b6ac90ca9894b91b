/// The outputs of a bake: each format is one `BakeOutput`, in a file of its own
/// (cli/output_*.cpp), and a bake is the frame loop over a list of them (cli/bake_run.cpp).
///
/// An output's life, driven by `bake_scene`:
/// 1. `open`: before the first frame, it opens its files through the bake's staged files
///    (`BakeContext::files`) and may refuse the bake with a message.
/// 2. `frame`: once per evaluated frame, frames in order, on the loop's thread. An output
///    that writes while the frames come reads the frames' motion from the bake's feed
///    instead (`BakeContext::feed`, cli/frame_feed.h): it subscribes in `open`, and its
///    readers take every frame on threads of their own while the loop goes on evaluating.
///    One that needs more than the feed holds reads it from the scene here.
/// 3. `finish`: after the last frame, once the feed's readers have read every frame. It
///    opens what it writes at the end; the writing itself it hands back as jobs, which the bake
///    runs side by side, one thread each, with the other outputs' jobs. An output made from what
///    the outputs before it wrote (the preview page reads the shot and the plot back) says so with
///    `reads_earlier_outputs`: its finish waits for their jobs.
/// 4. `report`: once everything is committed, one line per file it wrote.
///
/// Failing at any step leaves no file: the bake discards every staged file.
#ifndef TAVENCAM_CLI_BAKE_OUTPUT_H
#define TAVENCAM_CLI_BAKE_OUTPUT_H

#include "cli/bake.h"
#include "cli/frame_feed.h"
#include "exchange/conventions.h"
#include "files/staged_files.h"
#include "host/host.h"

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace tavencam::cli {

/// What every output of one bake sees.
struct BakeContext {
    host::Host &host;
    const std::vector<host::Item *> &items;       ///< the items of the per-item files
    const std::vector<host::Item *> &scene_items; ///< every scene item, in scene order
    FrameRange range;                             ///< the frames evaluated
    double fps = 0.0;                             ///< the scene's frame rate
    long long frame_count = 0;                    ///< frames in `range`
    std::string out_dir;                          ///< the folder of the outputs
    files::StagedFiles &files;                    ///< every file goes through these
    std::string name;               ///< --name: the stem of the files' names, "" for none
    exchange::ChanOrder chan_order; ///< the .chan files' rotation order
    std::string frame_rate_note;    ///< where the frame rate came from, "" when told
    FrameFeed &feed;                ///< every scene item's motion, frame by frame

    /// `file` in the outputs' folder.
    std::string path_of(const std::string &file) const;
    /// The stem of a file's name: `name`, or `usual` when no name was given.
    std::string stem(const std::string &usual) const;
    /// "N frames at F fps", as the report says it, with `frame_rate_note` after the rate.
    std::string frames_text() const;
};

/// A frame the loop has just evaluated.
struct BakeFrame {
    int frame = 0;     ///< frame number
    double time = 0.0; ///< its time in seconds
};

/// One line of the report. The report gives the per-item files first, item by item in
/// the order of `BakeContext::items` (each item's files in the order of the outputs),
/// then the files of the whole scene in the order of the outputs.
struct ReportLine {
    int item = -1;    ///< index in `BakeContext::items`, or -1 for a file of the scene
    std::string text; ///< "Wrote PATH: what it holds"
};

/// Work that completes an output's files after the last frame, on a thread of its own;
/// false with a message when a file cannot be completed.
using FinishJob = std::function<bool(std::string &error)>;

class BakeOutput {
public:
    virtual ~BakeOutput() = default;
    /// Opens the output's files; false with a message refuses the bake.
    virtual bool open(BakeContext &context, std::string &error) = 0;
    /// Takes one evaluated frame.
    virtual void frame(const BakeContext &context, const BakeFrame &frame) = 0;
    /// Completes what the frames left (its own thread), opens the files written at the
    /// end and adds the jobs that write them to `jobs`.
    virtual bool finish(BakeContext &context, std::vector<FinishJob> &jobs, std::string &error) = 0;
    /// True when `finish` reads files that the outputs before it complete in their jobs.
    virtual bool reads_earlier_outputs() const { return false; }
    /// The lines for the files written, after the commit.
    virtual void report(const BakeContext &context, std::vector<ReportLine> &lines) const = 0;
};

// The outputs, one per format (cli/output_*.cpp).
/// motion.csv, or motion_ITEM.csv per item when there are several.
std::unique_ptr<BakeOutput> csv_output();
/// ITEM.chan per item, world space, right-handed.
std::unique_ptr<BakeOutput> chan_output();
/// shot.gltf + shot.bin: every item of the scene.
std::unique_ptr<BakeOutput> gltf_output();
/// shot.glb: the same shot as one binary file.
std::unique_ptr<BakeOutput> glb_output();
/// plot.png + plot.svg: the offsets of the items over the frames (needs cairo).
std::unique_ptr<BakeOutput> plot_output();
/// baked.json: our scene file with the final motion as keys, modifiers removed.
std::unique_ptr<BakeOutput> baked_scene_output();
/// scene.json: the scene as it stands after the frames, with the modifiers' blocks (the
/// demo's scene file).
std::unique_ptr<BakeOutput> scene_file_output(std::string what);
/// preview.html: `page_template` filled with the shot and the plot that the gltf and plot
/// outputs before it wrote and the baked items' settings (cli/preview_settings.h), looking
/// through the first baked camera, else the scene's first camera; `input` is the baked
/// input, which the page's command line names.
std::unique_ptr<BakeOutput> preview_page_output(std::string page_template, std::string input);

/// The outputs `formats` (BakeFormat bits) asks for, in report order, for `item_count`
/// per-item files. A format this build cannot write, and a plot of more items than one
/// picture holds, is left out before anything is baked, with a note for the user in
/// `notes`.
BakeOutputList format_outputs(unsigned formats, std::size_t item_count,
                              std::vector<std::string> &notes);

// What the outputs share.
/// A file name part made of an item's name: letters, digits, '-', '_' and '.' are kept,
/// anything else becomes '_'; a name that would hide or climb ("", ".", "..") gets a
/// prefix.
std::string safe_name(const std::string &name);
/// "STEM.EXT", numbered "STEM_2.EXT" when an earlier file in `taken` took the name.
std::string unique_file(std::set<std::string> &taken, const std::string &stem,
                        const std::string &ext);
/// Each baked item's place among the scene's items (`BakeContext::items` in
/// `BakeContext::scene_items`), where the feed's batches hold its motion.
std::vector<std::size_t> scene_places(const BakeContext &c);
/// Each scene item's parent's place among the scene's items, -1 for an item without one.
std::vector<int> scene_parents(const BakeContext &c);
/// An item's motion in its parent's space at the evaluated time: the final motion for an
/// item with modifiers, else its keys.
exchange::Pose local_motion(const host::Item &item, double time);
/// The item's keyed motion in its parent's space.
exchange::Pose keyed_motion(const host::Item &item, double time);
/// The item's final motion in the world, through its parents' final motion.
exchange::Pose world_motion(const host::Item &item, double time);

} // namespace tavencam::cli

#endif
