// Internal state of the Win32/GDI layer: window classes, windows, GDI objects, DCs, the
// message queue, capture and foreground, and the records tests read. Handles are numbers
// handed out once and looked up in tables, so a stale handle is simply no object.
#ifndef TAVENCAM_WIN32_LAYER_H
#define TAVENCAM_WIN32_LAYER_H

#include <windows.h>
#include <tavencam_win32_test.h>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace tcw {

/// A 32-bit pixel buffer, 0x00RRGGBB words row by row.
struct Surface {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    /// Resizes to w x h, keeping the pixels that still fit; new pixels are black.
    void resize(int w, int h);
    bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    void put(int x, int y, uint32_t pixel) {
        if (contains(x, y)) pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x] = pixel;
    }
    uint32_t at(int x, int y) const {
        return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x];
    }
    /// Fills [left, right) x [top, bottom), clipped.
    void fill(int left, int top, int right, int bottom, uint32_t pixel);
};

/// COLORREF (0x00BBGGRR) to pixel (0x00RRGGBB) and back.
inline uint32_t to_pixel(COLORREF c) {
    return ((c & 0xffu) << 16) | (c & 0xff00u) | ((c >> 16) & 0xffu);
}
inline COLORREF to_colorref(uint32_t p) {
    return ((p & 0xffu) << 16) | (p & 0xff00u) | ((p >> 16) & 0xffu);
}

/// A font as CreateFontA asked for it and the file that draws it.
struct Font {
    int height = 0; ///< lfHeight: > 0 cell height, < 0 character height, 0 default
    int weight = FW_NORMAL;
    bool italic = false;
    std::string face;
    std::string file; ///< "" when no font file was found: text draws nothing
};

struct GdiObject {
    enum class Kind { Pen, Brush, Font, Bitmap };
    Kind kind = Kind::Brush;
    bool stock = false;
    COLORREF color = 0; ///< pen and brush colour
    int style = 0;      ///< pen style (PS_*); brushes: PS_NULL for the hollow brush
    int width = 1;      ///< pen width in pixels
    Font font;
    Surface bitmap;
    int selected = 0;     ///< number of DCs it is selected into
    bool deleted = false; ///< DeleteObject came while it was selected: goes when deselected
};

struct Dc {
    HWND window = nullptr; ///< window DCs draw into the window's client buffer
    bool memory = false;
    uintptr_t pen = 0, brush = 0, font = 0, bitmap = 0;
    COLORREF text_color = 0;
    COLORREF bk_color = 0xffffff;
    int bk_mode = OPAQUE;
    POINT pos{0, 0};
};

struct WindowClass {
    std::string name;
    std::string menu_name;
    WNDCLASSA wc{};
    int windows = 0;
};

struct Window {
    uintptr_t id = 0;
    std::string class_name;
    std::string title;
    WNDPROC proc = nullptr;
    LONG_PTR user_data = 0;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    RECT rect{};
    bool visible = false;
    bool needs_paint = false;
    bool needs_erase = false;
    bool destroying = false;
    bool sized = false; ///< WM_SIZE was sent
    RECT dirty{};
    Surface client;
    std::vector<TcwCall> recording;
    std::vector<TcwCall> last_paint;
    int paint_count = 0;
};

struct State {
    std::vector<WindowClass> classes;
    std::map<uintptr_t, std::unique_ptr<Window>> windows; ///< ordered by creation
    std::map<uintptr_t, std::unique_ptr<GdiObject>> objects;
    std::map<uintptr_t, Dc> dcs;
    std::deque<MSG> posted;
    std::vector<HWND> painting; ///< windows between BeginPaint and EndPaint
    std::vector<TcwMessageBox> message_boxes;
    uintptr_t next_handle = 0x10000;
    HWND foreground = nullptr;
    HWND capture = nullptr;
    DWORD last_error = 0;
    int windows_created = 0;
};

State &state();
uintptr_t new_handle();
Window *find_window(HWND hwnd);
GdiObject *find_object(HGDIOBJ object);
Dc *find_dc(HDC hdc);
/// The stock object of an index (GetStockObject numbering); 21 is the 1 x 1 bitmap every
/// memory DC starts with.
uintptr_t stock_object(int index);
constexpr int kStockBitmap = 21;

/// Client size of a window from its outer size and style.
void frame_size(DWORD style, int &left, int &top, int &right, int &bottom);
int client_width(const Window &w);
int client_height(const Window &w);

/// A DC drawing into the window's client buffer (BeginPaint, GetDC); released with
/// release_dc.
HDC new_window_dc(HWND hwnd);
void release_dc(HDC hdc);

/// Appends a call to the record of the window being painted, if any.
void record(const TcwCall &call);
TcwCall make_call(const char *op);

/// Text through FreeType: finds the file for a face, measures and draws a string.
std::string find_font_file(const std::string &face, int weight, bool italic);
SIZE measure_text(const Font &font, const char *text, int length);
void draw_text(Surface &surface, const Font &font, int x, int y, const char *text, int length,
               COLORREF color);

} // namespace tcw

#endif
