// `tavencam panel` and `tavencam trail` in the Windows build, which has no picture
// libraries and so none of the host's panel text and pictures or its viewport picture:
// the subcommands say so and fail.
#include "cli/commands.h"

namespace tavencam::cli {

namespace {

int not_in_this_build(const char *name) {
    return command_failed(name, "not available in this build (it draws with cairo, "
                                "which the Windows build does not have)");
}

} // namespace

const char *const kPanelUsage = "  (not available in the Windows build)\n";
const char *const kTrailUsage = "  (not available in the Windows build)\n";

int run_panel(const std::vector<std::string> &) {
    return not_in_this_build("panel");
}

int run_trail(const std::vector<std::string> &) {
    return not_in_this_build("trail");
}

} // namespace tavencam::cli
