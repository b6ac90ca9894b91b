// Where the command finds the module and the page template: beside itself, in the layout
// of an installed prefix or of the build tree, so that an installed or moved command runs
// without the folder it was built in.
#include "cli/commands.h"

#include <filesystem>
#include <initializer_list>
#include <system_error>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tavencam::cli {

namespace fs = std::filesystem;

namespace {

// The running executable's folder, empty when the system does not say.
fs::path executable_folder() {
    std::error_code ec;
#ifdef _WIN32
    std::wstring buffer(32768, L'\0');
    const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0 || n >= buffer.size()) return {};
    buffer.resize(n);
    const fs::path self(buffer);
#else
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
#endif
    return self.parent_path();
}

// The first of the paths (relative to the executable's folder) that names a file; the
// first of them when none does, so that a message names where it was looked for; empty
// when the executable's folder is unknown.
std::string beside_command(std::initializer_list<const char *> relative) {
    const fs::path folder = executable_folder();
    if (folder.empty() || relative.size() == 0) return {};
    std::error_code ec;
    for (const char *r : relative) {
        const fs::path p = (folder / fs::path(r)).lexically_normal();
        if (fs::is_regular_file(p, ec)) return p.string();
    }
    return (folder / fs::path(*relative.begin())).lexically_normal().string();
}

} // namespace

std::string installed_module_path() {
    const std::string found =
        beside_command({TAVENCAM_MODULE_BESIDE_INSTALLED, TAVENCAM_MODULE_BESIDE_BUILT});
    return found.empty() ? std::string(TAVENCAM_MODULE_FILE) : found;
}

std::string installed_template_path() {
    const std::string found =
        beside_command({TAVENCAM_TEMPLATE_BESIDE_INSTALLED, TAVENCAM_TEMPLATE_BESIDE_BUILT});
    return found.empty() ? std::string(TAVENCAM_PREVIEW_TEMPLATE) : found;
}

} // namespace tavencam::cli
