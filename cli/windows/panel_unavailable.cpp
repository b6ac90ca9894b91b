// `tavencam panel` in the Windows build, which has no picture libraries and so none of
// the host's panel text and pictures: the subcommand says so and fails.
#include "cli/commands.h"

#include <iostream>

namespace tavencam::cli {

const char *const kPanelUsage = "  (not available in the Windows build)\n";

int run_panel(const std::vector<std::string> &) {
    std::cerr << "tavencam panel: not available in this build (it draws with libpng and "
                 "FreeType, which the Windows build does not have)\n";
    return kExitFailure;
}

} // namespace tavencam::cli
