// The host's canvas: rectangles, frames and straight lines cover exactly their pixels
// (both ends of a line included), opacity mixes, text lands where its measurements say
// whatever bytes it holds, and the PNG file holds the canvas or is not written at all.
#include "support/scratch_folder.h"
#include "pictures/picture.h"

#ifndef TAVENCAM_NO_PICTURES

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using tavencam::pictures::Canvas;
using tavencam::pictures::Font;
using tavencam::pictures::kPictureFontFile;
using tavencam::pictures::Rgb;

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kRed{255, 0, 0};

bool same(Rgb a, Rgb b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// The pixels of `canvas` in colour `c`, as a picture of '#' and '.'.
std::string mask(const Canvas &canvas, Rgb c) {
    std::string out;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) out += same(canvas.pixel(x, y), c) ? '#' : '.';
        out += '\n';
    }
    return out;
}

TEST(PictureCanvas, ShapesCoverExactlyTheirPixels) {
    struct Case {
        const char *what;
        void (*draw)(Canvas &);
        const char *shows;
    };
    const Case cases[] = {
        {"a filled rectangle, cut at the edge", [](Canvas &c) { c.fill(3, 1, 4, 2, kRed); },
         ".....\n...##\n...##\n.....\n"},
        {"a frame", [](Canvas &c) { c.frame(0, 0, 4, 4, kRed); }, "####.\n#..#.\n#..#.\n####.\n"},
        {"a line across, both ends in", [](Canvas &c) { c.line(1, 2, 3, 2, kRed, 1.0); },
         ".....\n.....\n.###.\n.....\n"},
        {"a line down, drawn backwards", [](Canvas &c) { c.line(4, 3, 4, 0, kRed, 1.0); },
         "....#\n....#\n....#\n....#\n"},
        {"a line of one pixel", [](Canvas &c) { c.line(2, 1, 2, 1, kRed, 1.0); },
         ".....\n..#..\n.....\n.....\n"},
        {"drawing off the canvas",
         [](Canvas &c) {
             c.fill(-3, -3, 2, 2, kRed);
             c.blend(9, 1, kRed, 1.0);
             c.fill(1, 1, 0, 2, kRed);
         },
         ".....\n.....\n.....\n.....\n"},
    };
    for (const Case &k : cases) {
        Canvas canvas(5, 4, kBlack);
        k.draw(canvas);
        EXPECT_EQ(mask(canvas, kRed), k.shows) << k.what;
    }
}

TEST(PictureCanvas, OpacityMixesIntoWhatIsThere) {
    Canvas canvas(3, 1, kBlack);
    canvas.blend(0, 0, kWhite, 0.5);
    canvas.blend(1, 0, kWhite, 0.0);
    canvas.blend(2, 0, Rgb{200, 100, 0}, 7.0); // more than opaque is opaque
    EXPECT_NEAR(canvas.pixel(0, 0).g, 128, 1);
    EXPECT_TRUE(same(canvas.pixel(1, 0), kBlack));
    EXPECT_TRUE(same(canvas.pixel(2, 0), (Rgb{200, 100, 0})));
}

TEST(PictureCanvas, TextInkStaysInItsMeasuredBox) {
    Font font;
    std::string error;
    ASSERT_TRUE(font.load(kPictureFontFile, error)) << error;
    font.size(13);
    // Plain text, UTF-8 and bytes that are not UTF-8 (read as Latin-1) all draw.
    for (const std::string text : {"Shake Amount", "Kamera \xc3\xa9t\xc3\xa9", "Cam\xe9ra"}) {
        Canvas canvas(200, 30, kBlack);
        const int w = canvas.text(font, 10, 5, text, kWhite);
        EXPECT_EQ(w, font.width(text)) << text;
        EXPECT_GT(w, 6 * static_cast<int>(text.size() / 2)) << text;
        int ink = 0, left = 200, right = 0, top = 30, bottom = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 200; ++x)
                if (canvas.pixel(x, y).r > 100) {
                    ++ink;
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        EXPECT_GT(ink, 20) << text;
        EXPECT_GE(left, 10) << text;
        EXPECT_LE(right, 10 + w) << text;
        // Capitals reach from about the top of the line to the baseline.
        EXPECT_LE(top, 5 + font.ascender() - 7) << text;
        EXPECT_LE(bottom, 5 + font.ascender() + 4) << text;
        // A canvas whose text cairo refused would not write.
        const std::string path =
            ::testing::TempDir() + "tavencam-text-" + std::to_string(getpid()) + ".png";
        EXPECT_TRUE(canvas.write_png(path, error)) << error;
        fs::remove(path);
    }
    Font missing;
    EXPECT_FALSE(missing.load("/nonexistent/font.ttf", error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos) << error;
}

class PictureFile : public ::testing::Test {
protected:
    tavencam::test::ScratchFolder scratch{"tavencam-canvas"};
    const fs::path dir = scratch.path();
};

TEST_F(PictureFile, PngHoldsThePixelsAndNothingElseIsLeft) {
    // 3 x 2 pixels: a width whose rows are not a multiple of 4 bytes.
    Canvas canvas(3, 2, Rgb{10, 20, 30});
    canvas.fill(0, 0, 1, 1, kRed);
    canvas.fill(2, 1, 1, 1, Rgb{40, 50, 60});
    const std::string path = (dir / "small.png").string();
    std::string error;
    ASSERT_TRUE(canvas.write_png(path, error)) << error;

    cairo_surface_t *back = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(back), 3);
    ASSERT_EQ(cairo_image_surface_get_height(back), 2);
    const unsigned char *data = cairo_image_surface_get_data(back);
    const int stride = cairo_image_surface_get_stride(back);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            const auto *p = reinterpret_cast<const std::uint32_t *>(data + y * stride) + x;
            const Rgb want = canvas.pixel(x, y);
            EXPECT_EQ(*p & 0xffffffu, (unsigned(want.r) << 16) | (want.g << 8) | want.b)
                << x << ", " << y;
        }
    cairo_surface_destroy(back);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

    // A file that cannot be written is reported by name and leaves nothing behind.
    const std::string missing = (dir / "missing" / "x.png").string();
    EXPECT_FALSE(canvas.write_png(missing, error));
    EXPECT_EQ(error.rfind(missing, 0), 0u) << error;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

} // namespace

#endif
