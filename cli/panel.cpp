// `tavencam panel [INPUT]`: opens the settings panel of a modified item's motion modifier
// (the demo camera's without an input), drives it and shows it as text or as pictures of
// its tabs.
#include "cli/commands.h"
#include "cli/controls.h"
#include "cli/opened_input.h"
#include "host/host.h"
#include "pictures/panel_render.h"
#include "host/xpanel.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <system_error>

namespace tavencam::cli {

namespace {

constexpr const char *kCommand = "panel";
constexpr const char *kName = "tavencam panel";

// One step on the panel, in command-line order.
struct Step {
    enum class Kind { set, choose, press, time, answer, yes, no } kind;
    std::string control;  ///< set, choose, press
    std::string value;    ///< set, choose: the value or entry; answer: text
    double seconds = 0.0; ///< time: the panel's new current time, seconds
};

struct PanelOptions {
    std::string input; ///< "" for the demo scene
    std::string item;  ///< "" for the first modified item
    std::vector<Step> steps;
    std::string png_dir;
    std::string content_dir;
    bool text = false;
    std::string module;
};

// The options as CLI11 stores them; the steps are rebuilt from them in command-line order.
struct PanelArguments {
    std::vector<std::string> set, choose, press, answer;
    std::vector<double> time;
    int yes = 0, no = 0; ///< counts; the order comes from the parse order
    CLI::Option *set_option = nullptr, *choose_option = nullptr, *press_option = nullptr,
                *answer_option = nullptr, *time_option = nullptr, *yes_option = nullptr,
                *no_option = nullptr;
    PanelOptions options;
};

// The steps in the order given: CLI11 keeps the order of the option occurrences, each
// option its own values in order.
bool collect_steps(const CLI::App &command, PanelArguments &a, std::string &error) {
    std::map<const CLI::Option *, std::size_t> used;
    for (const CLI::Option *o : command.parse_order()) {
        const std::size_t n = used[o]++;
        if (o == a.set_option || o == a.choose_option) {
            const std::string &text = (o == a.set_option ? a.set : a.choose).at(n);
            Step step{o == a.set_option ? Step::Kind::set : Step::Kind::choose, "", ""};
            if (!split_assignment(text, step.control, step.value)) {
                error = "option " + o->get_name() + " takes CONTROL=VALUE, not '" + text + "'";
                return false;
            }
            a.options.steps.push_back(step);
        } else if (o == a.press_option) {
            if (a.press.at(n).empty()) {
                error = "option --press needs a control";
                return false;
            }
            a.options.steps.push_back({Step::Kind::press, a.press.at(n), ""});
        } else if (o == a.answer_option) {
            a.options.steps.push_back({Step::Kind::answer, "", a.answer.at(n)});
        } else if (o == a.time_option) {
            a.options.steps.push_back({Step::Kind::time, "", "", a.time.at(n)});
        } else if (o == a.yes_option || o == a.no_option) {
            a.options.steps.push_back(
                {o == a.yes_option ? Step::Kind::yes : Step::Kind::no, "", ""});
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

// Runs one step; false with a message (and the exit status in `status`) when the panel
// refuses it or a pressed button reports that its action failed. Controls are named as
// `tavencam controls` lists them; a refused name or value is a usage error.
bool run_step(host::Host &host, host::PanelToolkit &toolkit, host::XPanel &panel,
              host::MotionModifier &modifier, const std::vector<Control> &controls,
              const Step &step, std::string &error, int &status) {
    host::PanelOutcome outcome;
    std::string done;
    switch (step.kind) {
    case Step::Kind::answer:
    case Step::Kind::yes:
    case Step::Kind::no:
        return true; // queued before the steps ran (queue_answers)
    case Step::Kind::time:
        toolkit.set_time(step.seconds);
        std::cout << "time " << step.seconds << " s\n";
        return true;
    case Step::Kind::set: {
        const Outcome set = set_control(host, toolkit, panel, modifier, controls, step.control,
                                        step.value, done, error);
        if (set != Outcome::done) {
            error = "--set " + step.control + "=" + step.value + ": " + error;
            if (set == Outcome::usage) status = kExitUsage;
            return false;
        }
        std::cout << "set " << done << "\n";
        host.evaluate_updates();
        return true;
    }
    case Step::Kind::choose: {
        // A label that several popups share still names the one popup holding the entry.
        std::string find_error;
        const Control *c = find_control(controls, step.control, find_error);
        outcome =
            toolkit.choose(panel, c != nullptr ? control_id_text(c->id) : step.control, step.value);
        if (!outcome.ok) {
            error = "--choose " + step.control + "=" + step.value + ": " +
                    (c == nullptr ? find_error : outcome.error);
            status = kExitUsage;
            return false;
        }
        const host::PanelControl *pc = panel.model().control(outcome.control);
        const host::PanelGroup *tab = pc != nullptr ? panel.model().tab_of(pc->id) : nullptr;
        std::cout << "chose " << (tab != nullptr ? tab->label + "/" : "")
                  << (pc != nullptr ? pc->label : step.control) << " \"" << step.value << "\""
                  << " (refresh " << outcome.refresh << ")";
        if (pc != nullptr && outcome.refresh == LWXPRC_FULL)
            std::cout << "; the panel now shows " << host::control_text(toolkit, panel, *pc);
        std::cout << "\n";
        host.evaluate_updates();
        return true;
    }
    case Step::Kind::press: {
        std::string find_error;
        const Control *c = find_control(controls, step.control, find_error);
        if (c == nullptr || c->kind != ControlKind::button) {
            error = "--press " + step.control + ": " +
                    (c == nullptr ? find_error : "\"" + c->label + "\" is not a button");
            status = kExitUsage;
            return false;
        }
        const std::size_t shown_before = host.messages().shown().size();
        outcome = toolkit.press(panel, control_id_text(c->id));
        const std::vector<host::MessageRecord> &shown = host.messages().shown();
        for (std::size_t i = shown_before; outcome.ok && i < shown.size(); ++i) {
            if (reports_failure(shown[i])) {
                outcome.ok = false;
                outcome.error = "pressing " + step.control + " failed: " + shown[i].line1;
            }
        }
        if (!outcome.ok) {
            error = outcome.error;
            return false;
        }
        std::cout << "pressed " << step.control << "\n";
        // The host evaluates what the panel changed, as it does after every edit.
        host.evaluate_updates();
        return true;
    }
    }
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

int run_panel(const PanelOptions &options) {
    std::string error;
    host::Host host;
    host::PanelToolkit toolkit(host);
    return run_with_module(kCommand, host, options.module, [&] {
        std::error_code ec;
        const std::string content = options.content_dir.empty()
                                        ? std::filesystem::current_path(ec).string()
                                        : options.content_dir;
        host.set_content_directory(content);
        Inspected open;
        if (!open_inspected(host, toolkit, options.input, options.item, open, error))
            return command_refused(kCommand, error);
        host::XPanel *panel = open.panel;
        LWInterface &ui = open.ui;
        const std::vector<Control> controls = module_controls(*panel);
        const host::UnitOf unit_of = [](const host::PanelControl &c) { return shown_unit(c); };

        int status = kExitOk;
        queue_answers(host.messages(), options.steps);
        for (const Step &step : options.steps) {
            if (!run_step(host, toolkit, *panel, *open.modifier, controls, step, error, status)) {
                if (status == kExitOk) status = kExitFailure;
                std::cerr << kName << ": " << printable(error) << "\n";
                break;
            }
        }
        if (status == kExitOk && host.messages().scripted_left() != 0)
            std::cerr << kName << ": " << host.messages().scripted_left()
                      << " answer(s) given were not asked for\n";

        if (status == kExitOk && (options.text || options.png_dir.empty()))
            std::cout << host::panel_text(toolkit, *panel, unit_of);
        if (status == kExitOk && !options.png_dir.empty()) {
            std::filesystem::create_directories(options.png_dir, ec);
            if (ec) {
                std::cerr << kName << ": " << printable(options.png_dir)
                          << ": cannot create the directory (" << ec.message() << ")\n";
                status = kExitFailure;
            }
            for (std::size_t tab = 0; status == kExitOk && tab < panel->model().tabs.size();
                 ++tab) {
                const std::string path = (std::filesystem::path(options.png_dir) /
                                          pictures::tab_picture_name(*panel, tab, "panel"))
                                             .string();
                if (!pictures::write_panel_png(toolkit, *panel, tab, path, error)) {
                    std::cerr << kName << ": " << printable(error) << "\n";
                    status = kExitFailure;
                } else {
                    std::cout << "Wrote " << path << "\n";
                }
            }
        }

        toolkit.destroy(ui.panel);
        return status;
    });
}

} // namespace

RunCommand define_panel(CLI::App &app) {
    auto a = std::make_shared<PanelArguments>();
    CLI::App *command = app.add_subcommand(
        kCommand, "open the settings panel of a modified item's motion modifier (the demo "
                  "camera's without INPUT), drive it and print it or draw its tabs");
    command->add_option("INPUT", a->options.input,
                        "scene file (.json), .chan file or glTF whose item to open (default: "
                        "the demo scene)");
    command->add_option("--item", a->options.item, "the modified item to open (default: the first)")
        ->type_name("NAME");
    command->footer(
        "Steps run in the order given, at the panel's current time. Answers are given in\n"
        "advance: the questions the steps ask take them in the order given, wherever they\n"
        "stand on the line.");
    auto step = [&](const char *name, auto &values, const char *type, const char *text) {
        return command->add_option(name, values, text)
            ->type_name(type)
            ->allow_extra_args(false)
            ->group("Steps");
    };
    a->set_option =
        step("--set", a->set, "CONTROL=VALUE",
             "type a value into a control (its label, \"Tab/Label\", identifier, preset key "
             "or channel; 'tavencam controls' lists them)");
    a->choose_option =
        step("--choose", a->choose, "CONTROL=ENTRY", "choose a popup entry by name or index");
    a->press_option = step("--press", a->press, "CONTROL", "press a button");
    a->answer_option = step("--answer", a->answer, "TEXT", "answer a text prompt with TEXT");
    a->yes_option =
        command->add_flag("--yes", a->yes, "answer a yes/no question with yes")->group("Steps");
    a->no_option =
        command->add_flag("--no", a->no, "answer a yes/no question with no")->group("Steps");
    a->time_option = step("--time", a->time, "SECONDS", "move the panel's current time");
    command->add_flag("--text", a->options.text,
                      "print the panel as text (the default without --png)");
    command->add_option("--png", a->options.png_dir, "draw each tab as DIR/panel-N-TAB.png")
        ->type_name("DIR");
    command
        ->add_option("--content", a->options.content_dir,
                     "the host's content directory (default: the current directory)")
        ->type_name("DIR");
    add_module_option(*command, a->options.module);
    return [a, command]() {
        std::string error;
        if (!collect_steps(*command, *a, error)) return command_usage_error(kCommand, error);
        return run_panel(a->options);
    };
}

} // namespace tavencam::cli
