// The `tavencam` command: one CLI11 application with a subcommand per job.
#include "cli/commands.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>

namespace tavencam::cli {

namespace {

// A parse error in our words: the arguments CLI11 could not place are named one at a time,
// in command-line order, as an unknown option or an unexpected argument.
std::string usage_message(const CLI::ParseError &e, const CLI::App &where) {
    if (dynamic_cast<const CLI::ExtrasError *>(&e) != nullptr) {
        const std::vector<std::string> rest = where.remaining();
        if (!rest.empty()) {
            const std::string &first = rest.front();
            if (first.rfind("-", 0) == 0 && first.size() > 1)
                return "unknown option '" + first.substr(0, first.find('=')) + "'";
            return "unexpected argument '" + first + "'";
        }
    }
    return e.what();
}

// Completes standard output; a write that failed (a full disk, a closed pipe) fails the run.
int finish_stdout(int status) {
    std::cout.flush();
    const bool failed = !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
    const int err = errno;
    if (std::fclose(stdout) != 0 || failed) {
        std::cerr << "tavencam: cannot write to standard output ("
                  << std::strerror(failed ? err : errno) << ")\n";
        return status == kExitOk ? kExitFailure : status;
    }
    return status;
}

} // namespace

} // namespace tavencam::cli

int main(int argc, char **argv) {
    using namespace tavencam::cli;
#ifdef SIGPIPE
    // A closed pipe on standard output is a failed write, reported and exited with 1 as a
    // full disk is, never a kill after the files are in place.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    CLI::App app{"Runs the Tavencam motion module in the stand-in host.", "tavencam"};
    // A subcommand, or --version alone.
    app.require_subcommand(0, 1);
    bool version = false;
    std::string version_module;
    app.add_flag("--version", version,
                 "print the version, the build's commit and the module's servers, and exit");
    app.add_option("--module", version_module,
                   "with --version: the module file to report (default: $TAVENCAM_MODULE, else "
                   "the one installed with the command)")
        ->type_name("FILE");
    // Paths start with '/' on most systems: never read them as Windows-style options.
    app.allow_windows_style_options(false);
    app.footer("Run 'tavencam COMMAND --help' for the options of a command.");
    std::map<const CLI::App *, RunCommand> runners;
    for (RunCommand (*define)(CLI::App &) : {define_bake, define_preview, define_demo, define_info,
                                             define_controls, define_panel, define_trail}) {
        RunCommand run = define(app);
        runners[app.get_subcommands([](CLI::App *) { return true; }).back()] = std::move(run);
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp &e) {
        return finish_stdout(app.exit(e));
    } catch (const CLI::ParseError &e) {
        const std::vector<CLI::App *> chosen = app.get_subcommands();
        if (chosen.empty()) {
            if (argc < 2) {
                std::cerr << app.help();
                return kExitUsage;
            }
            // Before a subcommand CLI11 has nothing to place an argument in: it is an
            // unknown command or option.
            const std::string first = argv[1];
            std::cerr << "tavencam: "
                      << (first.rfind("-", 0) == 0 ? "unknown option '" : "unknown command '")
                      << printable(first) << "'\n";
            std::cerr << "Run 'tavencam --help' for the list of commands.\n";
            return kExitUsage;
        }
        return command_usage_error(chosen.front()->get_name().c_str(),
                                   usage_message(e, *chosen.front()));
    }
    if (app.get_subcommands().empty()) {
        if (version) return finish_stdout(run_version(version_module));
        std::cerr << app.help();
        return kExitUsage;
    }
    if (version || !version_module.empty()) {
        std::cerr << "tavencam: "
                  << (version ? "--version takes no command" : "--module goes after the command")
                  << "\n";
        return kExitUsage;
    }
    const CLI::App *chosen = app.get_subcommands().front();
    return finish_stdout(runners.at(chosen)());
}
