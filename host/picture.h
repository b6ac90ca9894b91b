/// The host's pictures (the panel's tabs, the trail viewport): an RGB canvas with filled
/// rectangles, frames, lines and single pixels mixed in with an opacity, and text drawn
/// with a FreeType font, written as a PNG file through png_file.h (whole or not at all).
///
/// panel_render draws the panel's tabs on it, custom_obj the trail viewport. Coordinates
/// are pixels from the top left; drawing outside the canvas is ignored. Builds without a
/// picture library (TAVENCAM_NO_PICTURES) have no pictures.
#ifndef TAVENCAM_HOST_PICTURE_H
#define TAVENCAM_HOST_PICTURE_H

#ifndef TAVENCAM_NO_PICTURES

#include <string>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;
struct _cairo_font_face;

namespace tavencam::host {

/// A colour: red, green, blue, 0 to 255 each.
struct Rgb {
    unsigned char r, g, b;
};

/// The font the pictures are drawn with: DejaVu Sans (Debian package fonts-dejavu-core).
inline constexpr const char *kPictureFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

/// The picture font as a cairo font face (FreeType backend), for pictures drawn with
/// cairo; the caller owns the reference (cairo_font_face_destroy). Null with a message
/// naming the font file when it cannot be read.
_cairo_font_face *picture_font_face(std::string &error);

/// A FreeType face at one pixel size at a time. Text is taken byte by byte (Latin-1);
/// characters the font lacks are left out.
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
    /// Width in pixels of `text` drawn at the current size.
    int width(const std::string &text);

private:
    friend class Canvas;
    FT_LibraryRec_ *lib_ = nullptr;
    FT_FaceRec_ *face_ = nullptr;
};

class Canvas {
public:
    /// A `width` x `height` canvas (both at least 1) filled with `background`.
    Canvas(int width, int height, Rgb background);

    int width() const { return w_; }
    int height() const { return h_; }

    /// Mixes `c` into the pixel at (x, y) with opacity `alpha` (0 leaves it, 1 replaces
    /// it; clamped to that range), each channel rounded to the nearest value.
    void blend(int x, int y, Rgb c, double alpha);
    /// Paints the `w` x `h` rectangle with its top left at (x, y) in `c`.
    void fill(int x, int y, int w, int h, Rgb c);
    /// The one-pixel border of that rectangle.
    void frame(int x, int y, int w, int h, Rgb c);
    /// A one-pixel line from (x0, y0) to (x1, y1), both ends included, each pixel blended
    /// with opacity `alpha`.
    void line(int x0, int y0, int x1, int y1, Rgb c, double alpha);
    /// Draws `text` in `font` at its current size with the top of the line at y and the
    /// first character at x; returns the width drawn (as `Font::width`).
    int text(Font &font, int x, int y, const std::string &text, Rgb c);

    /// Writes the canvas as a PNG file at `path` (png_file.h): false with a message that
    /// begins with `path` on failure, the file then being left as it was.
    bool write_png(const std::string &path, std::string &error) const;

private:
    // A glyph's pixel: `coverage` 0 to 255, mixed in with whole-number arithmetic.
    void cover(int x, int y, Rgb c, int coverage);

    int w_, h_;
    std::vector<unsigned char> px_; // 3 bytes a pixel, row by row from the top left
};

} // namespace tavencam::host

#endif
#endif
