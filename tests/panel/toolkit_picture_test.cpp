// The host's panel toolkit drawing each tab of a small panel as a PNG picture, written
// whole or not at all.
#include "host/panel_render.h"
#include "toolkit_fixture.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace panel_test {
namespace {

TEST_F(Toolkit, ShowsEachTabAsAPicture) {
    host::XPanel &p = toy_panel();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tavencam-toolkit-pictures-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string error;
    for (std::size_t tab = 0; tab < 2; ++tab) {
        const auto path = dir / host::tab_picture_name(p, tab, "toy");
        ASSERT_TRUE(host::write_panel_png(toolkit_, p, tab, path.string(), error)) << error;
        std::ifstream in(path, std::ios::binary);
        char signature[8] = {};
        in.read(signature, 8);
        EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "toy-2-second.png"));
    // A file that cannot be written is reported by name and leaves nothing behind.
    const auto bad = dir / "missing" / "toy.png";
    EXPECT_FALSE(host::write_panel_png(toolkit_, p, 0, bad.string(), error));
    EXPECT_EQ(error.rfind(bad.string(), 0), 0u) << error;
    EXPECT_FALSE(host::write_panel_png(toolkit_, p, 5, (dir / "x.png").string(), error));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace panel_test
