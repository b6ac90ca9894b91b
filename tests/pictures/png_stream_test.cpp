// The host's PNG writer: an opaque cairo surface written through it decodes to the same
// pixels as the surface and as cairo's own PNG of it, whatever its size, its row stride
// or the filler bytes beside the colours, and the same pixels handed over row by row make
// the same file; other kinds of surface go through cairo's writer; a stream that fails,
// at once or partway, is reported as a write error.
#ifndef TAVENCAM_NO_PICTURES

#include "pictures/png_stream.h"

#include "pictures/picture.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

using tavencam::pictures::write_png_rows;
using tavencam::pictures::write_png_stream;

cairo_status_t append(void *closure, const unsigned char *data, unsigned int length) {
    static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

struct Reader {
    const std::string *bytes;
    std::size_t at = 0;
};

cairo_status_t read(void *closure, unsigned char *data, unsigned int length) {
    Reader *r = static_cast<Reader *>(closure);
    if (r->bytes->size() - r->at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes->data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

// The colours of `surface` (RGB24 or ARGB32), 0xRRGGBB or 0xAARRGGBB per pixel row by row.
std::vector<std::uint32_t> pixels_of(cairo_surface_t *surface) {
    cairo_surface_flush(surface);
    const int w = cairo_image_surface_get_width(surface),
              h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint32_t keep =
        cairo_image_surface_get_format(surface) == CAIRO_FORMAT_RGB24 ? 0xffffffu : 0xffffffffu;
    std::vector<std::uint32_t> out;
    for (int y = 0; y < h; ++y) {
        const unsigned char *row = cairo_image_surface_get_data(surface) + y * stride;
        for (int x = 0; x < w; ++x) {
            std::uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);
            out.push_back(p & keep);
        }
    }
    return out;
}

// A PNG decoded by cairo: its size and colours.
struct Decoded {
    int w = 0, h = 0;
    cairo_format_t format = CAIRO_FORMAT_INVALID;
    std::vector<std::uint32_t> px;
};

Decoded decode(const std::string &png) {
    Reader r{&png};
    cairo_surface_t *s = cairo_image_surface_create_from_png_stream(read, &r);
    Decoded d;
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        d.w = cairo_image_surface_get_width(s);
        d.h = cairo_image_surface_get_height(s);
        d.format = cairo_image_surface_get_format(s);
        d.px = pixels_of(s);
    }
    cairo_surface_destroy(s);
    return d;
}

// Something of everything a picture holds: a gradient through every level of each
// colour, antialiased lines and curves, translucent fills over them, and text.
void draw_sample(cairo_surface_t *surface, int w, int h) {
    cairo_t *cr = cairo_create(surface);
    cairo_pattern_t *ramp = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(ramp, 0.0, 1.0, 0.0, 0.3);
    cairo_pattern_add_color_stop_rgb(ramp, 0.5, 0.0, 1.0, 0.7);
    cairo_pattern_add_color_stop_rgb(ramp, 1.0, 0.2, 0.1, 1.0);
    cairo_set_source(cr, ramp);
    cairo_paint(cr);
    cairo_pattern_destroy(ramp);
    cairo_set_line_width(cr, 1.5);
    for (int i = 0; i < 12; ++i) {
        cairo_set_source_rgba(cr, 0.1 * (i % 10), 0.9 - 0.07 * i, 0.5, 0.3 + 0.05 * i);
        cairo_move_to(cr, 0.3 * i, h * 0.9);
        cairo_curve_to(cr, w * 0.3, -0.2 * h + i, w * 0.6, 1.3 * h - i, w - 0.7, 0.37 * i);
        cairo_stroke(cr);
    }
    cairo_set_source_rgba(cr, 0.95, 0.9, 0.1, 0.45);
    cairo_rectangle(cr, w * 0.2, h * 0.25, w * 0.55, h * 0.5);
    cairo_fill(cr);
    std::string error;
    cairo_font_face_t *face = tavencam::pictures::picture_font_face(error);
    ASSERT_NE(face, nullptr) << error;
    cairo_set_font_face(cr, face);
    cairo_font_face_destroy(face);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.1);
    cairo_set_font_size(cr, 13.0);
    cairo_move_to(cr, 2.0, h * 0.6);
    cairo_show_text(cr, "Camera 12: heading offset -0.25");
    cairo_destroy(cr);
}

TEST(PngStream, OpaquePicturesDecodeAsTheSurfaceAndAsCairosOwnPng) {
    struct Case {
        const char *what;
        int w, h;
        int padding;          // bytes past each row's pixels
        unsigned char filler; // the byte beside the colours
    };
    const Case cases[] = {
        {"one pixel", 1, 1, 0, 0x00},          {"odd width", 7, 3, 0, 0x00},
        {"plot sized", 960, 300, 0, 0x00},     {"wide rows", 33, 17, 12, 0x00},
        {"filler bytes set", 64, 40, 4, 0xab}, {"one tall column", 1, 200, 8, 0xff},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_RGB24, c.w) + c.padding;
        std::vector<unsigned char> data(static_cast<std::size_t>(stride) * c.h, 0x5a);
        cairo_surface_t *s =
            cairo_image_surface_create_for_data(data.data(), CAIRO_FORMAT_RGB24, c.w, c.h, stride);
        draw_sample(s, c.w, c.h);
        cairo_surface_flush(s);
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                data[static_cast<std::size_t>(y) * stride + 4 * x + 3] = c.filler;
        cairo_surface_mark_dirty(s);

        std::string ours, cairos;
        ASSERT_EQ(write_png_stream(s, append, &ours), CAIRO_STATUS_SUCCESS);
        ASSERT_EQ(cairo_surface_write_to_png_stream(s, append, &cairos), CAIRO_STATUS_SUCCESS);
        const std::vector<std::uint32_t> drawn = pixels_of(s);
        cairo_surface_destroy(s);

        // The same pixels handed over as rows of red, green and blue bytes: the same file,
        // each row asked for once, in order.
        std::vector<unsigned char> rgb;
        for (std::uint32_t p : drawn)
            for (int shift : {16, 8, 0}) rgb.push_back(static_cast<unsigned char>(p >> shift));
        std::vector<int> asked;
        std::string from_rows;
        ASSERT_EQ(write_png_rows(
                      c.w, c.h,
                      [&](int y) {
                          asked.push_back(y);
                          return rgb.data() + static_cast<std::size_t>(y) * 3 * c.w;
                      },
                      append, &from_rows),
                  CAIRO_STATUS_SUCCESS);
        EXPECT_TRUE(from_rows == ours);
        ASSERT_EQ(asked.size(), static_cast<std::size_t>(c.h));
        for (int y = 0; y < c.h; ++y) EXPECT_EQ(asked[static_cast<std::size_t>(y)], y);

        const Decoded a = decode(ours), b = decode(cairos);
        EXPECT_EQ(a.w, c.w);
        EXPECT_EQ(a.h, c.h);
        EXPECT_EQ(a.format, CAIRO_FORMAT_RGB24); // no alpha channel
        EXPECT_TRUE(a.px == drawn);
        EXPECT_TRUE(a.px == b.px);
    }
}

TEST(PngStream, SurfacesWithAlphaAreWrittenByCairo) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 30);
    draw_sample(s, 40, 30);
    cairo_t *cr = cairo_create(s);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    cairo_rectangle(cr, 5, 5, 10, 10);
    cairo_fill(cr);
    cairo_destroy(cr);
    std::string ours, cairos;
    EXPECT_EQ(write_png_stream(s, append, &ours), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_surface_write_to_png_stream(s, append, &cairos), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
    EXPECT_TRUE(ours == cairos);
    EXPECT_EQ(decode(ours).format, CAIRO_FORMAT_ARGB32);
}

// A stream that takes `room` bytes, then fails.
struct Limited {
    std::size_t room;
    std::string got;
};

cairo_status_t write_limited(void *closure, const unsigned char *data, unsigned int length) {
    Limited *l = static_cast<Limited *>(closure);
    if (length > l->room) return CAIRO_STATUS_WRITE_ERROR;
    l->room -= length;
    l->got.append(reinterpret_cast<const char *>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

TEST(PngStream, AStreamThatFailsIsAWriteError) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 200, 150);
    draw_sample(s, 200, 150);
    std::string whole;
    ASSERT_EQ(write_png_stream(s, append, &whole), CAIRO_STATUS_SUCCESS);
    // At the signature, in the header, amid the pixels, at the closing chunk.
    for (std::size_t room : {std::size_t{0}, std::size_t{20}, whole.size() / 2, whole.size() - 1}) {
        SCOPED_TRACE(room);
        Limited l{room, {}};
        EXPECT_EQ(write_png_stream(s, write_limited, &l), CAIRO_STATUS_WRITE_ERROR);
        EXPECT_EQ(whole.compare(0, l.got.size(), l.got), 0); // what went out is the start
    }
    Limited enough{whole.size(), {}};
    EXPECT_EQ(write_png_stream(s, write_limited, &enough), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}

TEST(PngStream, ASurfaceInErrorIsReportedAsSuch) {
    cairo_surface_t *s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, -1, 10);
    std::string out;
    EXPECT_EQ(write_png_stream(s, append, &out), cairo_surface_status(s));
    EXPECT_NE(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    EXPECT_TRUE(out.empty());
    cairo_surface_destroy(s);
}

} // namespace

#endif
