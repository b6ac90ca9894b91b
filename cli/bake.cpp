// `tavencam bake`: a keyed move in, the module's final motion out (see cli/bake.h).
#include "cli/bake.h"
#include "cli/bake_extras.h"
#include "cli/bake_output.h"
#include "cli/commands.h"
#include "cli/preset_check.h"
#include "cli/progress.h"
#include "files/files.h"
#include "files/staged_cleanup.h"
#include "host/value_rules.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>

namespace tavencam::cli {

namespace {

constexpr const char *kCommand = "bake";

// One row per --format name. parse_formats looks names up here, but its error message and the
// --format help spell the list out themselves, so a new row needs both texts changed too.
struct FormatName {
    const char *name;
    unsigned bit;
};
constexpr FormatName kFormats[] = {{"csv", kFormatCsv},     {"chan", kFormatChan},
                                   {"gltf", kFormatGltf},   {"glb", kFormatGlb},
                                   {"scene", kFormatScene}, {"plot", kFormatPlot}};

// A name for the outputs: one file name, no folder, nothing that hides or climbs.
bool valid_stem(const std::string &stem) {
    // A stem of dots alone, such as "..", is refused, while ".cam" passes. The limit of 200 counts
    // bytes, not characters.
    if (stem.empty() || stem.size() > 200 || stem.find_first_not_of('.') == std::string::npos)
        return false;
    for (char c : stem) {
        // Without the cast, the bytes of a UTF-8 letter would be negative where char is signed,
        // and the test below 32 would refuse them.
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 32 || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
            c == '<' || c == '>' || c == '|')
            return false;
    }
    return true;
}

// Reads the whole text as one decimal number and leaves `out` untouched on failure. A sign is
// accepted, which parse_frame_range relies on for negative frames.
bool parse_int(const std::string &text, int &out) {
    if (text.empty()) return false;
    // strtol sets errno on overflow but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Where long has 64 bits, 3000000000 converts without an error and only the range test stops
    // it. Text left over, as in "12x", shows up as *end not being the terminator.
    if (errno != 0 || *end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

// Splits the list at its commas and collects one bit per name. A repeated name sets the same bit
// again and does no harm; `out` is written only once the whole list is known to be good.
bool parse_formats(const std::string &list, unsigned &out, std::string &error) {
    unsigned bits = 0;
    std::size_t start = 0;
    // The `<=` gives a trailing comma one more round: "csv," has size 4 and start becomes 4, so an
    // empty name is looked up and refused. For "csv", start becomes 4 past a size of 3 and the
    // loop ends. An empty list is refused the same way.
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        const std::string name = list.substr(start, comma - start);
        bool known = false;
        for (const FormatName &f : kFormats) {
            if (name == f.name) {
                bits |= f.bit;
                known = true;
            }
        }
        if (!known) {
            std::vector<std::string> names;
            for (const FormatName &f : kFormats) names.push_back(f.name);
            error = "--format: no format \"" + name +
                    "\" (formats: csv, chan, gltf, glb, scene, plot)" +
                    (name.empty() ? std::string() : nearest_text(name, names));
            return false;
        }
        start = comma + 1;
    }
    out = bits;
    return true;
}

// Accepts negative frames at either end: in "-10--5" the search from index 1 finds the dash at 3,
// giving "-10" and "-5". "-5" has no dash after its first character, so it is the single frame -5.
// `out` changes only on success.
bool parse_frame_range(const std::string &text, FrameRange &out, std::string &error) {
    // The dash between the numbers is the first one after the first character (which may
    // be the first number's sign).
    const std::size_t dash = text.size() > 1 ? text.find('-', 1) : std::string::npos;
    FrameRange r;
    if (text.empty()) {
        error = "--frames is empty; it takes A-B, the first and last frame, or N, one frame";
        return false;
    }
    if (dash == std::string::npos && parse_int(text, r.first)) {
        r.last = r.first;
        out = r;
        return true;
    }
    // The test for a missing dash must come first, as the substr calls need a real position. An
    // open end such as "5-" leaves an empty second number, which parse_int refuses.
    if (dash == std::string::npos || !parse_int(text.substr(0, dash), r.first) ||
        !parse_int(text.substr(dash + 1), r.last)) {
        error = "--frames takes A-B, the first and last frame, or N, one frame (whole numbers), "
                "not \"" +
                text + "\"";
        return false;
    }
    // Equal ends pass, so "7-7" means the same as "7".
    if (r.last < r.first) {
        error = "--frames " + text + " is reversed: the last frame comes before the first";
        return false;
    }
    out = r;
    return true;
}

// Checks every option's text before it touches a file, then checks the preset file, clears staged
// leftovers, runs the bake with the module loaded and writes the report last. `more` holds outputs
// added after those chosen by --format. The return value is the process's exit status.
int run_bake_command(const char *name, const CLI::App &command, BakeCommandLine a,
                     BakeOutputList more) {
    // count tells an option given with an empty value from one left out, so an empty --frames is
    // refused instead of meaning the whole range. CLI11 throws for an option name it does not
    // know, so `command` must have been through add_bake_options.
    a.frames_given = command.count("--frames") > 0;
    a.fps_given = command.count("--fps") > 0;
    std::string error;
    BakeOutputs outputs;
    outputs.out_dir = a.out_dir;
    if (!parse_formats(a.formats, outputs.formats, error)) return command_usage_error(name, error);
    if (a.frames_given) {
        FrameRange range;
        if (!parse_frame_range(a.frames, range, error)) return command_usage_error(name, error);
        outputs.frames = range;
    }
    if (command.count("--subframes") > 0) {
        constexpr int kMostSubframes = 1000;
        int n = 0;
        if (!parse_int(a.subframes, n) || n < 0 || n > kMostSubframes)
            return command_usage_error(name, "--subframes takes a whole number of evaluations "
                                             "between frames, from 0 to " +
                                                 std::to_string(kMostSubframes) + ", not \"" +
                                                 host::cut_for_message(a.subframes, 40) + "\"");
        outputs.subframes = n;
    }
    // Stays empty without --fps, so the loading can tell "no rate given" from a rate.
    std::optional<double> fps;
    if (a.fps_given) {
        errno = 0;
        char *end = nullptr;
        const double v = std::strtod(a.fps.c_str(), &end);
        // Rejects leftover text and overflow such as "1e999". strtod also reads "inf" and "nan",
        // so this only shows that the text is a number; its value is judged by frame_rate_problem.
        if (a.fps.empty() || errno != 0 || *end != '\0')
            return command_usage_error(name,
                                       "--fps takes a frame rate (frames per second), not \"" +
                                           host::cut_for_message(a.fps, 40) + "\"");
        const std::string problem = host::frame_rate_problem(v, a.fps);
        if (!problem.empty()) return command_usage_error(name, "--fps: " + problem);
        fps = v;
    }
    // The progress line needs a terminal, so a redirected stderr does not collect it.
    outputs.progress = !a.quiet && stderr_is_terminal();
    BakeInputOptions in;
    in.fps = fps;
    in.item = a.item;
    in.animation = a.animation;
    in.frames = outputs.frames;
    if (!exchange::parse_chan_order(a.chan_order, in.chan_order))
        return command_usage_error(name, "--chan-order takes XYZ, XZY, YXZ, YZX, ZXY or ZYX, "
                                         "not \"" +
                                             host::cut_for_message(a.chan_order, 40) + "\"");
    // One order serves both directions: .chan files are written with the order they are read with.
    outputs.chan_order = in.chan_order;
    // An empty name is let through and means the default file names.
    if (!a.name.empty() && !valid_stem(a.name))
        return command_usage_error(name, "--name takes a file name without a folder, not \"" +
                                             host::cut_for_message(a.name, 40) + "\"");
    outputs.name = a.name;
    // The report's time counts from here: it covers the preset check, the loading and the bake,
    // but not the option checks above.
    const auto started = std::chrono::steady_clock::now();

    // A message that starts with an option is about the value given for it: the command
    // line was wrong (2). Anything else is the input or the output failing (1).
    auto refuse = [name](const std::string &message) { return command_refused(name, message); };

    // A user preset file is read by the module as it stands: the lines it would not read
    // as written are reported before anything else happens, and refuse the bake with
    // --strict.
    std::vector<std::string> warnings;
    if (!a.settings.preset_file.empty()) {
        // A file that cannot be read is refused by the preset loading below.
        std::string text, unread;
        files::read_whole_file(a.settings.preset_file, text, unread);
        const std::vector<PresetNote> notes = check_preset_text(text);
        for (const PresetNote &n : notes) {
            // Kept as raw text for the report and passed through printable only for the terminal.
            warnings.push_back(a.settings.preset_file + " line " + std::to_string(n.line) + ": " +
                               n.text);
            std::cerr << "tavencam " << name << ": " << (a.strict ? "" : "warning: ")
                      << printable(warnings.back()) << "\n";
        }
        // Every note has been printed by now, so the refusal needs only their count. It returns
        // before the output folder is touched or the module loaded.
        if (a.strict && !notes.empty())
            return command_failed(name, a.settings.preset_file + ": " +
                                            std::to_string(notes.size()) +
                                            " line(s) the module would not read as written "
                                            "(--strict)");
    }

    // A stopping signal removes this run's staged files; those of runs that were killed
    // outright are removed now, and said so.
    files::remove_staged_files_on_signals();
    const std::vector<std::string> abandoned = files::remove_abandoned_staged_files(a.out_dir);
    if (!abandoned.empty())
        std::cerr << "tavencam " << name << ": removed " << abandoned.size() << " staged file"
                  << (abandoned.size() == 1 ? "" : "s") << " of a stopped run from "
                  << printable(a.out_dir) << " (" << printable(host::cut_for_message(abandoned[0]))
                  << (abandoned.size() > 1 ? ", ..." : "") << ")\n";

    // These live outside the lambda because the diagnostics, the result and the report are still
    // read after run_with_module returns.
    host::Host host;
    BakeResult result;
    BakeReport report;
    // The steps depend on each other: the items are chosen from the scene the input has filled,
    // the settings go onto those items, and the bake evaluates them as set. A status other than
    // kExitOk ends the command below.
    const int status = run_with_module(name, host, a.module, [&] {
        std::vector<host::Item *> items;
        BakeInput input;
        if (!load_bake_input(host, a.input, in, input, error)) return refuse(error);
        outputs.input_files = input.files;
        outputs.input_notes = input.notes;
        outputs.frame_rate_note = input.frame_rate_note;
        if (!a.settings.preset_file.empty()) outputs.input_files.push_back(a.settings.preset_file);
        if (!choose_bake_items(host, a.item, items, error)) return refuse(error);
        // The preset and the preset file through the panel; then each value and each key.
        BakeSettings presets = a.settings;
        // Cleared in the copy so that --set and --key are not applied here as well as by
        // apply_control_values, which takes them from a.settings after the presets and so lets
        // them override.
        presets.sets.clear();
        presets.keys.clear();
        if (!apply_bake_settings(host, items, presets, error)) return refuse(error);
        std::vector<std::string> applied;
        if (!a.settings.preset.empty()) applied.push_back("preset " + a.settings.preset);
        if (!a.settings.preset_file.empty())
            applied.push_back("preset file " + a.settings.preset_file);
        // The outcome itself separates a wrong command line (2) from a failure (1) here, whereas
        // `refuse` decides by how the message starts.
        switch (
            apply_control_values(host, items, a.settings.sets, a.settings.keys, applied, error)) {
        case Outcome::done:
            break;
        case Outcome::usage:
            return command_usage_error(name, error);
        case Outcome::failed:
            return command_failed(name, error);
        }
        // Read after the last setting is applied and before the bake, so the report shows the
        // settings the bake starts from.
        if (!a.report.empty()) {
            report.command = name;
            report.input = a.input;
            report.applied = applied;
            for (host::Item *item : items) {
                report.items.push_back(item->name);
                report.settings.push_back(item_settings(host, *item));
            }
        }
        // The --format outputs come first and the caller's own follow in the order given. They are
        // moved, so `more` is spent afterwards.
        BakeOutputList list = format_outputs(outputs.formats, items.size(), result.notes);
        for (auto &output : more) list.push_back(std::move(output));
        if (!bake_scene(host, items, outputs, std::move(list), result, error)) return refuse(error);
        if (!a.report.empty()) {
            const LWSceneInfo &scene = host.scene_info();
            // Without --frames the report gives the scene's own range; with "10-20" it gives 10
            // and 20.
            report.first = outputs.frames ? outputs.frames->first : scene.frameStart;
            report.last = outputs.frames ? outputs.frames->last : scene.frameEnd;
            report.frames = result.frames;
            report.frame_rate = host.frame_rate();
            report.lines = result.lines;
            report.warnings = warnings;
            for (const std::string &note : result.notes) report.warnings.push_back(note);
        }
        return kExitOk;
    });
    // A failed bake stops here, so it prints no result and leaves no report.
    if (status != kExitOk) return status;
    // Gathered after the run, so the checks recorded during the bake are included. In the report
    // they follow the preset warnings and the bake's notes.
    for (const host::Diagnostic &d : host.diagnostics().all())
        report.warnings.push_back("host check " + d.check + ": " + d.text);
    print_bake_result(name, result);
    if (!a.report.empty()) {
        // Taken just before the report is written, so the writing itself is not counted.
        report.seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        // If this fails the command returns 1 although the bake's outputs are already written.
        if (!write_bake_report(a.report, report, error)) return command_failed(name, error);
        std::cout << "Wrote " << printable(a.report) << ": the report of this " << name << "\n";
    }
    return kExitOk;
}

// Notes go to stderr and the result lines to stdout, so a script can read stdout without the notes
// mixed in.
void print_bake_result(const char *name, const BakeResult &result) {
    for (const std::string &note : result.notes)
        std::cerr << "tavencam " << name << ": " << printable(note) << "\n";
    for (const std::string &line : result.lines) std::cout << printable(line) << "\n";
}

// CLI11 keeps references to the fields of `a` and fills them while parsing, so `a` must outlive
// the parse. The number options are bound as text, which lets run_bake_command parse them and word
// its own errors.
void add_bake_options(CLI::App &command, BakeCommandLine &a, bool with_formats) {
    command.add_option("INPUT", a.input, "scene file (.json), .chan file, or glTF (.gltf, .glb)")
        ->required();
    command
        .add_option("--item", a.item,
                    "the modified item to set and write (default: every one); for glTF "
                    "input, the node to import (default: the first camera)")
        ->type_name("NAME");
    command
        .add_option("--frames", a.frames,
                    "evaluate only frames A to B (or the one frame N), starting there as a "
                    "render-farm node would")
        ->type_name("A-B|N");
    command
        .add_option("--subframes", a.subframes,
                    "evaluate N more times between the frame before and each frame, as a "
                    "renderer with motion blur does; the frames written stay the same")
        ->type_name("N");
    command
        .add_option("--fps", a.fps,
                    "frame rate of an imported move (default: 30 for .chan, the sample "
                    "spacing for glTF)")
        ->type_name("F");
    command
        .add_option("--animation", a.animation,
                    "for glTF input, the animation that moves a node where several do")
        ->type_name("NAME");
    command
        .add_option("--chan-order", a.chan_order,
                    "rotation order of .chan files read and written, the first axis applied "
                    "first (XYZ, XZY, YXZ, YZX, ZXY, ZYX)")
        ->type_name("ORDER")
        ->capture_default_str();
    command.add_option("--preset", a.settings.preset, "apply a built-in preset by name")
        ->type_name("NAME");
    command.add_option("--preset-file", a.settings.preset_file, "load a user preset file")
        ->type_name("FILE");
    // allow_extra_args(false) makes each --set take exactly one value. Otherwise a list option
    // would go on taking arguments, and in "--set A=1 scene.json" it would swallow the input file.
    command
        .add_option("--set", a.settings.sets,
                    "set a control, by its label, \"Tab/Label\", identifier, preset key or "
                    "channel ('tavencam controls' lists them; repeatable)")
        ->type_name("CONTROL=VALUE")
        ->allow_extra_args(false);
    command
        .add_option("--key", a.settings.keys,
                    "key an animatable control: value V at frame F, for each V@F (repeatable)")
        ->type_name("CONTROL=V@F,...")
        ->allow_extra_args(false);
    command.add_flag("--strict", a.strict,
                     "refuse a --preset-file with a line the module would not read as written");
    command
        .add_option("--report", a.report,
                    "write a JSON report of the bake: input, items, frames, settings, every "
                    "output's path, size and SHA-256, warnings, time")
        ->type_name("FILE.json");
    // Without this option a.formats keeps its initial value, which run_bake_command still parses.
    if (with_formats)
        command
            .add_option("--format", a.formats,
                        "outputs to write, from csv,chan,gltf,glb,scene,plot")
            ->type_name("LIST")
            ->capture_default_str();
    command.add_option("--out", a.out_dir, "folder for the outputs")
        ->type_name("DIR")
        ->capture_default_str();
    command
        .add_option("--name", a.name,
                    "name the outputs STEM.csv, STEM.chan, STEM.gltf, ... (default: motion.csv, "
                    "ITEM.chan, shot.gltf, ...)")
        ->type_name("STEM");
    command.add_flag("--quiet", a.quiet, "no progress line");
    add_module_option(command, a.module);
    command.footer(
        "Settings apply in this order: --preset, --preset-file, each --set, each --key.\n"
        "Exit status: 0 done, 1 the input or an output failed, 2 the command line "
        "was wrong.");
}

// The returned lambda shares ownership of the option values, which keeps them alive for the parse
// that happens after this function returns. `command` belongs to `app`, so the lambda may only run
// while `app` exists. The run gets a copy of the values and can change it freely.
RunCommand define_bake(CLI::App &app) {
    auto a = std::make_shared<BakeCommandLine>();
    CLI::App *command = app.add_subcommand(
        kCommand, "evaluate a scene file or an imported camera move (.chan, glTF) with the motion "
                  "modifier and write the final motion as CSV, .chan, glTF, a baked scene "
                  "file and a plot");
    add_bake_options(*command, *a, true);
    return [a, command] { return run_bake_command(kCommand, *command, *a); };
}

} // namespace tavencam::cli
