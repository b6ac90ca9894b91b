// Settings on top of a bake's input, applied through the module's own settings panel as a
// user would apply them, and the choice of the items they go on.
#include "cli/bake.h"
#include "cli/commands.h"
#include "cli/module_names.h"
#include "engine/setting_limits.h"
#include "host/value_rules.h"
#include "host/xpanel.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#define TAVENCAM_GETPID _getpid
#else
#include <unistd.h>
#define TAVENCAM_GETPID getpid
#endif

namespace tavencam::cli {

namespace fs = std::filesystem;

namespace {

std::string lower(const std::string &text) {
    std::string out = text;
    // tolower needs a value in unsigned char range, hence the inner cast.
    for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Counts the single-character insertions, deletions and substitutions that turn `a` into `b`,
// keeping one row of the table instead of all of it. For "cat" and "cut" the row goes 0 1 2 3,
// then 1 0 1 2, 2 1 1 2 and 3 2 2 1, so the distance is 1.
std::size_t edit_distance(const std::string &a, const std::string &b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            // Here row[j] still belongs to the previous row, row[j - 1] is already the new one,
            // and `diagonal` is the previous row's value one column back, saved before it was
            // overwritten. The comparison adds 1 only when the characters differ.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The host's content directory while a bake drives panels: a folder of this process's
// own, so that the module's preset folder never lands in the user's working directory,
// removed when the process ends. The module resolves its preset folder once per process,
// so one folder serves every bake of the process.
class ScratchContent {
public:
    // Built on first use, so a bake without settings creates no folder; its destructor runs at
    // normal process exit.
    static ScratchContent &get() {
        static ScratchContent scratch;
        return scratch;
    }
    const std::string &path() const { return path_; }
    /// A name no other preset of this process holds.
    std::string unique_preset_name() { return "BakePreset" + std::to_string(++serial_); }

private:
    ScratchContent() {
        std::error_code ec;
        const fs::path base = fs::temp_directory_path(ec);
        // create_directory returns false for a folder that already exists, so one left behind by
        // an earlier process with the same id is passed over and the next number is tried. After
        // 100 failures `path_` stays empty, which callers test for.
        for (int n = 0; n < 100 && path_.empty(); ++n) {
            const fs::path p =
                (ec ? fs::path(".") : base) /
                ("tavencam-bake-" + std::to_string(TAVENCAM_GETPID()) + "-" + std::to_string(n));
            std::error_code made;
            if (fs::create_directory(p, made) && !made) path_ = p.string();
        }
    }
    ~ScratchContent() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    std::string path_;
    // Atomic, so that concurrent callers still get different numbers.
    std::atomic<int> serial_{0};
};

// A preset file copied into the module's preset folder for as long as it lives.
class PresetCopy {
public:
    // The error code overload keeps a failed removal from throwing out of the destructor.
    ~PresetCopy() {
        std::error_code ec;
        if (!path_.empty()) fs::remove(path_, ec);
    }
    // On success `name` receives the copy's name without ".txt", the form later chosen in the
    // panel's user preset popup. `path_` is set only once the copy is complete; a failed copy
    // removes its own partial file.
    bool make(const std::string &source, std::string &name, std::string &error) {
        std::error_code ec;
        if (!fs::is_regular_file(source, ec)) {
            error =
                source + ": " + (fs::exists(source, ec) ? "is not a file" : "no such preset file");
            return false;
        }
        std::ifstream in(source, std::ios::binary);
        if (!in) {
            error = source + ": cannot be read";
            return false;
        }
        ScratchContent &scratch = ScratchContent::get();
        if (scratch.path().empty()) {
            error = source + ": no folder to load it from (the temporary folder is not writable)";
            return false;
        }
        const fs::path folder = fs::path(scratch.path()) / kPresetFolder;
        fs::create_directories(folder, ec);
        // A fresh name for each copy keeps presets apart even when two bakes load source files of
        // the same name.
        name = scratch.unique_preset_name();
        const fs::path target = folder / (name + ".txt");
        std::ofstream out(target, std::ios::binary);
        out << in.rdbuf();
        // Closing before the test flushes the buffer, so a full disk shows up in `out`. An empty
        // source is refused here as well: inserting a stream buffer that yields no characters sets
        // the fail bit.
        out.close();
        if (!out || in.bad()) {
            error = source + ": cannot be read into the preset folder " + folder.string();
            fs::remove(target, ec);
            return false;
        }
        path_ = target.string();
        return true;
    }

private:
    std::string path_;
};

// The names `--set` takes for the panel's controls that hold a value: each label, and
// "Tab/Label".
std::vector<std::string> control_names(const host::XPanel &panel) {
    std::vector<std::string> names;
    const host::PanelModel &m = panel.model();
    for (const host::PanelControl &c : m.controls) {
        // Controls without a datatype hold no value to set, and those without a label cannot be
        // named.
        if (c.datatype.empty() || c.label.empty()) continue;
        // A label used on several tabs is listed once; the "Tab/Label" forms tell its controls
        // apart.
        if (std::find(names.begin(), names.end(), c.label) == names.end()) names.push_back(c.label);
        if (const host::PanelGroup *tab = m.tab_of(c.id))
            names.push_back(tab->label + "/" + c.label);
    }
    return names;
}

// Destroys the panel on every way out of `apply_to`, including the early error returns.
struct OpenPanel {
    host::PanelToolkit &toolkit;
    LWXPanelID id = nullptr;
    ~OpenPanel() {
        if (id != nullptr) toolkit.destroy(id);
    }
};

// Applies the built-in preset first, then the preset file, then the single assignments, so the
// more specific source overrides the broader one. A failure returns at once, and what was already
// set on the item is not undone.
bool apply_to(host::Host &host, host::PanelToolkit &toolkit, host::Item &item,
              const BakeSettings &settings, const std::string &user_preset, std::string &error) {
    host::MotionModifier *modifier = nullptr;
    // With several modifiers of this server on the item, the last one in the list is the one set.
    for (host::MotionModifier *m : item.modifiers)
        if (m->server == kMotionServerName) modifier = m;
    if (modifier == nullptr) {
        error = "\"" + item.name + "\" carries no " + kMotionServerName + " modifier";
        return false;
    }
    LWInterface ui{};
    const int result = host.open_settings(*modifier, ui);
    // The guard takes the panel before the result is checked, so a panel that came with a failing
    // result is destroyed too.
    OpenPanel open{toolkit, ui.panel};
    host::XPanel *panel = toolkit.panel_from(ui.panel);
    if (result != AFUNC_OK || panel == nullptr) {
        error = "the settings panel of \"" + item.name + "\" does not open";
        return false;
    }
    const std::string where = " (on \"" + item.name + "\")";

    if (!settings.preset.empty()) {
        std::string ignored;
        const host::PanelControl *popup =
            toolkit.find_control(*panel, control_identifier(kBuiltinPresetPopup), ignored);
        // A missing popup gives an empty list, so it ends in the same "no built-in preset"
        // message, without suggestions.
        std::vector<std::string> names =
            popup != nullptr ? toolkit.popup_entries(*popup) : std::vector<std::string>{};
        if (std::find(names.begin(), names.end(), settings.preset) == names.end()) {
            error = "--preset: no built-in preset \"" + settings.preset + "\"" +
                    nearest_text(settings.preset, names);
            return false;
        }
        const host::PanelOutcome done =
            toolkit.choose(*panel, control_identifier(kBuiltinPresetPopup), settings.preset);
        if (!done.ok) {
            error = "--preset " + settings.preset + ": " + done.error + where;
            return false;
        }
    }
    if (!user_preset.empty()) {
        host::PanelOutcome done =
            toolkit.choose(*panel, control_identifier(kUserPresetPopup), user_preset);
        // Messages accumulate in the host across items and bakes; only those added from here on,
        // by the load button, belong to this preset.
        const std::size_t shown_before = host.messages().shown().size();
        if (done.ok) done = toolkit.press(*panel, control_identifier(kLoadPresetButton));
        // The module says so when a line holds a value its setting cannot take.
        const std::vector<host::MessageRecord> &shown = host.messages().shown();
        // When the press itself failed, the loop is skipped and the toolkit's own error is
        // reported below.
        for (std::size_t i = shown_before; done.ok && i < shown.size(); ++i) {
            if (shown[i].kind != host::MessageKind::Error) continue;
            // "line N: PROBLEM" is told as "FILE:N: PROBLEM".
            const std::string &line = shown[i].line2;
            error = settings.preset_file +
                    (line.rfind("line ", 0) == 0 ? ":" + line.substr(5) : ": " + shown[i].line1) +
                    where;
            return false;
        }
        if (!done.ok) {
            error = settings.preset_file + ": the module's preset loading does not take it (" +
                    done.error + ")" + where;
            return false;
        }
    }
    // Assignments run in the order given, so a later one for the same control wins.
    for (const std::string &assignment : settings.sets) {
        std::string control, value;
        if (!split_assignment(assignment, control, value)) {
            error = "--set takes CONTROL=VALUE, not \"" + assignment + "\"";
            return false;
        }
        std::string find_error;
        const host::PanelControl *found = toolkit.find_control(*panel, control, find_error);
        if (found == nullptr) {
            error = "--set " + assignment + ": " + find_error +
                    nearest_text(control, control_names(*panel));
            return false;
        }
        // A setting's value keeps its setting's limits, as from a scene or a preset file.
        if (const SettingRow *row = setting_of_control(found->id)) {
            char *end = nullptr;
            const double number = std::strtod(value.c_str(), &end);
            // Limits are tested only when the whole text is one number. For "12abc" strtod stops
            // at the "a", so the text is left for set_value to judge.
            if (!value.empty() && *end == '\0' && !setting_value_allowed(*row, number)) {
                char problem[300];
                describe_refused_setting(*row, number, value.c_str(), problem, sizeof problem);
                error = "--set " + host::cut_for_message(assignment, 80) + ": " + problem + where;
                return false;
            }
        }
        const host::PanelOutcome done = toolkit.set_value(*panel, control, value);
        if (!done.ok) {
            error = "--set " + assignment + ": " + done.error + where;
            return false;
        }
    }
    return true;
}

} // namespace

// Ranks candidates by distance without regard to case and returns up to `count` distinct names in
// their original spelling. Asked for "gain", "Master Gain" scores 1 because it contains the key,
// "pain" also scores 1 by one substitution, and "grain" 1 by one insertion.
std::vector<std::string> nearest_names(const std::string &name,
                                       const std::vector<std::string> &candidates,
                                       std::size_t count) {
    const std::string key = lower(name);
    std::vector<std::pair<std::size_t, std::string>> ranked;
    for (const std::string &c : candidates) {
        // An empty key would be found inside every name, so it is ranked by edit distance, which
        // is then the candidate's length.
        const std::string lc = lower(c);
        // A name that holds the one asked for is as near as a typo.
        const std::size_t d =
            !key.empty() && lc.find(key) != std::string::npos ? 1 : edit_distance(key, lc);
        ranked.emplace_back(d, c);
    }
    // The stable sort keeps equally near names in the candidates' order, so the suggestions are
    // the same on each run.
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<std::string> out;
    for (const auto &r : ranked) {
        if (out.size() == count) break;
        // The same name can come in twice, for example from two items called alike, and is
        // suggested once.
        if (std::find(out.begin(), out.end(), r.second) == out.end()) out.push_back(r.second);
    }
    return out;
}

// The result is appended directly to an error message, so it carries its own separator, as in `;
// nearest: "Gain", "Grain"`, and is empty when there is nothing to suggest.
std::string nearest_text(const std::string &name, const std::vector<std::string> &candidates) {
    const std::vector<std::string> near = nearest_names(name, candidates);
    if (near.empty()) return "";
    std::string text = "; nearest: ";
    for (std::size_t i = 0; i < near.size(); ++i) text += (i > 0 ? ", \"" : "\"") + near[i] + "\"";
    return text;
}

// Fills `out` with all items that carry a modifier, or with the one named by `item`. On failure
// `out` is left as it was.
bool choose_bake_items(host::Host &host, const std::string &item, std::vector<host::Item *> &out,
                       std::string &error) {
    std::vector<host::Item *> modified;
    std::vector<std::string> names;
    for (const auto &i : host.scene().items()) {
        if (i->modifiers.empty()) continue;
        modified.push_back(i.get());
        names.push_back(i->name);
    }
    if (modified.empty()) {
        error = "no item carries a motion modifier";
        return false;
    }
    if (item.empty()) {
        out = modified;
        return true;
    }
    // The match is exact, including case, and the first item of that name in scene order is taken.
    for (host::Item *i : modified) {
        if (i->name == item) {
            out = {i};
            return true;
        }
    }
    // Looking in the whole scene tells an item that exists but has no modifier from a name that
    // does not exist; the suggestions list only items that could be baked.
    error = host.scene().find(item) != nullptr
                ? "--item: \"" + item + "\" carries no motion modifier"
                : "--item: no item \"" + item + "\"";
    error += nearest_text(item, names);
    return false;
}

// Drives every item's panel with the same settings and stops at the first failure, leaving the
// items before it changed.
bool apply_bake_settings(host::Host &host, const std::vector<host::Item *> &items,
                         const BakeSettings &settings, std::string &error) {
    // With nothing to apply, the host's content directory and message mode stay untouched.
    if (settings.preset.empty() && settings.preset_file.empty() && settings.sets.empty())
        return true;
    // The panel's preset popups read the module's preset folder: keep it in a folder of
    // our own rather than the working directory.
    ScratchContent &scratch = ScratchContent::get();
    // This must come before any panel opens, since the module resolves its preset folder once.
    if (!scratch.path().empty()) host.set_content_directory(scratch.path());
    // What the module says while the panel is driven, the bake reports in its own words.
    host.messages().set_quiet(true);
    // Declared outside the loop so the one copied file serves every item's panel; it is deleted
    // when this function returns, after the toolkit is gone.
    PresetCopy copy;
    std::string user_preset;
    if (!settings.preset_file.empty() && !copy.make(settings.preset_file, user_preset, error))
        return false;
    host::PanelToolkit toolkit(host);
    for (host::Item *item : items)
        if (!apply_to(host, toolkit, *item, settings, user_preset, error)) return false;
    return true;
}

} // namespace tavencam::cli
