// PNG encoding in memory with libpng's simplified interface, then one complete write.
#include "host/png_file.h"

#ifndef TAVENCAM_NO_PICTURES

#include "host/files.h"

#include <png.h>

namespace tavencam::host {

// Checks the picture, encodes it in memory in two passes, one to learn the size and one to fill
// the buffer, and hands the bytes to write_file_atomically. An encoding failure therefore returns
// before the target file is involved.
bool write_png_file(const std::string &path, int width, int height, const unsigned char *rgb,
                    std::string &error) {
    if (width < 1 || height < 1 || rgb == nullptr) {
        error = path + ": no picture to write (" + std::to_string(width) + " x " +
                std::to_string(height) + " pixels)";
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed. The row stride of 0 stands for
    // tightly packed rows, width * 3 bytes each.
    if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb, 0, nullptr) == 0) {
        error = path + ": cannot encode the picture (" + image.message + ")";
        return false;
    }
    std::string encoded(size, '\0');
    if (png_image_write_to_memory(&image, encoded.data(), &size, 0, rgb, 0, nullptr) == 0) {
        error = path + ": cannot encode the picture (" + image.message + ")";
        return false;
    }
    // The second call sets size to the bytes it wrote; anything beyond them must not reach the
    // file.
    encoded.resize(size);
    return write_file_atomically(path, encoded, error);
}

} // namespace tavencam::host

#endif
