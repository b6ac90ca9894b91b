// The platform glue's file calls on a scratch folder: a new file is created only where
// nothing is, a planted link is never written through, and the listing reports each
// entry once with its kind.
#include "plugin/platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace tavencam {
namespace {

namespace fs = std::filesystem;

// A path that cannot be opened reads as an empty string, just like an empty file, so the tests
// compare with non-empty content. Binary mode keeps the bytes as written.
std::string read_file(const fs::path &p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Each test gets its own scratch tree: `folder` is the directory under test, and `outside.txt`
// sits beside it, so a listing of `folder` does not meet it and any change to it shows a write
// through a link.
class Platform : public ::testing::Test {
protected:
    Platform() {
        // The running test's name and the process id make the folder name, so tests running in
        // parallel processes do not share one.
        const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
        dir = fs::temp_directory_path() /
              ("tavencam-platform-" + std::to_string(getpid()) + "-" + info->name());
        // Clears what an earlier run under the same process id may have left; a missing folder is
        // no error here.
        fs::remove_all(dir);
        fs::create_directories(dir / "folder");
        outside = dir / "outside.txt";
        std::ofstream(outside, std::ios::binary) << "keep me\n";
    }
    ~Platform() override {
        // The error_code overload reports instead of throwing, since an exception leaving a
        // destructor would end the test program.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    /// Plants a link at `at`; false (the test then skips) where links cannot be made.
    bool plant_link(const fs::path &at, const fs::path &to) {
        std::error_code ec;
        fs::create_symlink(to, at, ec);
        return !ec;
    }
    std::string path(const char *file) { return (dir / "folder" / file).string(); }

    fs::path dir;
    fs::path outside;
};

TEST_F(Platform, NewFileIsCreatedAndWrittenWhereNothingIs) {
    std::FILE *f = platform::create_new_file(path("new.txt").c_str());
    ASSERT_NE(f, nullptr);
    std::fputs("line\n", f);
    ASSERT_EQ(std::fclose(f), 0);
    // Only the start is compared, so the check holds whatever line ending the stream wrote.
    EXPECT_EQ(read_file(path("new.txt")).find("line"), 0u);
    // A second creation under the same name is refused and leaves the first content.
    EXPECT_EQ(platform::create_new_file(path("new.txt").c_str()), nullptr);
    EXPECT_EQ(read_file(path("new.txt")).find("line"), 0u);
}

TEST_F(Platform, NewFileIsRefusedOnAnythingPlanted) {
    struct Case {
        const char *what;
        bool link;
        fs::path target; // the link's target; empty for a planted file or folder
        bool folder;
    };
    const Case cases[] = {
        {"a file", false, {}, false},
        {"a folder", false, {}, true},
        {"a link to a file outside", true, outside, false},
        {"a dangling link", true, dir / "nowhere.txt", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string at = path("planted.tmp");
        // Removes the entry of the previous round. For a link this deletes the link and not its
        // target, so outside.txt survives into the next case.
        fs::remove_all(at);
        if (c.link) {
            // The skip returns from the whole test, but the file and folder cases stand first in
            // the table and have run by then.
            if (!plant_link(at, c.target)) GTEST_SKIP() << "links cannot be made here";
        } else if (c.folder) {
            fs::create_directory(at);
        } else {
            std::ofstream(at, std::ios::binary) << "planted\n";
        }
        // For the dangling link this needs a look at the link itself: a check that follows it, as
        // fs::exists does, finds nothing there.
        EXPECT_FALSE(platform::path_is_free(at.c_str()));
        std::FILE *f = platform::create_new_file(at.c_str());
        if (f != nullptr) std::fclose(f);
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(read_file(outside), "keep me\n");
        // Opening the dangling link for writing in the ordinary way would create its target.
        EXPECT_FALSE(fs::exists(dir / "nowhere.txt"));
        if (!c.link && !c.folder) {
            EXPECT_EQ(read_file(at), "planted\n");
        }
    }
}

TEST_F(Platform, RenameReplacesALinkInsteadOfWritingThroughIt) {
    if (!plant_link(path("final.txt"), outside)) GTEST_SKIP() << "links cannot be made here";
    std::ofstream(path("staged.tmp"), std::ios::binary) << "new content\n";
    ASSERT_TRUE(platform::rename_file(path("staged.tmp").c_str(), path("final.txt").c_str()));
    EXPECT_FALSE(fs::is_symlink(path("final.txt")));
    EXPECT_EQ(read_file(path("final.txt")), "new content\n");
    EXPECT_EQ(read_file(outside), "keep me\n");
    EXPECT_TRUE(platform::path_is_free(path("staged.tmp").c_str()));
}

TEST_F(Platform, ListingReportsEveryEntryWithItsKindAndStopsWhenAsked) {
    std::ofstream(path("a.txt")) << "";
    std::ofstream(path("b.txt")) << "";
    fs::create_directory(path("sub"));
    struct Seen {
        std::set<std::string> files, folders;
        // Counts down per visit: at 100 the three entries here leave 97 and the listing runs on,
        // while at 1 the first visit reaches 0 and asks it to stop.
        int stop_after = 100;
    } seen;
    auto visit = [](const char *name, bool directory, void *user) {
        auto &s = *static_cast<Seen *>(user);
        (directory ? s.folders : s.files).insert(name);
        return --s.stop_after > 0;
    };
    const std::string folder = (dir / "folder").string();
    EXPECT_TRUE(platform::list_directory(folder.c_str(), visit, &seen));
    EXPECT_EQ(seen.files, (std::set<std::string>{"a.txt", "b.txt"}));
    // The exact match also shows that the entries "." and ".." are not reported.
    EXPECT_EQ(seen.folders, (std::set<std::string>{"sub"}));

    Seen once;
    once.stop_after = 1;
    // A listing stopped by its visitor still counts as a success; false is expected for a folder
    // that does not exist.
    EXPECT_TRUE(platform::list_directory(folder.c_str(), visit, &once));
    EXPECT_EQ(once.files.size() + once.folders.size(), 1u);

    Seen none;
    EXPECT_FALSE(platform::list_directory(path("missing").c_str(), visit, &none));
    EXPECT_TRUE(none.files.empty() && none.folders.empty());
}

} // namespace
} // namespace tavencam
