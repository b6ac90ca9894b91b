// The input gate: what passes and what each refusal says.
#include "files/input_gate.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using tavencam::files::InputRules;
using tavencam::files::json_too_deep_at;
using tavencam::files::read_input_file;
using tavencam::files::read_input_pieces;

class InputGate : public ::testing::Test {
protected:
    void SetUp() override {
        root =
            fs::temp_directory_path() /
            ("tavencam-gate-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
             "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "folder" / "sub");
        write(root / "outside.bin", "outside");
        write(root / "folder" / "inside.bin", "inside");
        write(root / "folder" / "sub" / "deeper.bin", "deeper");
    }
    void TearDown() override { fs::remove_all(root); }
    static void write(const fs::path &path, const std::string &text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    /// The gate's error for `name` relative to the folder, or "read: CONTENT".
    std::string read(const std::string &name, const InputRules &rules = {}) {
        std::string content = "unchanged", error;
        if (read_input_file(name, (root / "folder").string(), rules, content, error, "F"))
            return "read: " + content;
        EXPECT_EQ(content, "unchanged") << "a refusal leaves the content as it was";
        return error;
    }
    fs::path root;
};

// A file named by another one is read only inside that file's folder; the message never
// tells whether something exists outside it.
TEST_F(InputGate, NamesResolveOnlyInsideTheirFolder) {
    struct Case {
        std::string name, outcome;
    };
    const Case cases[] = {
        {"inside.bin", "read: inside"},
        {"./sub/deeper.bin", "read: deeper"},
        {"sub/../inside.bin", "read: inside"},
        {"../outside.bin", "F: lies outside the folder of the file that names it"},
        {"sub/../../outside.bin", "F: lies outside the folder of the file that names it"},
        {(root / "outside.bin").string(), "F: lies outside the folder of the file that names it"},
        {"/", "F: lies outside the folder of the file that names it"},
        {"..", "F: lies outside the folder of the file that names it"},
        {"missing.bin", "F: cannot open (No such file or directory)"},
        {"../missing.bin", "F: lies outside the folder of the file that names it"},
        {std::string("inside.bin\0x", 12), "F: a file name cannot hold a zero character"},
        {"", "F: names no file"},
    };
    for (const Case &c : cases) EXPECT_EQ(read(c.name), c.outcome) << c.name;
}

#ifndef _WIN32
// Only regular files are read: a folder, a FIFO (which would block) and a device (which
// would never end) are refused before any read; a link is judged by what it reaches.
TEST_F(InputGate, OnlyRegularFilesAreRead) {
    ASSERT_EQ(::mkfifo((root / "folder" / "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", root / "folder" / "zero");
    fs::create_symlink(root / "outside.bin", root / "folder" / "out_link");
    fs::create_symlink("sub/deeper.bin", root / "folder" / "in_link");
    EXPECT_EQ(read("."), "F: is not a regular file (it is a folder)");
    EXPECT_EQ(read("sub"), "F: is not a regular file (it is a folder)");
    EXPECT_EQ(read("fifo"), "F: is not a regular file (it is a FIFO)");
    EXPECT_EQ(read("zero"), "F: lies outside the folder of the file that names it");
    EXPECT_EQ(read("out_link"), "F: lies outside the folder of the file that names it");
    EXPECT_EQ(read("in_link"), "read: deeper");
    // Standing on its own (a name from the command line) a device is still refused.
    std::string content, error;
    EXPECT_FALSE(read_input_file("/dev/zero", "", {}, content, error));
    EXPECT_EQ(error, "/dev/zero: is not a regular file (it is a device)");
}
#endif

TEST_F(InputGate, TheSizeCapAndTheNestingLimitHold) {
    write(root / "folder" / "ten.json", "[[[0]]]   ");
    InputRules cap;
    cap.max_bytes = 9;
    EXPECT_EQ(read("ten.json", cap), "F: is larger than 9 bytes");
    cap.max_bytes = 10;
    EXPECT_EQ(read("ten.json", cap), "read: [[[0]]]   ");
    InputRules json;
    json.max_json_depth = 2;
    EXPECT_EQ(read("ten.json", json), "F: JSON nested deeper than 2 levels at byte 2");
    json.max_json_depth = 3;
    EXPECT_EQ(read("ten.json", json), "read: [[[0]]]   ");

    // Brackets inside strings, escaped quotes included, do not nest.
    EXPECT_EQ(json_too_deep_at(R"({"a": "[[[[{{", "b": "\"[[[["})", 1), std::string::npos);
    EXPECT_EQ(json_too_deep_at(R"({"a": "\\", "b": [[1]]})", 2), 18u);
    EXPECT_EQ(json_too_deep_at(std::string(20000, '[') + std::string(20000, ']'), 128), 128u);
}

// The same gate into a byte vector and a piece at a time: a file of several pieces reads
// as the same bytes, and each refusal is the text reader's; a reader that stops the pieces
// gets false and no message.
TEST_F(InputGate, BytesAndPiecesReadWhatTheTextReads) {
    std::string big;
    for (int i = 0; big.size() < 300000; ++i)
        big += std::to_string(i * 7919) + (i % 9 ? " " : "\n");
    write(root / "folder" / "big.txt", big);
    const auto pieces = [&](const std::string &name, const InputRules &rules,
                            std::size_t stop_after, std::string &error) {
        std::string joined;
        std::size_t count = 0, size = 0;
        const bool ok = read_input_pieces(
            name, (root / "folder").string(), rules,
            [&](std::string_view piece) {
                joined.append(piece);
                return ++count < stop_after;
            },
            error, &size, "F");
        if (ok) {
            EXPECT_EQ(size, joined.size());
        }
        return ok ? "read: " + joined : error;
    };
    InputRules exact, short_by_one;
    exact.max_bytes = big.size();
    short_by_one.max_bytes = big.size() - 1;
    for (const auto &[name, rules] : {std::pair{std::string("big.txt"), exact},
                                      {std::string("big.txt"), short_by_one},
                                      {std::string("sub"), exact},
                                      {std::string("../outside.bin"), exact},
                                      {std::string("none.bin"), exact}}) {
        SCOPED_TRACE(name + " capped at " + std::to_string(rules.max_bytes));
        const std::string text = read(name, rules);
        std::string error;
        EXPECT_EQ(pieces(name, rules, SIZE_MAX, error), text);
        std::vector<unsigned char> bytes = {'u'};
        error.clear();
        if (read_input_file(name, (root / "folder").string(), rules, bytes, error, "F")) {
            EXPECT_EQ("read: " + std::string(bytes.begin(), bytes.end()), text);
        } else {
            EXPECT_EQ(error, text);
            EXPECT_EQ(bytes, std::vector<unsigned char>{'u'});
        }
    }
    std::string error = "untouched";
    EXPECT_EQ(pieces("big.txt", exact, 1, error), "untouched");
}

} // namespace
