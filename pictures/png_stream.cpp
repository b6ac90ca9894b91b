// Writing an RGB24 image surface, or rows of RGB bytes, as PNG through libpng (see
// png_stream.h).
//
// libpng reports errors by jumping back to the setjmp in encode(): nothing with a
// destructor lives between the two (the source of the rows is done between libpng's
// calls), and the state the callbacks change is reached through a pointer, so it holds
// what they wrote when the jump lands.
#ifndef TAVENCAM_NO_PICTURES

#include "pictures/png_stream.h"

#include <png.h>
#include <zlib.h>

#include <bit>
#include <csetjmp>

namespace tavencam::pictures {

namespace {

struct Sink {
    cairo_write_func_t write;
    void *closure;
    cairo_status_t status; // the first failure
};

void fail(png_structp png, cairo_status_t status) {
    Sink *sink = static_cast<Sink *>(png_get_error_ptr(png));
    if (sink->status == CAIRO_STATUS_SUCCESS) sink->status = status;
    png_longjmp(png, 1);
}

void write_data(png_structp png, png_bytep data, png_size_t length) {
    Sink *sink = static_cast<Sink *>(png_get_error_ptr(png));
    // cairo's write function takes lengths of unsigned int; libpng hands over a row or
    // zlib's buffer at a time, far below that.
    if (sink->write(sink->closure, data, static_cast<unsigned int>(length)) != CAIRO_STATUS_SUCCESS)
        fail(png, CAIRO_STATUS_WRITE_ERROR);
}

void flush_data(png_structp) {}

// libpng's own errors (bad sizes, no memory): no text on standard error, the caller
// names the failure.
void on_error(png_structp png, png_const_charp) {
    fail(png, CAIRO_STATUS_PNG_ERROR);
}

void on_warning(png_structp, png_const_charp) {}

// The rows come from `row(y)`: as they lie in an RGB24 surface (`packed` false) or as
// three bytes per pixel, red, green, blue (`packed`).
template <class Rows>
void encode(png_structp png, png_infop info, const Rows &row, int width, int height, bool packed) {
    if (setjmp(png_jmpbuf(png))) return;
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_level(png, Z_BEST_SPEED);
    png_write_info(png, info);
    // A surface's pixel is a native 32-bit word 0x00RRGGBB: in memory B, G, R, filler on
    // a little-endian machine, filler, R, G, B on a big-endian one.
    if (!packed) {
        if constexpr (std::endian::native == std::endian::little) {
            png_set_bgr(png);
            png_set_filler(png, 0, PNG_FILLER_AFTER);
        } else {
            png_set_filler(png, 0, PNG_FILLER_BEFORE);
        }
    }
    for (int y = 0; y < height; ++y) png_write_row(png, row(y));
    png_write_end(png, nullptr);
}

// Encodes through libpng into `write`, the rows from `row`.
template <class Rows>
cairo_status_t write_png(const Rows &row, int width, int height, bool packed,
                         cairo_write_func_t write, void *closure) {
    if (width <= 0 || height <= 0) return CAIRO_STATUS_INVALID_SIZE;
    Sink sink{write, closure, CAIRO_STATUS_SUCCESS};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    if (png == nullptr) return CAIRO_STATUS_NO_MEMORY;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return CAIRO_STATUS_NO_MEMORY;
    }
    png_set_write_fn(png, nullptr, write_data, flush_data);
    encode(png, info, row, width, height, packed);
    png_destroy_write_struct(&png, &info);
    return sink.status;
}

} // namespace

cairo_status_t write_png_stream(cairo_surface_t *surface, cairo_write_func_t write, void *closure) {
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return cairo_surface_status(surface);
    if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
        cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24)
        return cairo_surface_write_to_png_stream(surface, write, closure);
    cairo_surface_flush(surface);
    const unsigned char *data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    return write_png(
        [data, stride](int y) { return data + static_cast<std::ptrdiff_t>(y) * stride; },
        cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), false,
        write, closure);
}

cairo_status_t write_png_rows(int width, int height,
                              const std::function<const unsigned char *(int y)> &row,
                              cairo_write_func_t write, void *closure) {
    return write_png(row, width, height, true, write, closure);
}

} // namespace tavencam::pictures

#endif
