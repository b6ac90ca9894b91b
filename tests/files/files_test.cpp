// Writing a file completely or not at all.
#include "support/scratch_folder.h"
#include "files/files.h"
#include "files/staged_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tavencam::files::read_whole_file;
using tavencam::files::StagedFiles;
using tavencam::files::write_file_atomically;

std::string read(const fs::path &path) {
    return tavencam::test::read_file(path);
}

std::size_t entries_in(const fs::path &dir) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

struct Files : ::testing::Test {
    tavencam::test::ScratchFolder scratch{"tavencam-files"};
    const fs::path dir = scratch.path();
};

TEST_F(Files, ReplacesAFileWholeAndLeavesNoTemporaryFile) {
    const fs::path path = dir / "motion.csv";
    std::string error;
    ASSERT_TRUE(write_file_atomically(path.string(), "old\n", error)) << error;
    ASSERT_TRUE(write_file_atomically(path.string(), "new\n", error)) << error;
    EXPECT_EQ(read(path), "new\n");
    EXPECT_EQ(entries_in(dir), 1u);
}

TEST_F(Files, AWholeFileReadsAsItsBytesAndAFailureNamesTheFileAndItsKind) {
    const fs::path path = dir / "shot.chan";
    const std::string bytes("1\t0\r\n\0\xff", 7);
    std::ofstream(path, std::ios::binary) << bytes;
    std::string content, error;
    ASSERT_TRUE(read_whole_file(path, content, error)) << error;
    EXPECT_EQ(content, bytes);

    content = "kept";
    EXPECT_FALSE(read_whole_file(dir / "missing.chan", content, error));
    EXPECT_EQ(error, (dir / "missing.chan").string() + ": cannot open (No such file or directory)");
    EXPECT_EQ(content, "kept");
#ifdef __linux__
    // A file that opens but fails to read (here with EIO, as a failing disk does) is a
    // read error, not an empty or truncated text for the caller to misread.
    EXPECT_FALSE(read_whole_file("/proc/self/mem", content, error));
    EXPECT_EQ(error, "/proc/self/mem: cannot read (Input/output error)");
    EXPECT_EQ(content, "kept");
#endif
}

TEST_F(Files, AFailedWriteNamesTheFileAndKeepsWhatWasThere) {
    std::string error;
    const fs::path missing = dir / "no" / "such" / "dir" / "motion.csv";
    EXPECT_FALSE(write_file_atomically(missing.string(), "x", error));
    EXPECT_EQ(error.rfind(missing.string() + ": ", 0), 0u) << error;

    // The target is a directory: the directory stays, nothing is left.
    const fs::path blocked = dir / "blocked";
    fs::create_directories(blocked / "inside");
    EXPECT_FALSE(write_file_atomically(blocked.string(), "x", error));
    EXPECT_EQ(error, blocked.string() + ": cannot replace the file (it is a directory)");
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
    EXPECT_EQ(entries_in(dir), 1u);
}

TEST_F(Files, StagedFilesAppearOnlyAtTheCommitAndAllTogether) {
    std::string error;
    ASSERT_TRUE(write_file_atomically((dir / "b.txt").string(), "old b", error));
    {
        StagedFiles files;
        std::FILE *a = files.open((dir / "a.txt").string(), error);
        ASSERT_NE(a, nullptr) << error;
        ASSERT_TRUE(files.stage((dir / "b.txt").string(), "new b", error)) << error;
        std::fputs("new a", a);
        // Written but not committed: the final names are as they were.
        EXPECT_FALSE(fs::exists(dir / "a.txt"));
        EXPECT_EQ(read(dir / "b.txt"), "old b");
        ASSERT_TRUE(files.commit(error)) << error;
        EXPECT_EQ(files.final_paths(),
                  (std::vector<std::string>{(dir / "a.txt").string(), (dir / "b.txt").string()}));
    }
    EXPECT_EQ(read(dir / "a.txt"), "new a");
    EXPECT_EQ(read(dir / "b.txt"), "new b");
    EXPECT_EQ(entries_in(dir), 2u);
}

TEST_F(Files, AStagedFileReadsBackWhatWasWrittenBeforeTheCommit) {
    // An output made from another output of the same set (the preview page from the shot)
    // reads it back while it is still pending: unflushed bytes included, the file opened
    // last under a name, and nothing for a name the set does not hold.
    std::string error, content;
    StagedFiles files;
    ASSERT_TRUE(files.stage((dir / "a.txt").string(), "first a", error)) << error;
    std::FILE *a = files.open((dir / "a.txt").string(), error);
    ASSERT_NE(a, nullptr) << error;
    std::fputs("second a", a);
    ASSERT_TRUE(files.read_back((dir / "a.txt").string(), content, error)) << error;
    EXPECT_EQ(content, "second a");
    std::fputs(", more", a);
    ASSERT_TRUE(files.read_back((dir / "a.txt").string(), content, error)) << error;
    EXPECT_EQ(content, "second a, more");
    EXPECT_FALSE(files.read_back((dir / "b.txt").string(), content, error));
    EXPECT_EQ(error, (dir / "b.txt").string() + ": is not among the files being written");
    EXPECT_FALSE(fs::exists(dir / "a.txt"));
    ASSERT_TRUE(files.commit(error)) << error;
    EXPECT_EQ(read(dir / "a.txt"), "second a, more");
    // Committed files are no longer pending.
    EXPECT_FALSE(files.read_back((dir / "a.txt").string(), content, error));
}

TEST_F(Files, AStagedSetThatFailsLeavesTheFolderAsItWas) {
    std::string error;
    ASSERT_TRUE(write_file_atomically((dir / "a.txt").string(), "old a", error));
    fs::create_directories(dir / "taken");
    {
        // The second file cannot be created: the caller gives the whole set up.
        StagedFiles files;
        ASSERT_TRUE(files.stage((dir / "a.txt").string(), "new a", error)) << error;
        const std::string missing = (dir / "no" / "b.txt").string();
        EXPECT_EQ(files.open(missing, error), nullptr);
        EXPECT_EQ(error.rfind(missing + ": cannot be written", 0), 0u) << error;
    }
    EXPECT_EQ(read(dir / "a.txt"), "old a");
    {
        // The second final name is a folder: the commit fails before the first moves.
        StagedFiles files;
        ASSERT_TRUE(files.stage((dir / "a.txt").string(), "new a", error)) << error;
        ASSERT_TRUE(files.stage((dir / "taken").string(), "new b", error)) << error;
        EXPECT_FALSE(files.commit(error));
        EXPECT_NE(error.find("taken: cannot replace the file"), std::string::npos) << error;
    }
    EXPECT_EQ(read(dir / "a.txt"), "old a");
    EXPECT_TRUE(fs::is_directory(dir / "taken"));
    EXPECT_EQ(entries_in(dir), 2u);
}

TEST_F(Files, TemporaryNamesAreUniqueAndNeverFollowAPlantedLink) {
    // Every temporary name is new, even for the same final name in one process.
    StagedFiles files;
    std::string error;
    for (int i = 0; i < 50; ++i) ASSERT_NE(files.open((dir / "same.txt").string(), error), nullptr);
    EXPECT_EQ(entries_in(dir), 50u);
    files.discard();
    EXPECT_EQ(entries_in(dir), 0u);

#ifndef _WIN32
    // A final name as long as a name may be still has room for its temporary name.
    const fs::path longest = dir / std::string(255, 'n');
    ASSERT_TRUE(write_file_atomically(longest.string(), "long", error)) << error;
    EXPECT_EQ(read(longest), "long");
    fs::remove(longest);

    // A link planted under the final name is replaced, its target untouched.
    const fs::path target = dir / "outside.txt";
    std::ofstream(target) << "keep";
    fs::create_symlink(target, dir / "motion.csv");
    ASSERT_TRUE(write_file_atomically((dir / "motion.csv").string(), "x", error)) << error;
    EXPECT_EQ(read(target), "keep");
    EXPECT_FALSE(fs::is_symlink(dir / "motion.csv"));
    EXPECT_EQ(read(dir / "motion.csv"), "x");
#endif
}

} // namespace
