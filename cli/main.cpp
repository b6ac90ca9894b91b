// The `tavencam` command: dispatches to its subcommands.
#include "cli/commands.h"

#include <iostream>

namespace tavencam::cli {

namespace {

constexpr const char *kDemoUsage =
    "  --out DIR       directory for motion.csv (default out/demo)\n"
    "  --module FILE   module file to load (default: $TAVENCAM_MODULE, else the built one)\n";

} // namespace

const std::vector<Command> &commands() {
    static const std::vector<Command> table = {
        {"demo",
         "evaluate the built-in demo scene with the motion modifier on its camera and write "
         "the camera's final motion to DIR/motion.csv",
         kDemoUsage, run_demo},
        {"panel",
         "open the settings panel of the demo camera's motion modifier, drive it and print it "
         "or draw its tabs",
         kPanelUsage, run_panel},
        {"trail",
         "play the demo scene with the camera's motion trail switched on and draw the trail "
         "object's lines in top and side views to DIR/trail.png",
         kTrailUsage, run_trail},
        {"render",
         "load a scene file (as demo writes it), evaluate its frame range and write the final "
         "motion of each item with the motion modifier to DIR/motion.csv (motion_ITEM.csv when "
         "there are several)",
         kRenderUsage, run_render},
    };
    return table;
}

const Command &command_named(const char *name) {
    for (const Command &c : commands())
        if (std::string(c.name) == name) return c;
    return commands().front();
}

namespace {

void print_help(std::ostream &out) {
    out << "Usage: tavencam COMMAND [OPTIONS]\n\n"
           "Runs the Tavencam motion module in the stand-in host.\n\nCommands:\n";
    for (const Command &c : commands()) out << "  " << c.name << "    " << c.summary << "\n";
    out << "\nRun 'tavencam COMMAND --help' for the options of a command.\n";
}

} // namespace

} // namespace tavencam::cli

int main(int argc, char **argv) {
    using namespace tavencam::cli;
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) {
        print_help(std::cerr);
        return kExitUsage;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        print_help(std::cout);
        return kExitOk;
    }
    for (const Command &c : commands()) {
        if (args[0] == c.name) {
            args.erase(args.begin());
            return c.run(args);
        }
    }
    if (args[0].rfind("-", 0) == 0)
        std::cerr << "tavencam: unknown option '" << args[0] << "'\n";
    else
        std::cerr << "tavencam: unknown command '" << args[0] << "'\n";
    std::cerr << "Run 'tavencam --help' for the list of commands.\n";
    return kExitUsage;
}
