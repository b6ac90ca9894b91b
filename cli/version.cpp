// `tavencam --version`: the command's version and commit, and the module it loads with
// its servers, for scripts that record what made a file.
#include "build_commit.h"
#include "cli/commands.h"
#include "host/host.h"
#include "host/module_file.h"

#include <iostream>
#include <map>
#include <vector>

namespace tavencam::cli {

int run_version(const std::string &module) {
    std::cout << "tavencam " << TAVENCAM_VERSION << "\n";
    std::cout << "commit " << TAVENCAM_BUILD_COMMIT << "\n";
    const std::string path = module_path(module);
    host::Host host;
    std::string error;
    if (!host.load_module(path, error)) {
        std::cout << "module " << printable(path) << ": not loaded\n";
        return command_failed("--version", error);
    }
    // Each server name once, with its classes in table order.
    std::vector<std::string> names;
    std::map<std::string, std::string> classes;
    for (const ServerRecord *s : host.module()->servers()) {
        const std::string name = s->name != nullptr ? s->name : "";
        if (classes.count(name) == 0) names.push_back(name);
        std::string &list = classes[name];
        list += (list.empty() ? "" : ", ") + std::string(s->className);
    }
    std::cout << "module " << printable(path) << "\n";
    for (const std::string &name : names)
        std::cout << "server " << printable(name) << " (" << printable(classes[name]) << ")\n";
    host.unload_module();
    return kExitOk;
}

} // namespace tavencam::cli
