// User preset tests: a preset folder of this test process under a content directory the
// stand-in host's directory service answers, emptied before each test.
#ifndef TAVENCAM_TESTS_PRESETS_PRESET_FIXTURE_H
#define TAVENCAM_TESTS_PRESETS_PRESET_FIXTURE_H

#include "module_fixture.h"
#include "presets/preset_folder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace tavencam::testing {

namespace fs = std::filesystem;

/// The content directory of this test process (the folder is resolved once per process).
inline const std::string &content_dir() {
    // Kept for the whole process: the clean-up at exit still needs it.
    static const std::string *dir = [] {
        auto *path = new std::string(
            (fs::temp_directory_path() / ("tavencam-presets-" + std::to_string(getpid())))
                .string());
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(content_dir(), ec);
        });
        return path;
    }();
    return *dir;
}

inline const char *answer_content(const char *kind) {
    return std::strcmp(kind, "Content") == 0 ? content_dir().c_str() : nullptr;
}

inline std::string read_file(const fs::path &p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class UserPresets : public ModuleFixture {
protected:
    UserPresets() {
        fs::create_directories(content_dir());
        host_globals.dir_info = answer_content;
        folder = preset_folder();
        fs::create_directories(folder);
        for (const auto &e : fs::directory_iterator(folder)) fs::remove_all(e.path());
        rescan_user_presets();
    }

    void write_preset(const std::string &name, const std::string &content) {
        std::ofstream(fs::path(folder) / (name + ".txt")) << content;
    }
    int index_of(const std::string &name) {
        for (int i = 0; i < user_preset_count(); ++i)
            if (name == user_preset_name(i)) return i;
        return -1;
    }
    const std::vector<host::MessageRecord> &shown() { return host.messages().shown(); }

    std::string folder;
};

} // namespace tavencam::testing

#endif
