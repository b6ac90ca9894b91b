// The host's RGB canvas and its text, drawn with cairo.
#include "pictures/picture.h"

#ifndef TAVENCAM_NO_PICTURES

#include "files/files.h"
#include "pictures/png_stream.h"

#include <cairo-ft.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

namespace tavencam::pictures {

using files::write_file_atomically;

namespace {

// Draws shapes and text on a cairo image held in memory and encodes it as a PNG file. Font
// measures on a context of its own, and Canvas::text sets the same face and size on the canvas's
// context, so measured widths belong to the text drawn. Both pass strings through picture_text
// first, because cairo takes only UTF-8. A cairo context keeps its first error and ignores later
// drawing, so the drawing methods check nothing and Canvas::write_png asks for the status once at
// the end.
void set_source(cairo_t *cr, Rgb c, double alpha = 1.0) {
    cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}

// Length of the UTF-8 sequence that starts `s` (at most `n` bytes), or 0 when none does.
std::size_t utf8_length(const unsigned char *s, std::size_t n) {
    // Reads s[0] without a check, so `n` must be at least 1; picture_text's loop sees to that.
    if (s[0] < 0x80) return 1;
    std::size_t len = 0;
    unsigned min = 0, cp = 0;
    // The lead byte's high bits give the length; `min` is the smallest code point that needs that
    // many bytes, and `cp` starts with the payload bits.
    if ((s[0] & 0xe0) == 0xc0) {
        len = 2, min = 0x80, cp = s[0] & 0x1fu;
    } else if ((s[0] & 0xf0) == 0xe0) {
        len = 3, min = 0x800, cp = s[0] & 0x0fu;
    } else if ((s[0] & 0xf8) == 0xf0) {
        len = 4, min = 0x10000, cp = s[0] & 0x07u;
    } else {
        return 0;
    }
    // Must come before the loop, which would otherwise read past the end of a text cut off inside
    // a sequence.
    if (len > n) return 0;
    for (std::size_t i = 1; i < len; ++i) {
        if ((s[i] & 0xc0) != 0x80) return 0;
        // Each following byte adds six bits: C3 A9 starts with cp = 3 and becomes (3 << 6) | 0x29
        // = 0xE9.
        cp = (cp << 6) | (s[i] & 0x3fu);
    }
    // Turns away overlong forms (C0 80 gives 0, below 0x80), values past the end of Unicode, and
    // the surrogates.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
    return len;
}

// cairo's write callback: `closure` must be a std::string, and the data may come in several
// pieces, so each is appended.
cairo_status_t append_to_string(void *closure, const unsigned char *data, unsigned int length) {
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

_cairo_font_face *picture_font_face(std::string &error, const char *file) {
    // cairo opens the file itself when it first draws with the face; checking here
    // gives a message that names the file instead of a failed drawing.
    if (std::FILE *f = std::fopen(file, "rb")) {
        std::fclose(f);
    } else {
        error = std::string(file) + ": cannot load the font (install fonts-dejavu-core)";
        return nullptr;
    }
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8 *>(file));
    // A font file can hold several faces; index 0 takes the first.
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    cairo_font_face_t *face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);
    // On failure cairo returns an error object, not null, so the status has to be asked.
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        error = std::string(file) + ": cannot load the font (" +
                cairo_status_to_string(cairo_font_face_status(face)) + ")";
        cairo_font_face_destroy(face);
        return nullptr;
    }
    return face;
}

std::string picture_text(const std::string &text) {
    const auto *s = reinterpret_cast<const unsigned char *>(text.data());
    bool utf8 = true;
    // Steps from sequence to sequence and stops at the first byte that starts none; empty text
    // counts as UTF-8.
    for (std::size_t i = 0, len = 0; i < text.size() && utf8; i += len)
        utf8 = (len = utf8_length(s + i, text.size() - i)) != 0;
    if (utf8) return text;
    std::string out;
    for (unsigned char ch : text) {
        if (ch < 0x80) {
            out += static_cast<char>(ch);
        } else {
            // Latin-1 bytes are the code points themselves, so two UTF-8 bytes hold each: E9
            // becomes C3 A9.
            out += static_cast<char>(0xc0 | (ch >> 6));
            out += static_cast<char>(0x80 | (ch & 0x3f));
        }
    }
    return out;
}

// Each member may still be null, as a font may never have been loaded or load may have stopped
// early; what a failed load did create is released here.
Font::~Font() {
    if (measure_ != nullptr) cairo_destroy(measure_);
    if (scratch_ != nullptr) cairo_surface_destroy(scratch_);
    if (face_ != nullptr) cairo_font_face_destroy(face_);
}

bool Font::load(const char *file, std::string &error) {
    face_ = picture_font_face(error, file);
    if (face_ == nullptr) return false;
    scratch_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    measure_ = cairo_create(scratch_);
    cairo_set_font_face(measure_, face_);
    // Needs measure_, and puts the stored size on the new context, which would otherwise have
    // cairo's default.
    size(pixels_);
    // A file that is not a font shows here, when cairo first reads it.
    cairo_font_extents_t e;
    cairo_font_extents(measure_, &e);
    if (cairo_status(measure_) != CAIRO_STATUS_SUCCESS) {
        error = std::string(file) + ": cannot load the font (" +
                cairo_status_to_string(cairo_status(measure_)) + ")";
        return false;
    }
    return true;
}

void Font::size(int pixels) {
    // The size is also kept in pixels_, because Canvas::text sets it on its own context.
    pixels_ = std::max(pixels, 1);
    cairo_set_font_size(measure_, pixels_);
}

int Font::ascender() const {
    cairo_font_extents_t e;
    cairo_font_extents(measure_, &e);
    // The small addition keeps a whole ascent that rounding left just short, such as
    // 11.9999999999, from dropping to 11.
    return static_cast<int>(std::floor(e.ascent + 1e-9));
}

int Font::width(const std::string &text) {
    cairo_text_extents_t e;
    cairo_text_extents(measure_, picture_text(text).c_str(), &e);
    // Takes the advance, not the extent of the ink, so spaces at the ends count and text can be
    // set one after another.
    return static_cast<int>(std::lround(e.x_advance));
}

// The members are initialised in the order they are declared, so the surface is made with the
// sizes already raised to at least 1.
Canvas::Canvas(int width, int height, Rgb background)
    : w_(std::max(width, 1)), h_(std::max(height, 1)),
      surface_(cairo_image_surface_create(CAIRO_FORMAT_RGB24, w_, h_)),
      cr_(cairo_create(surface_)) {
    set_source(cr_, background);
    cairo_paint(cr_);
    cairo_set_line_width(cr_, 1.0);
    // Square ends reach to the edges of the end pixels, so both are covered.
    cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
}

Canvas::~Canvas() {
    cairo_destroy(cr_);
    cairo_surface_destroy(surface_);
}

void Canvas::blend(int x, int y, Rgb c, double alpha) {
    // Written as a negation so that a NaN opacity is turned away as well.
    if (!(alpha > 0.0)) return;
    cairo_rectangle(cr_, x, y, 1, 1);
    set_source(cr_, c, std::min(alpha, 1.0));
    cairo_fill(cr_);
}

void Canvas::fill(int x, int y, int w, int h, Rgb c) {
    // cairo would draw a negative width or height as a rectangle on the other side of (x, y); here
    // it draws nothing.
    if (w <= 0 || h <= 0) return;
    cairo_rectangle(cr_, x, y, w, h);
    set_source(cr_, c);
    cairo_fill(cr_);
}

void Canvas::frame(int x, int y, int w, int h, Rgb c) {
    fill(x, y, w, 1, c);
    fill(x, y + h - 1, w, 1, c);
    fill(x, y, 1, h, c);
    fill(x + w - 1, y, 1, h, c);
}

void Canvas::line(int x0, int y0, int x1, int y1, Rgb c, double alpha) {
    if (!(alpha > 0.0)) return;
    // cairo draws nothing for a line of no length with square ends, so a single pixel is painted
    // as a rectangle.
    if (x0 == x1 && y0 == y1) return blend(x0, y0, c, alpha);
    // Through the pixels' centres; square ends cover the end pixels whole.
    cairo_move_to(cr_, x0 + 0.5, y0 + 0.5);
    // From pixel 2 to pixel 5 the path runs from 2.5 to 5.5, and the square ends stretch it to
    // cover 2 to 6, all four pixels.
    cairo_line_to(cr_, x1 + 0.5, y1 + 0.5);
    set_source(cr_, c, std::min(alpha, 1.0));
    cairo_stroke(cr_);
}

int Canvas::text(Font &font, int x, int y, const std::string &text, Rgb c) {
    cairo_set_font_face(cr_, font.face_);
    cairo_set_font_size(cr_, font.pixels_);
    // cairo places text by its baseline, so the ascender is added to turn the top of the line into
    // one.
    cairo_move_to(cr_, x, y + font.ascender());
    set_source(cr_, c);
    cairo_show_text(cr_, picture_text(text).c_str());
    // cairo_show_text leaves a current point behind the last glyph; clearing the path keeps it out
    // of the next shape.
    cairo_new_path(cr_);
    return font.width(text);
}

Rgb Canvas::pixel(int x, int y) const {
    // Drawing may still be pending in cairo; it must be flushed before the image's memory is read.
    cairo_surface_flush(surface_);
    const unsigned char *row =
        cairo_image_surface_get_data(surface_) +
        static_cast<std::size_t>(y) * cairo_image_surface_get_stride(surface_);
    std::uint32_t p;
    // Copied as bytes, so that neither alignment nor aliasing matters. The pixel is a 32-bit
    // number in the machine's byte order with red in bits 16 to 23: 0x00E2E4E8 gives 226, 228,
    // 232.
    std::copy_n(row + static_cast<std::size_t>(x) * 4, 4, reinterpret_cast<unsigned char *>(&p));
    return Rgb{static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
               static_cast<unsigned char>(p)};
}

bool Canvas::write_png(const std::string &path, std::string &error) const {
    cairo_status_t status = cairo_status(cr_);
    std::string encoded;
    if (status == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(surface_);
        // Encoded in memory first, so a failure in cairo is reported before the file at `path` is
        // touched.
        status = write_png_stream(surface_, append_to_string, &encoded);
    }
    if (status != CAIRO_STATUS_SUCCESS) {
        error = path + ": cannot draw the picture (" + cairo_status_to_string(status) + ")";
        return false;
    }
    return write_file_atomically(path, encoded, error);
}

} // namespace tavencam::pictures

#endif
