// Writing a file completely or not at all.
#include "host/files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Writes files through write_file_atomically in a scratch directory and checks both the target's
// content and what else is left there. The helper returns a file's raw bytes, or an empty string
// if it cannot be opened. Each test gets its own directory, made before it and removed after it.
std::string read(const fs::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Files : ::testing::Test {
    // The process id and the test name keep tests running side by side out of each other's
    // directory.
    fs::path dir = fs::temp_directory_path() /
                   ("tavencam_files_" + std::to_string(getpid()) + "_" +
                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

TEST_F(Files, ReplacesAFileWholeAndLeavesNoTemporaryFile) {
    const fs::path path = dir / "motion.csv";
    std::string error;
    ASSERT_TRUE(tavencam::host::write_file_atomically(path.string(), "old\n", error)) << error;
    ASSERT_TRUE(tavencam::host::write_file_atomically(path.string(), "new\n", error)) << error;
    EXPECT_EQ(read(path), "new\n");
    // One entry means the target alone.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(Files, AFailedWriteNamesTheFileAndKeepsWhatWasThere) {
    std::string error;
    const fs::path missing = dir / "no" / "such" / "dir" / "motion.csv";
    EXPECT_FALSE(tavencam::host::write_file_atomically(missing.string(), "x", error));
    // rfind with position 0 matches only at the start, so the message must begin with the path.
    EXPECT_EQ(error.rfind(missing.string() + ": ", 0), 0u) << error;

    // The target is a directory: the rename fails, the directory stays, nothing is left.
    const fs::path blocked = dir / "blocked";
    // The inner directory makes the target non-empty, so a rename cannot replace it.
    fs::create_directories(blocked / "inside");
    EXPECT_FALSE(tavencam::host::write_file_atomically(blocked.string(), "x", error));
    EXPECT_NE(error.find(blocked.string()), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_FALSE(fs::exists(blocked.string() + ".partial"));
}

} // namespace
