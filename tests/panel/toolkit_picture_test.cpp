// The host's panel toolkit drawing each tab of a small panel as a PNG picture, written
// whole or not at all: the title bar across the top and the first tab's switch, which
// is on, with its check mark.
#include "pictures/panel_render.h"
#include "toolkit_fixture.h"

#include <cairo.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace panel_test {
namespace {

// Pixels of the PNG at `path` in the colour 0xRRGGBB, and whether the rows [0, rows) of
// column `x` are all that colour; -1 when the file does not decode.
struct Seen {
    int pixels = -1;
    bool column = false;
    int width = 0;
};
Seen colour_in_png(const std::filesystem::path &path, std::uint32_t rgb, int x, int rows) {
    cairo_surface_t *s = cairo_image_surface_create_from_png(path.string().c_str());
    Seen seen;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        const int stride = cairo_image_surface_get_stride(s);
        const unsigned char *data = cairo_image_surface_get_data(s);
        const auto at = [&](int i, int j) {
            return reinterpret_cast<const std::uint32_t *>(data + j * stride)[i] & 0xffffffu;
        };
        seen.pixels = 0;
        seen.width = w;
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) seen.pixels += at(i, j) == rgb;
        seen.column = rows <= h && x < w;
        for (int j = 0; j < rows && seen.column; ++j) seen.column = at(x, j) == rgb;
    }
    cairo_surface_destroy(s);
    return seen;
}

TEST_F(Toolkit, ShowsEachTabAsAPicture) {
    host::XPanel &p = toy_panel();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("tavencam-toolkit-pictures-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string error;
    for (std::size_t tab = 0; tab < 2; ++tab) {
        const auto path = dir / tavencam::pictures::tab_picture_name(p, tab, "toy");
        ASSERT_TRUE(tavencam::pictures::write_panel_png(toolkit_, p, tab, path.string(), error))
            << error;
        std::ifstream in(path, std::ios::binary);
        char signature[8] = {};
        in.read(signature, 8);
        EXPECT_EQ(std::string(signature + 1, 3), "PNG");
        // The title bar (52, 58, 72) down to row 32 at the right edge, the check mark
        // (30, 110, 200) of the switch that is on in the first tab only, 8 x 8 pixels.
        const Seen title = colour_in_png(path, 0x343a48, 630, 32);
        EXPECT_EQ(title.width, 640);
        EXPECT_TRUE(title.column) << path;
        EXPECT_EQ(colour_in_png(path, 0x1e6ec8, 0, 0).pixels, tab == 0 ? 64 : 0) << path;
    }
    EXPECT_TRUE(std::filesystem::exists(dir / "toy-2-second.png"));
    // A file that cannot be written is reported by name and leaves nothing behind.
    const auto bad = dir / "missing" / "toy.png";
    EXPECT_FALSE(tavencam::pictures::write_panel_png(toolkit_, p, 0, bad.string(), error));
    EXPECT_EQ(error.rfind(bad.string(), 0), 0u) << error;
    EXPECT_FALSE(
        tavencam::pictures::write_panel_png(toolkit_, p, 5, (dir / "x.png").string(), error));
    EXPECT_FALSE(std::filesystem::exists(dir / "x.png"));
    std::filesystem::remove_all(dir);
}

} // namespace
} // namespace panel_test
