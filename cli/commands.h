/// The `tavencam` command: its subcommands and what they share.
///
/// main() builds one CLI11 application; every subcommand adds itself to it with its
/// options (`define_*`), bound to a record of its own, and hands back the function that
/// runs it once the command line has been parsed. CLI11 prints the help and reports
/// malformed command lines; main() turns its errors into our messages and exit statuses:
/// 0 success, 1 failure, 2 usage error.
#ifndef TAVENCAM_CLI_COMMANDS_H
#define TAVENCAM_CLI_COMMANDS_H

#include <functional>
#include <string>

namespace CLI {
class App;
}
namespace tavencam::host {
class Host;
}

namespace tavencam::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

/// What runs a parsed subcommand; returns the exit status.
using RunCommand = std::function<int()>;

/// `text` as a message shows it: a control character becomes "\xNN" (below 0x20 and
/// 0x7F) or, outside Windows, where text is UTF-8, "\u00NN" (U+0080..U+009F), so that a
/// name or a path given by the user cannot act on the terminal that shows the message.
std::string printable(const std::string &text);

/// `message` with every quoted value ("...") longer than 120 bytes cut (host/value_rules.h
/// `cut_for_message`), so that a long name is not repeated in full.
std::string cut_quoted(const std::string &message);

/// Prints "tavencam NAME: MESSAGE" on standard error, MESSAGE made printable and its long
/// quoted values cut; returns
/// kExitFailure.
int command_failed(const char *name, const std::string &message);
/// Prints "tavencam NAME: MESSAGE" (made printable) and where to find the command's
/// options on standard error; returns kExitUsage.
int command_usage_error(const char *name, const std::string &message);

/// Reports a refusal as `command_usage_error` when the message starts with an option
/// ("--item: ..."), which says that the value given for it was wrong, also where only the
/// input shows it; otherwise as `command_failed` (the input or an output failed).
int command_refused(const char *name, const std::string &message);

/// Splits "CONTROL=VALUE", as `--set` takes it, at its last '=' (labels hold none; values
/// may be empty); false when there is no '=' or no control before it.
bool split_assignment(const std::string &text, std::string &control, std::string &value);

/// Adds `--module FILE` to a subcommand, stored into `module`.
void add_module_option(CLI::App &command, std::string &module);
/// The module file the host loads: `given` when not empty, else $TAVENCAM_MODULE, else
/// the one beside the command (installed_module_path).
std::string module_path(const std::string &given);

/// Runs a command's body with the module loaded into `host`: loads the module file
/// (`module` as --module names it; module_path), runs `body`, unloads the module and
/// prints every host check the run left on standard error ("tavencam NAME: host check
/// CHECK: TEXT"). Returns the body's exit status; kExitFailure, with the loader's
/// message, when the module does not load. The body closes what it opened in the
/// module's panels before it returns.
int run_with_module(const char *name, host::Host &host, const std::string &module,
                    const std::function<int()> &body);

/// The module beside the running command: in an installed prefix's layout
/// (PREFIX/bin/tavencam, PREFIX/lib/tavencam/tavencam.so; on Windows both in bin), else in
/// the build tree's; the built module's path when the command's own folder is unknown.
std::string installed_module_path();
/// The preview page template beside the running command (PREFIX/share/tavencam/
/// preview.html, the same in the build tree).
std::string installed_template_path();

/// `tavencam --version`: prints the version, the build's commit, the module file (`module`
/// as --module names it) and its servers; 1 when the module does not load.
int run_version(const std::string &module);

// Subcommands: each adds itself to `app` and returns its runner.
RunCommand define_demo(CLI::App &app);
RunCommand define_panel(CLI::App &app);
RunCommand define_trail(CLI::App &app);
RunCommand define_bake(CLI::App &app);
RunCommand define_preview(CLI::App &app);
RunCommand define_controls(CLI::App &app);
RunCommand define_info(CLI::App &app);

} // namespace tavencam::cli

#endif
