/// Writing a cairo image surface as PNG, quickly: the pictures the host draws are opaque
/// (cairo's RGB24), so their rows go to libpng as they lie in the surface, with the filler
/// byte dropped, each row taken as its difference from the row above (a cheap filter that
/// suits rows repeating down the panels) and zlib's fastest level. The 16-item plot of a
/// long bake comes out about a third larger than cairo's own writer makes it, in well under
/// half its time; the pixels are the same.
#ifndef TAVENCAM_PICTURES_PNG_STREAM_H
#define TAVENCAM_PICTURES_PNG_STREAM_H

#include <cairo.h>

#include <functional>

namespace tavencam::pictures {

/// Writes `surface` as an 8-bit PNG through `write`, like cairo_surface_write_to_png_stream
/// and with its results: CAIRO_STATUS_WRITE_ERROR when `write` fails, another error when
/// the surface holds one or libpng fails. An RGB24 surface becomes an RGB picture; any
/// other kind is left to cairo's writer.
cairo_status_t write_png_stream(cairo_surface_t *surface, cairo_write_func_t write, void *closure);

/// Writes a `width` x `height` 8-bit RGB PNG through `write` as write_png_stream does,
/// the same bytes for the same pixels, its rows from `row(y)`: red, green and blue bytes
/// per pixel, asked for once each, top to bottom (a caller may wait in `row` until the
/// row is drawn). Results as write_png_stream's.
cairo_status_t write_png_rows(int width, int height,
                              const std::function<const unsigned char *(int y)> &row,
                              cairo_write_func_t write, void *closure);

} // namespace tavencam::pictures

#endif
