/// Test and host access to the Win32/GDI layer beyond the platform's interface: the pixels
/// of a window's last painted frame, PNG files, the list of windows, the record of drawing
/// calls made while a window painted, the live GDI objects and the record of message boxes.
///
/// Pixels are 0x00RRGGBB words, row by row from the top left. A window's paint record
/// holds every drawing call made on any DC between its BeginPaint and EndPaint, in order;
/// it replaces the previous record when the paint ends.
#ifndef TAVENCAM_WIN32_TEST_H
#define TAVENCAM_WIN32_TEST_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

/// Client buffer of a window: sets width and height and returns the pixels (valid until
/// the window is resized or destroyed); null for no window.
const uint32_t *tcw_window_pixels(HWND hwnd, int *width, int *height);
/// Writes the window's client buffer as an RGB PNG file. 1 on success, 0 otherwise.
int tcw_write_window_png(HWND hwnd, const char *path);
/// Writes width x height pixels as an RGB PNG file. 1 on success, 0 otherwise.
int tcw_write_png(const char *path, int width, int height, const uint32_t *pixels);
/// Reads a PNG file: sets width and height and copies up to `capacity` pixels into
/// `pixels` (may be null to ask for the size). 1 on success, 0 otherwise.
int tcw_read_png(const char *path, int *width, int *height, uint32_t *pixels, size_t capacity);

/// Live windows in creation order: copies up to `capacity` handles, returns how many live.
size_t tcw_windows(HWND *out, size_t capacity);

/// One drawing call of a paint record.
typedef struct TcwCall {
    char op[24];        ///< the API function: "FillRect", "LineTo", "Rectangle", "TextOutA", ...
    int x0, y0, x1, y1; ///< LineTo: from, to; FillRect, Rectangle, BitBlt: the rectangle;
                        ///< TextOutA, MoveToEx, SetPixel: x0, y0; CreatePen etc.: unused
    COLORREF color;     ///< LineTo, Rectangle: pen colour; FillRect, CreateSolidBrush: brush
                        ///< colour; TextOutA: text colour; CreatePen: pen colour
    COLORREF fill;      ///< Rectangle: brush colour
    int style;          ///< pen style (LineTo, Rectangle, CreatePen); SetBkMode: the mode
    int width;          ///< pen width; CreateFontA: height
    int bk_mode;        ///< TextOutA, LineTo: background mode of the DC
    char text[64];      ///< TextOutA: the text; CreateFontA: the face name asked for
} TcwCall;

/// The last completed paint record of a window: sets *calls and returns the count.
size_t tcw_paint_calls(HWND hwnd, const TcwCall **calls);
/// Number of completed paints (BeginPaint ... EndPaint) of the window.
int tcw_paint_count(HWND hwnd);

/// Number of live GDI objects and DCs that are not stock objects.
size_t tcw_live_gdi_objects(void);
/// Path of the font file a font handle draws with; "" when it found none.
const char *tcw_font_file(HFONT font);

/// One recorded MessageBoxA call.
typedef struct TcwMessageBox {
    HWND owner;
    char text[1024];
    char caption[256];
    UINT type;
} TcwMessageBox;

size_t tcw_message_box_count(void);
/// Copies record i into *out; 0 when there is no such record.
int tcw_message_box(size_t index, TcwMessageBox *out);
void tcw_clear_message_boxes(void);

#ifdef __cplusplus
}
#endif

#endif
