/// A fresh folder for one test's files under the system's temporary folder, and reading a
/// file back whole. The folder is named for the process and the running test, so tests that
/// ctest runs side by side never share one; it is removed with everything in it when the
/// owner goes. Header-only: any test folder may use it, whatever else it links.
#ifndef TAVENCAM_TESTS_SUPPORT_SCRATCH_FOLDER_H
#define TAVENCAM_TESTS_SUPPORT_SCRATCH_FOLDER_H

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

namespace tavencam::test {

class ScratchFolder {
public:
    /// `prefix` names what the tests are about ("tavencam-bake"); the folder is
    /// `prefix-PID-TEST`, emptied if a crashed run left it.
    explicit ScratchFolder(const std::string &prefix) : path_(make_path(prefix)) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder &) = delete;
    ScratchFolder &operator=(const ScratchFolder &) = delete;

    const std::filesystem::path &path() const { return path_; }

private:
    static std::filesystem::path make_path(const std::string &prefix) {
#ifdef _WIN32
        const int pid = _getpid();
#else
        const int pid = static_cast<int>(getpid());
#endif
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info != nullptr ? info->name() : "outside-a-test";
        // A parameterised test's name holds a '/', which would make a subfolder.
        for (char &c : name)
            if (c == '/' || c == '\\') c = '_';
        return std::filesystem::temp_directory_path() /
               (prefix + "-" + std::to_string(pid) + "-" + name);
    }

    std::filesystem::path path_;
};

/// The bytes of the file at `path`, or "" when it cannot be read.
inline std::string read_file(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace tavencam::test

#endif
