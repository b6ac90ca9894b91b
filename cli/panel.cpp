// `tavencam panel`: opens the settings panel of the demo camera's motion modifier, drives it
// and shows it as text or as pictures of its tabs.
#include "cli/commands.h"
#include "host/demo_scene.h"
#include "host/host.h"
#include "host/panel_render.h"
#include "host/xpanel.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <system_error>

namespace tavencam::cli {

namespace {

constexpr const char *kCommand = "panel";
constexpr const char *kName = "tavencam panel";

// One step on the panel, in command-line order.
struct Step {
    enum class Kind { set, choose, press, time, answer, yes, no } kind;
    std::string control; ///< set, choose, press
    std::string value;   ///< set, choose: the value or entry; time: seconds; answer: text
};

struct PanelOptions {
    std::vector<Step> steps;
    std::string png_dir;
    std::string content_dir;
    bool text = false;
    bool help = false;
    ParsedOptions module; ///< carries --module for module_path
};

// Splits "CONTROL=VALUE" at its last '=' (labels hold none; values may be empty).
bool split_assignment(const std::string &text, std::string &control, std::string &value) {
    const std::size_t eq = text.rfind('=');
    if (eq == std::string::npos || eq == 0) return false;
    control = text.substr(0, eq);
    value = text.substr(eq + 1);
    return true;
}

bool parse_seconds(const std::string &text, double &out) {
    errno = 0;
    char *end = nullptr;
    out = std::strtod(text.c_str(), &end);
    return !text.empty() && errno == 0 && *end == '\0';
}

bool parse_panel_options(const std::vector<std::string> &args, PanelOptions &out,
                         std::string &error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i], value;
        bool has_inline = false;
        if (name.rfind("--", 0) == 0) {
            const std::size_t eq = name.find('=');
            if (eq != std::string::npos) {
                value = name.substr(eq + 1);
                name = name.substr(0, eq);
                has_inline = true;
            }
        }
        auto take_value = [&]() -> bool {
            if (has_inline) return true;
            if (i + 1 >= args.size()) {
                error = "option " + name + " needs a value";
                return false;
            }
            value = args[++i];
            return true;
        };
        auto no_value = [&]() -> bool {
            if (has_inline) error = "option " + name + " takes no value";
            return !has_inline;
        };
        if (name == "--help" || name == "-h") {
            out.help = true;
        } else if (name == "--text") {
            if (!no_value()) return false;
            out.text = true;
        } else if (name == "--yes" || name == "--no") {
            if (!no_value()) return false;
            out.steps.push_back({name == "--yes" ? Step::Kind::yes : Step::Kind::no, "", ""});
        } else if (name == "--set" || name == "--choose") {
            if (!take_value()) return false;
            Step step{name == "--set" ? Step::Kind::set : Step::Kind::choose, "", ""};
            if (!split_assignment(value, step.control, step.value)) {
                error = "option " + name + " takes CONTROL=VALUE, not '" + value + "'";
                return false;
            }
            out.steps.push_back(step);
        } else if (name == "--press") {
            if (!take_value()) return false;
            if (value.empty()) {
                error = "option --press needs a control";
                return false;
            }
            out.steps.push_back({Step::Kind::press, value, ""});
        } else if (name == "--answer") {
            if (!take_value()) return false;
            out.steps.push_back({Step::Kind::answer, "", value});
        } else if (name == "--time") {
            if (!take_value()) return false;
            double seconds = 0.0;
            if (!parse_seconds(value, seconds)) {
                error = "option --time takes seconds, not '" + value + "'";
                return false;
            }
            out.steps.push_back({Step::Kind::time, "", value});
        } else if (name == "--png" || name == "--content" || name == "--module") {
            if (!take_value()) return false;
            if (value.empty()) {
                error = "option " + name + " needs a non-empty value";
                return false;
            }
            if (name == "--png")
                out.png_dir = value;
            else if (name == "--content")
                out.content_dir = value;
            else
                out.module.values["--module"] = value;
        } else if (name.rfind("-", 0) == 0) {
            error = "unknown option '" + name + "'";
            return false;
        } else {
            error = "unexpected argument '" + name + "'";
            return false;
        }
    }
    return true;
}

// Whether a message the module showed says that what a button was to do did not happen:
// an error, or one of the notes that report a failed action ("Failed to save preset.",
// "No preset selected.").
bool reports_failure(const host::MessageRecord &m) {
    if (m.kind == host::MessageKind::Error) return true;
    if (m.kind != host::MessageKind::Info) return false;
    return m.line1.rfind("Failed to ", 0) == 0 || m.line1 == "No preset selected.";
}

// Runs one step; false with a message when the panel refuses it or a pressed button
// reports that its action failed.
bool run_step(host::Host &host, host::PanelToolkit &toolkit, host::XPanel &panel, const Step &step,
              std::string &error) {
    host::PanelOutcome outcome;
    switch (step.kind) {
    case Step::Kind::answer:
    case Step::Kind::yes:
    case Step::Kind::no:
        return true; // queued before the steps ran (queue_answers)
    case Step::Kind::time: {
        double seconds = 0.0;
        parse_seconds(step.value, seconds);
        toolkit.set_time(seconds);
        std::cout << "time " << seconds << " s\n";
        return true;
    }
    case Step::Kind::set:
        outcome = toolkit.set_value(panel, step.control, step.value);
        break;
    case Step::Kind::choose:
        outcome = toolkit.choose(panel, step.control, step.value);
        break;
    case Step::Kind::press: {
        const std::size_t shown_before = host.messages().shown().size();
        outcome = toolkit.press(panel, step.control);
        const std::vector<host::MessageRecord> &shown = host.messages().shown();
        for (std::size_t i = shown_before; outcome.ok && i < shown.size(); ++i) {
            if (reports_failure(shown[i])) {
                outcome.ok = false;
                outcome.error = "pressing " + step.control + " failed: " + shown[i].line1;
            }
        }
        break;
    }
    }
    if (!outcome.ok) {
        error = outcome.error;
        return false;
    }
    if (step.kind == Step::Kind::press) {
        std::cout << "pressed " << step.control << "\n";
    } else {
        const host::PanelControl *c = panel.model().control(outcome.control);
        std::cout << (step.kind == Step::Kind::set ? "set " : "chose ")
                  << (c != nullptr ? host::control_text(toolkit, panel, *c) : step.control)
                  << " (refresh " << outcome.refresh << ")\n";
    }
    // The host evaluates what the panel changed, as it does after every edit.
    host.evaluate_updates();
    return true;
}

// Hands every answer to the message service before any step runs, in command-line
// order: a question takes the next one whether it was given before or after its button.
void queue_answers(host::MessageService &messages, const std::vector<Step> &steps) {
    for (const Step &step : steps) {
        if (step.kind == Step::Kind::answer) messages.answer_text(step.value);
        if (step.kind == Step::Kind::yes) messages.answer_yes();
        if (step.kind == Step::Kind::no) messages.answer_no();
    }
}

} // namespace

const char *const kPanelUsage =
    "  Steps, run in the order given, at the panel's current time:\n"
    "  --set CONTROL=VALUE     type a value (a label, \"Tab/Label\" or an identifier)\n"
    "  --choose CONTROL=ENTRY  choose a popup entry by name or index\n"
    "  --press CONTROL         press a button\n"
    "  --answer TEXT           answer a text prompt with TEXT\n"
    "  --yes, --no             answer a yes/no question\n"
    "  Answers are given in advance: the questions the steps ask take them in the order\n"
    "  given, wherever they stand on the line.\n"
    "  --time SECONDS          move the panel's current time\n"
    "  Output:\n"
    "  --text          print the panel as text (the default without --png)\n"
    "  --png DIR       draw each tab as DIR/panel-N-TAB.png\n"
    "  --content DIR   the host's content directory (default: the current directory)\n"
    "  --module FILE   module file to load (default: $TAVENCAM_MODULE, else the built one)\n";

int run_panel(const std::vector<std::string> &args) {
    PanelOptions options;
    std::string error;
    if (!parse_panel_options(args, options, error)) return command_usage_error(kCommand, error);
    if (options.help)
        return command_help(kCommand,
                            "[STEPS...] [--text] [--png DIR] [--content DIR] [--module FILE]");

    host::Host host;
    host::PanelToolkit toolkit(host);
    if (!host.load_module(module_path(options.module), error))
        return command_failed(kCommand, error);
    host::Item &camera = host::build_demo_scene(host);
    host::MotionModifier *modifier = host.attach_motion(camera, error);
    if (modifier == nullptr)
        return command_failed(kCommand, "cannot put the motion modifier on the camera: " + error);
    std::error_code ec;
    const std::string content = options.content_dir.empty()
                                    ? std::filesystem::current_path(ec).string()
                                    : options.content_dir;
    host.set_content_directory(content);
    host.evaluate(0.0);

    LWInterface ui{};
    const int result = host.open_settings(*modifier, ui);
    host::XPanel *panel = toolkit.panel_from(ui.panel);
    if (result != AFUNC_OK || panel == nullptr)
        return command_failed(kCommand, "the module built no settings panel (activation result " +
                                            std::to_string(result) + ")");

    int status = kExitOk;
    queue_answers(host.messages(), options.steps);
    for (const Step &step : options.steps) {
        if (!run_step(host, toolkit, *panel, step, error)) {
            std::cerr << kName << ": " << error << "\n";
            status = kExitFailure;
            break;
        }
    }
    if (status == kExitOk && host.messages().scripted_left() != 0)
        std::cerr << kName << ": " << host.messages().scripted_left()
                  << " answer(s) given were not asked for\n";

    if (status == kExitOk && (options.text || options.png_dir.empty()))
        std::cout << host::panel_text(toolkit, *panel);
    if (status == kExitOk && !options.png_dir.empty()) {
        std::filesystem::create_directories(options.png_dir, ec);
        if (ec) {
            std::cerr << kName << ": " << options.png_dir << ": cannot create the directory ("
                      << ec.message() << ")\n";
            status = kExitFailure;
        }
        for (std::size_t tab = 0; status == kExitOk && tab < panel->model().tabs.size(); ++tab) {
            const std::string path = (std::filesystem::path(options.png_dir) /
                                      host::tab_picture_name(*panel, tab, "panel"))
                                         .string();
            if (!host::write_panel_png(toolkit, *panel, tab, path, error)) {
                std::cerr << kName << ": " << error << "\n";
                status = kExitFailure;
            } else {
                std::cout << "Wrote " << path << "\n";
            }
        }
    }

    toolkit.destroy(ui.panel);
    host.unload_module();
    for (const host::Diagnostic &d : host.diagnostics().all())
        std::cerr << kName << ": host check " << d.check << ": " << d.text << "\n";
    return status;
}

} // namespace tavencam::cli
