/// Baking: a keyed move goes in, the module's final motion comes out in the formats other
/// tools import. `tavencam bake` and `tavencam demo` both run it; the benchmarks too.
///
/// The stages, each of which refuses bad input with one message naming the file, the
/// place and the problem before anything is written:
/// 1. `load_bake_input` builds the input into the host's empty scene: our scene file as
///    it stands, or an imported move (.chan, glTF) as a camera item keyed once per
///    sample with the modifier attached at its defaults.
/// 2. `choose_bake_items` picks the modified items the settings and the per-item files
///    are for: every one, or the one `--item` names.
/// 3. `apply_bake_settings` puts a built-in preset, a user preset file and single
///    control values on them through the module's own settings panel, as a user would.
/// 4. `bake_scene` evaluates the frames in order, from the chunk's first frame on as a
///    render-farm node would, and streams each frame into every output as it comes; each
///    format is one output (cli/bake_output.h). All files go through one set of staged
///    files and are moved into place together, so a failure leaves no partial file and the
///    folder's earlier files as they were.
#ifndef TAVENCAM_CLI_BAKE_H
#define TAVENCAM_CLI_BAKE_H

#include "exchange/conventions.h"
#include "host/host.h"
#include "files/staged_files.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace tavencam::cli {

/// The output formats, as bits of `BakeOutputs::formats`.
enum BakeFormat : unsigned {
    kFormatCsv = 1u,   ///< motion.csv, or motion_ITEM.csv per item when there are several
    kFormatChan = 2u,  ///< ITEM.chan per item, world space, right-handed
    kFormatGltf = 4u,  ///< shot.gltf + shot.bin, every item of the scene
    kFormatScene = 8u, ///< baked.json: our scene file with the final motion as keys
    kFormatPlot = 16u, ///< plot.png + plot.svg: the offsets over time
    kAllFormats = 31u, ///< the formats a bake writes unless told otherwise
    kFormatGlb = 32u,  ///< shot.glb: the glTF shot as one binary file
};

/// Reads a comma-separated list of format names ("csv,chan,gltf,glb,scene,plot").
bool parse_formats(const std::string &list, unsigned &out, std::string &error);

/// An inclusive range of frames.
struct FrameRange {
    int first = 0; ///< frame number
    int last = 0;  ///< frame number, >= first
};

/// Reads "A-B" (frame numbers, either may be negative: "-10--1"), or "N" alone for the one
/// frame N.
bool parse_frame_range(const std::string &text, FrameRange &out, std::string &error);

/// What a bake puts on top of the input's settings.
struct BakeSettings {
    std::string preset;              ///< a built-in preset's name, "" for none
    std::string preset_file;         ///< a user preset file, "" for none
    std::vector<std::string> sets;   ///< "CONTROL=VALUE", in order
    std::vector<std::string> keys{}; ///< "CONTROL=V@F,V@F,...", in order, after the sets
};

/// Where the outputs go and which are written.
struct BakeOutputs {
    std::string out_dir;              ///< created when missing
    unsigned formats = kAllFormats;   ///< BakeFormat bits
    std::optional<FrameRange> frames; ///< a chunk of the scene's range; none: all of it
    int subframes = 0; ///< evaluations between the frame before and each frame, as blur takes them
    bool progress = false; ///< show the progress line on standard error
    /// The stem of the files' names: STEM.csv, STEM.chan, STEM.gltf and so on ("": the
    /// usual names, motion.csv, ITEM.chan, shot.gltf, ...). With several items the per-item
    /// files are STEM_ITEM.csv and STEM_ITEM.chan.
    std::string name;
    exchange::ChanOrder chan_order;       ///< the .chan files' rotation order
    std::vector<std::string> input_files; ///< files the bake read: no output may replace one
    std::vector<std::string> input_notes; ///< notes about the input, reported with the bake's
    std::string frame_rate_note; ///< said after the frame rate in the report, "" for nothing
};

/// What a finished bake wrote.
struct BakeResult {
    std::vector<std::string> lines; ///< one line per file written, in order
    std::vector<std::string> notes; ///< outputs asked for that this build leaves out
    long long frames = 0;           ///< frames evaluated
};

/// How an imported move (.chan, glTF) is read.
struct BakeInputOptions {
    std::optional<double> fps;        ///< its frame rate; none: 30 for .chan, the spacing for glTF
    std::string item;                 ///< the glTF node to import ("" for the first camera)
    std::string animation;            ///< the glTF animation that wins where several move a node
    exchange::ChanOrder chan_order;   ///< a .chan file's rotation order
    std::optional<FrameRange> frames; ///< the range of a glTF camera that nothing moves
};

/// What the input brought besides the scene.
struct BakeInput {
    std::vector<std::string> files; ///< every file read: the input and the buffers it names
    std::vector<std::string> notes; ///< for the report: what of the input was left out
    /// Where the frame rate came from when the input does not say ("a .chan holds no frame
    /// rate: --fps sets it"), "" when it does.
    std::string frame_rate_note;
};

/// Builds INPUT into the host's empty scene by its extension: ".json" (our scene file),
/// ".chan", ".gltf" or ".glb".
bool load_bake_input(host::Host &host, const std::string &path, const BakeInputOptions &options,
                     BakeInput &input, std::string &error);
/// The same with `fps` and `item` and the other options at their defaults.
bool load_bake_input(host::Host &host, const std::string &path, std::optional<double> fps,
                     const std::string &item, std::string &error);

/// The modified items a bake is for: every item with a motion modifier, in scene order, or
/// only the one named `item`. Refuses an unknown name, listing the nearest valid names.
bool choose_bake_items(host::Host &host, const std::string &item, std::vector<host::Item *> &out,
                       std::string &error);

/// Applies the settings to every item of `items` through its settings panel: the preset
/// through the preset popup, the file through the module's preset loading ("Load" on the
/// "User" tab), each value through its control. Nothing is evaluated. Refuses an unknown
/// preset or control (listing the nearest names), a file that cannot be read, a value the
/// control does not take.
bool apply_bake_settings(host::Host &host, const std::vector<host::Item *> &items,
                         const BakeSettings &settings, std::string &error);

class BakeOutput;
using BakeOutputList = std::vector<std::unique_ptr<BakeOutput>>;

/// Evaluates the frames and writes the outputs `list` (see the header comment and
/// cli/bake_output.h); `outputs.formats` is not looked at. `items` are the items of the
/// per-item files (csv, chan, plot). Diagnostics of the host are left in it.
bool bake_scene(host::Host &host, const std::vector<host::Item *> &items,
                const BakeOutputs &outputs, BakeOutputList list, BakeResult &result,
                std::string &error);
/// The same with the outputs of `outputs.formats` (format_outputs in cli/bake_output.h).
bool bake_scene(host::Host &host, const std::vector<host::Item *> &items,
                const BakeOutputs &outputs, BakeResult &result, std::string &error);

/// The command line of a bake, as `tavencam bake` and `tavencam preview` take it.
struct BakeCommandLine {
    std::string input;
    std::string item;
    std::string frames;
    bool frames_given = false;
    std::string fps;
    bool fps_given = false;
    std::string animation;
    std::string chan_order = "ZXY";
    std::string name;
    std::string subframes; ///< --subframes N, "" when not given
    BakeSettings settings;
    std::string formats = "csv,chan,gltf,scene,plot";
    std::string out_dir = "out/bake";
    bool quiet = false;
    bool strict = false; ///< a preset file's line the module does not read as written fails
    std::string report;  ///< --report FILE.json, "" for none
    std::string module;
};

/// Adds INPUT and the bake's options to `command`, bound to `a`; `--format` only when
/// `with_formats`.
void add_bake_options(CLI::App &command, BakeCommandLine &a, bool with_formats);

/// Runs a bake from a parsed command line, reporting as `tavencam NAME`: loads the
/// module and the input, applies the settings, bakes the formats of `--format` and then
/// `more` (the preview page), and prints one line per file written. Returns the exit
/// status.
int run_bake_command(const char *name, const CLI::App &command, BakeCommandLine a,
                     BakeOutputList more = {});

/// Prints a finished bake's notes on standard error and its lines on standard output.
void print_bake_result(const char *name, const BakeResult &result);

/// The names of `candidates` nearest to `name` (by edit distance, ignoring case), at most
/// `count`, for "did you mean" lists.
std::vector<std::string> nearest_names(const std::string &name,
                                       const std::vector<std::string> &candidates,
                                       std::size_t count = 3);
/// "; nearest: "A", "B"" for a message, or "" when there are no candidates.
std::string nearest_text(const std::string &name, const std::vector<std::string> &candidates);

} // namespace tavencam::cli

#endif
