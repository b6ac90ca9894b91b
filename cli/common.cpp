// What the subcommands share: their messages and the module they load.
#include "cli/commands.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <iostream>

namespace tavencam::cli {

int command_failed(const char *name, const std::string &message) {
    std::cerr << "tavencam " << name << ": " << message << "\n";
    return kExitFailure;
}

int command_usage_error(const char *name, const std::string &message) {
    std::cerr << "tavencam " << name << ": " << message << "\nRun 'tavencam " << name
              << " --help' for its options.\n";
    return kExitUsage;
}

void add_module_option(CLI::App &command, std::string &module) {
    command
        .add_option("--module", module,
                    "module file to load (default: $TAVENCAM_MODULE, else the built one)")
        ->type_name("FILE");
}

std::string module_path(const std::string &given) {
    if (!given.empty()) return given;
    const char *env = std::getenv("TAVENCAM_MODULE");
    if (env != nullptr && *env != '\0') return env;
    return TAVENCAM_MODULE_FILE;
}

} // namespace tavencam::cli
