// Option parsing shared by the subcommands.
#include "cli/commands.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

namespace tavencam::cli {

namespace {

bool listed(const std::vector<std::string> &list, const std::string &name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

} // namespace

// Accepts "--name value" and "--name=value"; a repeated option keeps its last value. Parsing stops
// at the first error, leaving earlier options in `out`.
bool parse_options(const std::vector<std::string> &args, const std::vector<std::string> &with_value,
                   const std::vector<std::string> &flags, ParsedOptions &out, std::string &error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        // Only seen in option position: in "--out --help" the second word is taken as the value of
        // --out. Parsing goes on, so a later bad argument still fails.
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            continue;
        }
        if (arg.rfind("-", 0) != 0) {
            error = "unexpected argument '" + arg + "'";
            return false;
        }
        const std::size_t eq = arg.find('=');
        // Without '=' the position is npos and substr keeps the whole argument; "--fps=24" gives
        // "--fps".
        const std::string name = arg.substr(0, eq);
        if (listed(with_value, name)) {
            if (eq != std::string::npos) {
                out.values[name] = arg.substr(eq + 1);
            } else if (i + 1 < args.size()) {
                // Takes the next argument whatever it starts with, so negative numbers work, and
                // advances `i` so it is not parsed again.
                out.values[name] = args[++i];
            } else {
                error = "option " + name + " needs a value";
                return false;
            }
            // Catches both "--out=" and an empty quoted argument.
            if (out.values[name].empty()) {
                error = "option " + name + " needs a non-empty value";
                return false;
            }
        } else if (listed(flags, name)) {
            if (eq != std::string::npos) {
                error = "option " + name + " takes no value";
                return false;
            }
            // A flag is recorded by its presence in the map; the empty text carries nothing.
            out.values[name] = "";
        } else {
            error = "unknown option '" + name + "'";
            return false;
        }
    }
    return true;
}

int command_failed(const char *name, const std::string &message) {
    std::cerr << "tavencam " << name << ": " << message << "\n";
    return kExitFailure;
}

int command_usage_error(const char *name, const std::string &message) {
    std::cerr << "tavencam " << name << ": " << message << "\nRun 'tavencam " << name
              << " --help' for its options.\n";
    return kExitUsage;
}

int command_help(const char *name, const char *synopsis) {
    const Command &command = command_named(name);
    std::cout << "Usage: tavencam " << name << " " << synopsis << "\n\n"
              << command.summary << ".\n\nOptions:\n"
              << command.usage;
    return kExitOk;
}

// The option wins over the TAVENCAM_MODULE environment variable, and that over the path fixed at
// build time. A variable set to nothing counts as unset.
std::string module_path(const ParsedOptions &options) {
    auto given = options.values.find("--module");
    if (given != options.values.end()) return given->second;
    const char *env = std::getenv("TAVENCAM_MODULE");
    if (env != nullptr && *env != '\0') return env;
    return TAVENCAM_MODULE_FILE;
}

} // namespace tavencam::cli
