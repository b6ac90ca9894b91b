// The host's RGB canvas and its FreeType text.
#include "host/picture.h"

#ifndef TAVENCAM_NO_PICTURES

#include "host/png_file.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tavencam::host {

// Draws pictures into a row-by-row buffer of RGB bytes and sets text into it with a FreeType font.
// Lines reach the buffer through blend, glyph pixels through cover, rectangles and frames through
// fill, and these three do the clipping, so their callers pass coordinates unchecked. A Font must
// be loaded and given a size before it measures or draws, because both work on the face's current
// size. The finished buffer goes unchanged to write_png_file. The cairo face stands apart from the
// canvas and shares only the font path with it.
_cairo_font_face *picture_font_face(std::string &error) {
    // cairo opens the file itself when it first draws with the face; checking here
    // gives a message that names the file instead of a failed drawing.
    if (std::FILE *f = std::fopen(kPictureFontFile, "rb")) {
        std::fclose(f);
    } else {
        error =
            std::string(kPictureFontFile) + ": cannot load the font (install fonts-dejavu-core)";
        return nullptr;
    }
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8 *>(kPictureFontFile));
    FcPatternAddInteger(pattern, FC_INDEX, 0);
    cairo_font_face_t *face = cairo_ft_font_face_create_for_pattern(pattern);
    // The face keeps what it needs of the pattern, so the pattern can go before the status is
    // known.
    FcPatternDestroy(pattern);
    // cairo reports a failure through the status of the object it returns, not through a null
    // pointer.
    if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
        error = std::string(kPictureFontFile) + ": cannot load the font (" +
                cairo_status_to_string(cairo_font_face_status(face)) + ")";
        cairo_font_face_destroy(face);
        return nullptr;
    }
    return face;
}

Font::~Font() {
    // The face goes before its library: FT_Done_FreeType also releases the faces still open, so
    // the other order would release this one twice. The null checks cover a load that never ran or
    // stopped halfway.
    if (face_ != nullptr) FT_Done_Face(face_);
    if (lib_ != nullptr) FT_Done_FreeType(lib_);
}

bool Font::load(const char *file, std::string &error) {
    if (FT_Init_FreeType(&lib_) != 0) {
        error = "cannot start the font renderer";
        return false;
    }
    if (FT_New_Face(lib_, file, 0, &face_) != 0) {
        error = std::string(file) + ": cannot load the font (install fonts-dejavu-core)";
        return false;
    }
    return true;
}

void Font::size(int pixels) {
    // A width of 0 tells FreeType to use the same value as the height.
    FT_Set_Pixel_Sizes(face_, 0, static_cast<FT_UInt>(pixels));
}

int Font::ascender() const {
    // FreeType gives this in 64ths of a pixel, so 1216 becomes 19; the shift drops any fraction.
    return static_cast<int>(face_->size->metrics.ascender >> 6);
}

int Font::width(const std::string &text) {
    int w = 0;
    // Reading the bytes as unsigned keeps those above 127 as codes 128 to 255 instead of negative
    // numbers. Each advance is cut to whole pixels on its own, just as text() moves its pen, so
    // the two sums agree.
    for (unsigned char ch : text)
        if (FT_Load_Char(face_, ch, FT_LOAD_DEFAULT) == 0)
            w += static_cast<int>(face_->glyph->advance.x >> 6);
    return w;
}

Canvas::Canvas(int width, int height, Rgb background)
    : w_(width), h_(height), px_(std::size_t(width * height) * 3) {
    fill(0, 0, width, height, background);
}

void Canvas::blend(int x, int y, Rgb c, double alpha) {
    // Written as a negation so that a NaN alpha is turned away too; `alpha <= 0.0` would let it
    // through.
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || !(alpha > 0.0)) return;
    alpha = std::min(alpha, 1.0);
    unsigned char *p = &px_[std::size_t(y * w_ + x) * 3];
    const unsigned char over[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        const double under = p[i];
        // With 100 under, 200 over and alpha 0.25 this gives 125. The result lies between the two
        // values, so it fits a byte.
        p[i] = static_cast<unsigned char>(std::lround(under + (over[i] - under) * alpha));
    }
}

void Canvas::cover(int x, int y, Rgb c, int coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
    unsigned char *p = &px_[std::size_t(y * w_ + x) * 3];
    const int a = std::min(coverage, 255);
    // The weights a and 255 - a add up to 255, so full coverage gives exactly c. With 200 over 100
    // at coverage 128: (25600 + 12700) / 255 = 150, the fraction dropped.
    p[0] = static_cast<unsigned char>((c.r * a + p[0] * (255 - a)) / 255);
    p[1] = static_cast<unsigned char>((c.g * a + p[1] * (255 - a)) / 255);
    p[2] = static_cast<unsigned char>((c.b * a + p[2] * (255 - a)) / 255);
}

void Canvas::fill(int x, int y, int w, int h, Rgb c) {
    // Clips the columns once for all rows: x = -2 with w = 5 paints columns 0 to 2. A rectangle
    // wholly outside leaves x0 >= x1 and paints nothing.
    const int x0 = std::max(x, 0), x1 = std::min(x + w, w_);
    for (int j = std::max(y, 0); j < std::min(y + h, h_); ++j)
        for (int i = x0; i < x1; ++i) {
            unsigned char *p = &px_[std::size_t(j * w_ + i) * 3];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
        }
}

void Canvas::frame(int x, int y, int w, int h, Rgb c) {
    fill(x, y, w, 1, c);
    // The corners are painted twice, which does not show because fill overwrites instead of
    // mixing.
    fill(x, y + h - 1, w, 1, c);
    fill(x, y, 1, h, c);
    fill(x + w - 1, y, 1, h, c);
}

void Canvas::line(int x0, int y0, int x1, int y1, Rgb c, double alpha) {
    // Bresenham's line, in all eight directions.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    // dy is held negative, so err weighs both axes in one number. From (0, 0) to (2, 1) it starts
    // at 2 - 1 = 1, and the pixels are (0, 0), (1, 1) and (2, 1).
    int err = dx + dy;
    for (;;) {
        blend(x0, y0, c, alpha);
        // Tested after drawing, so a line whose ends coincide still gets its one pixel.
        if (x0 == x1 && y0 == y1) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

int Canvas::text(Font &font, int x, int y, const std::string &text, Rgb c) {
    const FT_Face face = font.face_;
    const int baseline = y + font.ascender();
    int pen = x;
    for (unsigned char ch : text) {
        // A character that fails to load moves the pen by nothing, which matches Font::width.
        if (FT_Load_Char(face, ch, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face->glyph;
        // Rendering leaves one coverage byte per pixel. Rows are `pitch` bytes apart, which can be
        // more than `width`. bitmap_top counts upwards from the baseline, hence the subtraction:
        // baseline 29 and bitmap_top 14 put the first row at 15.
        const FT_Bitmap &bm = g->bitmap;
        for (unsigned int j = 0; j < bm.rows; ++j)
            for (unsigned int i = 0; i < bm.width; ++i)
                cover(pen + g->bitmap_left + static_cast<int>(i),
                      baseline - g->bitmap_top + static_cast<int>(j), c,
                      bm.buffer[j * static_cast<unsigned int>(bm.pitch) + i]);
        pen += static_cast<int>(g->advance.x >> 6);
    }
    return pen - x;
}

bool Canvas::write_png(const std::string &path, std::string &error) const {
    return write_png_file(path, w_, h_, px_.data(), error);
}

} // namespace tavencam::host

#endif
