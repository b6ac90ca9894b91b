// Refusing an output that is one of the bake's inputs.
#include "cli/input_files.h"

#include <filesystem>
#include <system_error>

namespace tavencam::cli {

namespace fs = std::filesystem;

bool refuse_overwriting_inputs(const std::vector<std::string> &inputs,
                               const std::vector<std::string> &outputs, std::string &error) {
    for (const std::string &output : outputs) {
        std::error_code ec;
        if (!fs::exists(output, ec)) continue;
        for (const std::string &input : inputs) {
            // Compares device and inode (volume and file index on Windows).
            if (fs::equivalent(output, input, ec) && !ec) {
                // Shown as written but normalised, with '/' on every platform: "out/."
                // and a buffer joined to its glTF's folder name one file one way.
                const auto shown = [](const std::string &path) {
                    return fs::path(path).lexically_normal().generic_string();
                };
                error = shown(output) + " would overwrite " + shown(input) +
                        ", which the bake reads (the same file); nothing was written: choose "
                        "another --out or --name";
                return false;
            }
        }
    }
    return true;
}

} // namespace tavencam::cli
