// The host's PNG writer: the pixels come back as written, and a file that cannot be
// written is reported by name and leaves nothing behind.
#include "host/png_file.h"

#ifndef TAVENCAM_NO_PICTURES

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <fstream>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tavencam::host::write_png_file;

class PngFile : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // One folder per process and test: ctest runs the tests side by side.
    fs::path dir = fs::temp_directory_path() /
                   ("tavencam-png-file-" + std::to_string(getpid()) + "-" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

TEST_F(PngFile, PixelsComeBackAsWritten) {
    // 3 x 2 pixels: a width whose rows are not a multiple of 4 bytes.
    const std::vector<unsigned char> rgb = {255, 0,  0,  0,  255, 0,  0,  0,  255,
                                            10,  20, 30, 40, 50,  60, 70, 80, 90};
    const std::string path = (dir / "small.png").string();
    std::string error;
    ASSERT_TRUE(write_png_file(path, 3, 2, rgb.data(), error)) << error;

    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_NE(png_image_begin_read_from_file(&image, path.c_str()), 0) << image.message;
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> back(PNG_IMAGE_SIZE(image));
    ASSERT_NE(png_image_finish_read(&image, nullptr, back.data(), 0, nullptr), 0) << image.message;
    EXPECT_EQ(back, rgb);
    // Only the picture is left: no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

TEST_F(PngFile, FailuresNameTheFileAndKeepTheOldContent) {
    const unsigned char pixel[3] = {1, 2, 3};
    std::string error;
    const std::string missing = (dir / "missing" / "x.png").string();
    EXPECT_FALSE(write_png_file(missing, 1, 1, pixel, error));
    EXPECT_EQ(error.rfind(missing, 0), 0u) << error;
    EXPECT_FALSE(fs::exists(dir / "missing"));

    const fs::path kept = dir / "kept.png";
    std::ofstream(kept) << "old";
    EXPECT_FALSE(write_png_file(kept.string(), 0, 1, pixel, error));
    EXPECT_EQ(error.rfind(kept.string(), 0), 0u) << error;
    EXPECT_EQ(fs::file_size(kept), 3u);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

} // namespace

#endif
