/// The `tavencam` command: its subcommands and the option parsing they share.
///
/// main() looks the first argument up in `commands()` and runs the entry with the
/// remaining arguments. A subcommand is a name, a one-line summary, a usage text and a
/// run function that returns the process exit status (0 success, 1 failure, 2 usage
/// error). New subcommands add an entry to the table in main.cpp.
#ifndef TAVENCAM_CLI_COMMANDS_H
#define TAVENCAM_CLI_COMMANDS_H

#include <map>
#include <string>
#include <vector>

namespace tavencam::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

struct Command {
    const char *name;
    const char *summary;
    const char *usage; ///< option lines shown by `tavencam NAME --help`
    int (*run)(const std::vector<std::string> &args);
};

/// Every subcommand, in the order `--help` lists them.
const std::vector<Command> &commands();
/// The subcommand of that name (one of the table's).
const Command &command_named(const char *name);

/// Options of one subcommand after parsing: values of options that take one, and the
/// presence of flags (stored with an empty value).
struct ParsedOptions {
    std::map<std::string, std::string> values;
    bool help = false;
    bool has(const std::string &name) const { return values.count(name) != 0; }
};

/// Parses `--name VALUE`, `--name=VALUE` and flags against the lists of known options
/// (names with their leading dashes). False with a message for an unknown option, a
/// missing value, a value given to a flag, or a stray argument. "--help" and "-h" are
/// always known.
bool parse_options(const std::vector<std::string> &args, const std::vector<std::string> &with_value,
                   const std::vector<std::string> &flags, ParsedOptions &out, std::string &error);

/// Prints "tavencam NAME: MESSAGE" on standard error; returns kExitFailure.
int command_failed(const char *name, const std::string &message);
/// Prints "tavencam NAME: MESSAGE" and where to find the command's options on standard
/// error; returns kExitUsage.
int command_usage_error(const char *name, const std::string &message);
/// Prints "Usage: tavencam NAME SYNOPSIS", the command's summary and its option lines on
/// standard output; returns kExitOk.
int command_help(const char *name, const char *synopsis);

/// The module file the host loads: --module, else $TAVENCAM_MODULE, else the built one.
std::string module_path(const ParsedOptions &options);

// Subcommands.
int run_demo(const std::vector<std::string> &args);
int run_panel(const std::vector<std::string> &args);
int run_trail(const std::vector<std::string> &args);
int run_render(const std::vector<std::string> &args);
extern const char *const kPanelUsage;
extern const char *const kTrailUsage;
extern const char *const kRenderUsage;

} // namespace tavencam::cli

#endif
