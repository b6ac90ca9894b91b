// `tavencam panel` and `tavencam trail` in the Windows build, which has no picture
// libraries and so none of the host's panel text and pictures or its viewport picture:
// the subcommands say so and fail, whatever they are given.
#include "cli/commands.h"

#include <CLI/CLI.hpp>

namespace tavencam::cli {

namespace {

RunCommand not_in_this_build(CLI::App &app, const char *name, const char *summary) {
    CLI::App *command = app.add_subcommand(name, summary);
    command->allow_extras();
    return [name] {
        return command_failed(name, "not available in this build (it draws with cairo, "
                                    "which the Windows build does not have)");
    };
}

} // namespace

RunCommand define_panel(CLI::App &app) {
    return not_in_this_build(app, "panel", "(not available in the Windows build)");
}

RunCommand define_trail(CLI::App &app) {
    return not_in_this_build(app, "trail", "(not available in the Windows build)");
}

} // namespace tavencam::cli
