// User preset names: the rule Save and Rename share, and how a message shows a name.
#include "plugin/platform.h"
#include "presets/preset_folder.h"
#include "presets/preset_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace tavencam {
namespace {

TEST(PresetNames, OneRuleForEveryName) {
    // A short folder leaves the file name's 255 characters as the bound, a long one the
    // path's: the temporary file "<name>.txt.<8 hex>.tmp" must fit both.
    const std::size_t path_max = std::min(kPresetPathMax, platform::kPathMax);
    const std::size_t short_folder = 3;            // as short as "C:\\"
    const std::size_t long_folder = path_max - 23; // leaves 5 characters for a name
    EXPECT_EQ(preset_name_length_max(short_folder), 255 - 4 - 13);
    EXPECT_EQ(preset_name_length_max(long_folder), 5);
    struct Case {
        std::string name;
        std::size_t folder_length;
        PresetNameProblem expected;
    };
    const Case cases[] = {
        {"Walk", short_folder, PresetNameProblem::None},
        {"Caf\xc3\xa9 no\xc2\xa0space", short_folder, PresetNameProblem::None}, // UTF-8 beyond C1
        {"", short_folder, PresetNameProblem::Empty},
        {"a\\b", short_folder, PresetNameProblem::NotPlain},
        {"a/b", short_folder, PresetNameProblem::NotPlain},
        {"c:d", short_folder, PresetNameProblem::NotPlain},
        {"tab\there", short_folder, PresetNameProblem::Control},
        {"\x1b[2J", short_folder, PresetNameProblem::Control},
        {"del\x7f", short_folder, PresetNameProblem::Control},
#if !defined(_WIN32)
        {"c1\xc2\x9b", short_folder, PresetNameProblem::Control},
#endif
        {std::string(238, 'n'), short_folder, PresetNameProblem::None},
        {std::string(239, 'n'), short_folder, PresetNameProblem::TooLong},
        {"12345", long_folder, PresetNameProblem::None},
        {"123456", long_folder, PresetNameProblem::TooLong},
        {"a", path_max, PresetNameProblem::TooLong}, // no room left at all
    };
    for (const Case &c : cases)
        EXPECT_EQ(check_preset_name(c.name.c_str(), c.folder_length), c.expected)
            << c.name.substr(0, 20) << " in a folder of " << c.folder_length;
    EXPECT_EQ(check_preset_name(nullptr, short_folder), PresetNameProblem::Empty);
}

TEST(PresetNames, NamesInMessagesHaveTheirControlCharactersEscaped) {
    struct Case {
        const char *text;
        const char *shown;
    };
    const Case cases[] = {
        {"Walk Fast", "Walk Fast"},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"}, // other UTF-8 stays as it is
        {"a\\b", "a\\\\b"},             // so that an escape cannot be faked
        {"\x1b[31mred", "\\x1b[31mred"},
        {"line\nbreak\x7f", "line\\x0abreak\\x7f"},
#if !defined(_WIN32)
        {"c1\xc2\x9b", "c1\\u009b"},
#endif
    };
    for (const Case &c : cases) {
        char out[64];
        escape_for_message(c.text, out, sizeof out);
        EXPECT_STREQ(out, c.shown) << c.shown;
    }
    // Cut before an escape that does not fit, never inside one.
    char small[6];
    escape_for_message("ab\x01"
                       "cd",
                       small, sizeof small);
    EXPECT_STREQ(small, "ab");
}

} // namespace
} // namespace tavencam
