/// PNG files of the host's pictures (the panel's tabs, the trail viewport): 8-bit RGB,
/// encoded with libpng and written complete or not at all (host/files.h).
///
/// Builds without a picture library (TAVENCAM_NO_PICTURES) have no PNG writer.
#ifndef TAVENCAM_HOST_PNG_FILE_H
#define TAVENCAM_HOST_PNG_FILE_H

#ifndef TAVENCAM_NO_PICTURES

#include <string>

namespace tavencam::host {

/// Writes `width` x `height` pixels (both at least 1) as a PNG file at `path`. `rgb`
/// holds 3 bytes per pixel (red, green, blue), row by row from the top left, without
/// padding. `path` keeps its old content or gets the whole picture; false with a message
/// that begins with `path` on failure.
bool write_png_file(const std::string &path, int width, int height, const unsigned char *rgb,
                    std::string &error);

} // namespace tavencam::host

#endif
#endif
