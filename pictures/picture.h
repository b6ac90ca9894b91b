/// The host's pictures (the panel's tabs, the trail viewport): an RGB canvas drawn with
/// cairo — filled rectangles, frames, lines and single pixels mixed in with an opacity,
/// and text in DejaVu Sans through cairo's FreeType backend — written as a PNG file by
/// cairo, whole or not at all (files.h).
///
/// panel_render draws the panel's tabs on it, custom_obj the trail viewport, and the
/// offset plot (offset_plot.h) takes its font from here. Coordinates are pixels from the
/// top left; a pixel (x, y) is the square from (x, y) to (x + 1, y + 1), so rectangles
/// and straight lines cover whole pixels and only slanted lines and text are smoothed.
/// Drawing outside the canvas is ignored. Builds without a picture library
/// (TAVENCAM_NO_PICTURES) have no pictures.
#ifndef TAVENCAM_PICTURES_PICTURE_H
#define TAVENCAM_PICTURES_PICTURE_H

#ifndef TAVENCAM_NO_PICTURES

#include <string>

struct _cairo;
struct _cairo_surface;
struct _cairo_font_face;

namespace tavencam::pictures {

/// A colour: red, green, blue, 0 to 255 each.
struct Rgb {
    unsigned char r, g, b;
};

/// The font the pictures are drawn with: DejaVu Sans (Debian package fonts-dejavu-core).
inline constexpr const char *kPictureFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// The font file `file` as a cairo font face (FreeType backend); the caller owns the
/// reference (cairo_font_face_destroy). Null with a message naming the file when it
/// cannot be read.
_cairo_font_face *picture_font_face(std::string &error, const char *file = kPictureFontFile);

/// Text as cairo takes it: `text` itself when it is UTF-8, else its bytes read as
/// Latin-1.
std::string picture_text(const std::string &text);

/// The picture font at one pixel size at a time, with its measurements.
class Font {
public:
    Font() = default;
    ~Font();
    Font(const Font &) = delete;
    Font &operator=(const Font &) = delete;

    /// Loads the font file `file`; false with a message naming it when it cannot be loaded.
    /// The other functions may be called only after a successful load.
    bool load(const char *file, std::string &error);
    /// Sets the size of the following text: `pixels` per em (at least 1).
    void size(int pixels);
    /// Pixels from the top of a line of text to its baseline, at the current size.
    int ascender() const;
    /// Width in pixels of `text` drawn at the current size (whole-pixel advances).
    int width(const std::string &text);

private:
    friend class Canvas;
    _cairo_font_face *face_ = nullptr;
    _cairo_surface *scratch_ = nullptr; // a one-pixel surface to measure text on
    _cairo *measure_ = nullptr;         // drawing context on it, with the face and size
    int pixels_ = 12;                   // current size, pixels per em
};

class Canvas {
public:
    /// A `width` x `height` canvas (both at least 1) filled with `background`.
    Canvas(int width, int height, Rgb background);
    ~Canvas();
    Canvas(const Canvas &) = delete;
    Canvas &operator=(const Canvas &) = delete;

    int width() const { return w_; }
    int height() const { return h_; }

    /// Mixes `c` into the pixel at (x, y) with opacity `alpha` (0 leaves it, 1 replaces
    /// it; clamped to that range).
    void blend(int x, int y, Rgb c, double alpha);
    /// Paints the `w` x `h` rectangle with its top left at (x, y) in `c`.
    void fill(int x, int y, int w, int h, Rgb c);
    /// The one-pixel border of that rectangle.
    void frame(int x, int y, int w, int h, Rgb c);
    /// A one-pixel line from pixel (x0, y0) to pixel (x1, y1), both ends included, mixed
    /// in with opacity `alpha`.
    void line(int x0, int y0, int x1, int y1, Rgb c, double alpha);
    /// Draws `text` in `font` at its current size with the top of the line at y and the
    /// first character at x; returns the width drawn (as `Font::width`).
    int text(Font &font, int x, int y, const std::string &text, Rgb c);

    /// The colour of pixel (x, y), which must be on the canvas.
    Rgb pixel(int x, int y) const;

    /// Writes the canvas as a PNG file at `path`: false with a message that begins with
    /// `path` on failure, the file then being left as it was.
    bool write_png(const std::string &path, std::string &error) const;

private:
    int w_, h_;
    _cairo_surface *surface_ = nullptr; // 24-bit RGB image, w_ x h_
    _cairo *cr_ = nullptr;              // drawing context on it
};

} // namespace tavencam::pictures

#endif
#endif
