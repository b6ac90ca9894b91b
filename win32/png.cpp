// PNG files of the Win32/GDI layer (libpng's simplified interface): a window's client
// buffer or any pixel block written as RGB, and PNG files read back as pixels. A file is
// written under a temporary name and renamed into place, so a failed write leaves no
// half-written file behind.
#include "layer.h"

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" {

int tcw_write_png(const char *path, int width, int height, const uint32_t *pixels) {
    if (path == nullptr || pixels == nullptr || width <= 0 || height <= 0) return 0;
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    for (size_t i = 0; i < rgb.size() / 3; ++i) {
        rgb[3 * i] = static_cast<unsigned char>((pixels[i] >> 16) & 0xffu);
        rgb[3 * i + 1] = static_cast<unsigned char>((pixels[i] >> 8) & 0xffu);
        rgb[3 * i + 2] = static_cast<unsigned char>(pixels[i] & 0xffu);
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    const std::string temporary = std::string(path) + ".tmp";
    if (png_image_write_to_file(&image, temporary.c_str(), 0, rgb.data(), 0, nullptr) == 0) {
        std::remove(temporary.c_str());
        return 0;
    }
    if (std::rename(temporary.c_str(), path) != 0) {
        std::remove(temporary.c_str());
        return 0;
    }
    return 1;
}

int tcw_write_window_png(HWND hwnd, const char *path) {
    int width = 0, height = 0;
    const uint32_t *pixels = tcw_window_pixels(hwnd, &width, &height);
    return pixels == nullptr ? 0 : tcw_write_png(path, width, height, pixels);
}

int tcw_read_png(const char *path, int *width, int *height, uint32_t *pixels, size_t capacity) {
    if (path == nullptr) return 0;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path) == 0) return 0;
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return 0;
    }
    if (width != nullptr) *width = static_cast<int>(image.width);
    if (height != nullptr) *height = static_cast<int>(image.height);
    const size_t count = static_cast<size_t>(image.width) * image.height;
    if (pixels != nullptr) {
        for (size_t i = 0; i < count && i < capacity; ++i)
            pixels[i] = (static_cast<uint32_t>(rgb[3 * i]) << 16) |
                        (static_cast<uint32_t>(rgb[3 * i + 1]) << 8) | rgb[3 * i + 2];
    }
    return 1;
}

} // extern "C"
