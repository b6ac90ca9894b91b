// The curve editor's Win32 glue: the window class, opening and closing editor windows,
// the window procedure, and painting the plot with GDI into an off-screen bitmap that is
// shown with one block transfer. Geometry, layout and mouse logic are in
// editor_geometry.cpp; this file only carries them out with the platform's calls, so it
// builds unchanged against the platform's <windows.h> and against our own layer.
#include "curve_editor/curve_editor.h"
#include "curve_editor/editor_geometry.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace tavencam {

namespace {

/// The context of one open editor window, held as the window's user data.
struct CurveEditorWindow {
    MotionInstance *instance; ///< not owned
    ResponseCurve *curve;     ///< one of the instance's two curves, not owned
};

/// Set once the window class is registered in this process (by us or, with the
/// class-already-exists answer, before us).
bool class_registered = false;

LRESULT CALLBACK curve_editor_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

COLORREF colour(Rgb c) {
    return RGB(c.r, c.g, c.b);
}

/// Signed 16-bit client coordinates of a mouse message.
int mouse_x(LPARAM lparam) {
    // The cast to short keeps the sign. While the mouse is captured it can be left of or above the
    // client area, where x = -5 arrives as 0xFFFB and would otherwise read as 65531.
    return static_cast<short>(
        static_cast<unsigned short>(static_cast<DWORD_PTR>(lparam) & 0xffffu));
}
int mouse_y(LPARAM lparam) {
    return static_cast<short>(
        static_cast<unsigned short>((static_cast<DWORD_PTR>(lparam) >> 16) & 0xffffu));
}

CurveEditorWindow *context_of(HWND hwnd) {
    // Null until `WM_CREATE` has stored the pointer and again after `WM_NCDESTROY` has cleared it,
    // so the window procedure checks it before editing.
    return reinterpret_cast<CurveEditorWindow *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
}

bool register_window_class() {
    if (class_registered) return true;
    HINSTANCE process = GetModuleHandleA(nullptr);
    // A class left by an earlier load of the module would carry a stale procedure.
    UnregisterClassA(kCurveEditorClass, process);
    WNDCLASSA wc{};
    // Without this style Windows sends a second press as another `WM_LBUTTONDOWN`, and the double
    // click that deletes a point would never arrive.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = curve_editor_proc;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = process;
    wc.hIcon = nullptr;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kCurveEditorClass;
    // A class that already exists counts as success, since `open_curve_editor` sets the procedure
    // on each window it creates.
    if (RegisterClassA(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    class_registered = true;
    return true;
}

void notify_host(const CurveEditorWindow &ctx) {
    if (ctx.instance->inst_update != nullptr)
        ctx.instance->inst_update(LWITEMMOTION_HCLASS, ctx.instance);
}

void client_size(HWND hwnd, int &width, int &height) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    width = rc.right - rc.left;
    height = rc.bottom - rc.top;
}

/// A pen or brush selected into a DC for a scope, deselected and deleted at its end.
class Selected {
public:
    // A null object selects nothing, and the destructor then has nothing to restore or delete.
    Selected(HDC dc, HGDIOBJ object) : dc_(dc), object_(object) {
        previous_ = object_ != nullptr ? SelectObject(dc_, object_) : nullptr;
    }
    ~Selected() {
        // The old object goes back first, because GDI objects must not be deleted while they are
        // selected into a DC.
        if (previous_ != nullptr) SelectObject(dc_, previous_);
        if (object_ != nullptr) DeleteObject(object_);
    }
    Selected(const Selected &) = delete;
    Selected &operator=(const Selected &) = delete;

private:
    HDC dc_;
    HGDIOBJ object_;
    HGDIOBJ previous_;
};

void fill(HDC dc, int left, int top, int right, int bottom, Rgb c) {
    HBRUSH brush = CreateSolidBrush(colour(c));
    const RECT r{left, top, right, bottom};
    // `FillRect` leaves out the right and bottom edges, so callers pass left + width and top +
    // height.
    FillRect(dc, &r, brush);
    DeleteObject(brush);
}

void line(HDC dc, int x0, int y0, int x1, int y1) {
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

int text_width(HDC dc, const char *text) {
    // The width is measured in the font selected into the DC at that moment, so the font has to be
    // selected before any label is placed.
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
    return size.cx;
}

void text(HDC dc, int x, int y, const char *s) {
    TextOutA(dc, x, y, s, static_cast<int>(std::strlen(s)));
}

// Later drawing covers earlier drawing: backgrounds, grid, reference line, labels, curve, markers,
// then status and help text. The DC must already have its font and transparent background mode.
void draw_plot(HDC dc, const ResponseCurve &curve, const PlotMapping &map) {
    const PlotArea &a = map.area;
    const EditorPalette &p = kEditorPalette;
    fill(dc, 0, 0, a.width, a.height, p.window_background);
    fill(dc, kPlotLeft, kPlotTop, kPlotLeft + a.pw, kPlotTop + a.ph, p.plot_background);

    {
        Selected pen(dc, CreatePen(PS_SOLID, 1, colour(p.grid)));
        for (int k = 0; k < kGridRows; ++k)
            line(dc, kPlotLeft, grid_row_y(a, k), kPlotLeft + a.pw, grid_row_y(a, k));
        for (int k = 0; k < kGridColumns; ++k)
            line(dc, grid_column_x(a, k), kPlotTop, grid_column_x(a, k), kPlotTop + a.ph);
    }
    {
        // GDI draws the dotted style only with pens at most one pixel wide.
        Selected pen(dc, CreatePen(PS_DOT, 1, colour(p.reference_line)));
        const int y = map.screen_y(1.0);
        line(dc, kPlotLeft, y, kPlotLeft + a.pw, y);
    }

    SetTextColor(dc, colour(p.axis_label));
    for (const ValueLabel &label : kValueLabels)
        text(dc, label.x, grid_row_y(a, label.row) - kValueLabelRise, label.text);
    for (XLabel which : {XLabel::Min, XLabel::Max, XLabel::Middle}) {
        char label[kEditorTextSize];
        format_x_label(map, which, label);
        text(dc, x_label_left(map, which, text_width(dc, label)), x_label_top(a), label);
    }

    // With fewer than two points no curve or markers are drawn, and the plot shows just the grid,
    // labels and help text.
    if (curve.count >= 2) {
        {
            Selected pen(dc, CreatePen(PS_SOLID, 2, colour(p.curve)));
            const int n = curve_sample_count(a);
            for (int i = 0; i <= n; ++i) {
                int x = 0, y = 0;
                curve_sample(curve, map, i, x, y);
                // The first sample only sets the current position; each later one draws a segment
                // from the sample before it.
                if (i == 0)
                    MoveToEx(dc, x, y, nullptr);
                else
                    LineTo(dc, x, y);
            }
        }
        Selected outline(dc, CreatePen(PS_SOLID, 1, colour(p.marker_outline)));
        HBRUSH point_brush = CreateSolidBrush(colour(p.point));
        HBRUSH selected_brush = CreateSolidBrush(colour(p.selected_point));
        // The DC's own brush is remembered here, because the loop keeps swapping the two marker
        // brushes and both must be out of the DC before they are deleted.
        const HGDIOBJ previous_brush = SelectObject(dc, point_brush);
        const int count = curve_point_count(curve);
        for (int i = 0; i < count; ++i) {
            const int px = map.screen_x(curve.points[i].x);
            const int py = map.screen_y(curve.points[i].value);
            SelectObject(dc, i == curve.selected ? selected_brush : point_brush);
            // `Rectangle` leaves out the right and bottom edges, so the added 1 centres the marker
            // on its point: px = 100 covers columns 95 to 105.
            Rectangle(dc, px - kMarkerHalfSize, py - kMarkerHalfSize, px + kMarkerHalfSize + 1,
                      py + kMarkerHalfSize + 1);
        }
        SelectObject(dc, previous_brush);
        DeleteObject(point_brush);
        DeleteObject(selected_brush);
    }

    char status[kEditorTextSize];
    if (format_status(curve, status)) {
        SetTextColor(dc, colour(p.status_text));
        text(dc, status_left(a, text_width(dc, status)), text_line_top(a), status);
    }
    SetTextColor(dc, colour(p.help_text));
    text(dc, kPlotLeft, text_line_top(a), kHelpText);
}

void paint(HWND hwnd, const CurveEditorWindow *ctx) {
    PAINTSTRUCT ps{};
    // Each way out of this function calls `EndPaint`. `BeginPaint` also validates the update
    // region; if that were skipped, Windows would keep sending `WM_PAINT`.
    HDC hdc = BeginPaint(hwnd, &ps);
    if (ctx == nullptr || ctx->curve == nullptr || hdc == nullptr) {
        EndPaint(hwnd, &ps);
        return;
    }
    int width = 0, height = 0;
    client_size(hwnd, width, height);
    // A client area without width or height, as in a minimised window, has nothing to draw, so no
    // memory DC or bitmap is made for it.
    HDC mem = width > 0 && height > 0 ? CreateCompatibleDC(hdc) : nullptr;
    // The bitmap is made compatible with the window's DC. A fresh memory DC holds a monochrome
    // bitmap, and one made to match it would lose the colours.
    HBITMAP bitmap = mem != nullptr ? CreateCompatibleBitmap(hdc, width, height) : nullptr;
    if (bitmap == nullptr) {
        if (mem != nullptr) DeleteDC(mem);
        EndPaint(hwnd, &ps);
        return;
    }
    const HGDIOBJ previous_bitmap = SelectObject(mem, bitmap);
    // Transparent everywhere: text backgrounds and the gaps of the dotted line.
    SetBkMode(mem, TRANSPARENT);
    HFONT font = CreateFontA(kEditorFontHeight, 0, 0, 0, kEditorFontWeight, FALSE, FALSE, FALSE,
                             ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_DONTCARE, kEditorFontFace);
    const HGDIOBJ previous_font = font != nullptr ? SelectObject(mem, font) : nullptr;

    draw_plot(mem, *ctx->curve, plot_mapping(*ctx->curve, width, height));
    // The finished picture reaches the window in one copy, so the background is never visible
    // before the plot is drawn over it.
    BitBlt(hdc, 0, 0, width, height, mem, 0, 0, SRCCOPY);

    // Cleanup runs backwards: font and bitmap are deselected before they are deleted, and the
    // memory DC goes last.
    if (previous_font != nullptr) SelectObject(mem, previous_font);
    if (font != nullptr) DeleteObject(font);
    SelectObject(mem, previous_bitmap);
    DeleteObject(bitmap);
    DeleteDC(mem);
    EndPaint(hwnd, &ps);
}

/// Carries out what a mouse action asks for; the message's result is 0.
LRESULT apply(HWND hwnd, const CurveEditorWindow &ctx, const EditOutcome &out) {
    if (out.notify) notify_host(ctx);
    if (out.capture) SetCapture(hwnd);
    if (out.release) ReleaseCapture();
    // This only marks the window for painting; the picture follows with a later `WM_PAINT`. FALSE
    // asks for no background erase, since `paint` covers the whole client area.
    if (out.invalidate) InvalidateRect(hwnd, nullptr, FALSE);
    return 0;
}

// The mapping is rebuilt from the current client size and curve for each mouse message, so it
// agrees with what the next paint will use.
PlotMapping mapping_of(HWND hwnd, const ResponseCurve &curve) {
    int width = 0, height = 0;
    client_size(hwnd, width, height);
    return plot_mapping(curve, width, height);
}

LRESULT CALLBACK curve_editor_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    CurveEditorWindow *ctx = context_of(hwnd);
    const bool editing = ctx != nullptr && ctx->curve != nullptr;
    switch (message) {
    case WM_CREATE: {
        const auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lparam);
        // `lpCreateParams` is the context pointer that `open_curve_editor` passed as the last
        // argument of `CreateWindowExA`.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
        return 0;
    }
    case WM_SIZE:
        // A new size changes the scale of the whole plot, so everything is repainted and not just
        // the newly exposed strip.
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_PAINT:
        paint(hwnd, ctx);
        return 0;
    case WM_ERASEBKGND:
        // A nonzero result says the background is dealt with, which keeps Windows from filling it
        // with the class brush and causing flicker.
        return 1;
    case WM_GETMINMAXINFO: {
        auto *info = reinterpret_cast<MINMAXINFO *>(lparam);
        info->ptMinTrackSize.x = kEditorMinWidth;
        info->ptMinTrackSize.y = kEditorMinHeight;
        return 0;
    }
    case WM_CLOSE:
        // Cleared before the window goes, so that the curve does not keep a handle to a destroyed
        // window and the next open creates a new one.
        if (editing) ctx->curve->editor_window = nullptr;
        DestroyWindow(hwnd);
        return 0;
    case WM_NCDESTROY:
        // This is the last message a window gets, so the context is released here whichever way
        // the window was closed. The user data is cleared first, leaving no pointer to freed
        // memory.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        std::free(ctx);
        return 0;
    case WM_LBUTTONDOWN:
        if (!editing) break;
        return apply(hwnd, *ctx,
                     press_curve(*ctx->curve, mapping_of(hwnd, *ctx->curve), mouse_x(lparam),
                                 mouse_y(lparam)));
    case WM_MOUSEMOVE: {
        if (!editing) break;
        const EditOutcome out =
            drag_curve(*ctx->curve, mapping_of(hwnd, *ctx->curve), mouse_x(lparam), mouse_y(lparam),
                       (wparam & MK_LBUTTON) != 0);
        if (!out.handled) break;
        return apply(hwnd, *ctx, out);
    }
    case WM_LBUTTONUP:
        if (!editing) break;
        return apply(hwnd, *ctx, release_curve(*ctx->curve));
    // Windows sends down, up, double click, up. The first press has therefore already run
    // `press_curve`, and its release has cleared the selection, before this message arrives.
    case WM_LBUTTONDBLCLK:
        if (!editing) break;
        return apply(hwnd, *ctx,
                     double_click_curve(*ctx->curve, mapping_of(hwnd, *ctx->curve), mouse_x(lparam),
                                        mouse_y(lparam)));
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

} // namespace

void open_curve_editor(MotionInstance *inst, ResponseCurve *curve, const char *title) {
    if (inst == nullptr || curve == nullptr) return;
    HWND open = static_cast<HWND>(curve->editor_window);
    // `IsWindow` guards against a stored handle whose window no longer exists; in that case a new
    // window is opened.
    if (open != nullptr && IsWindow(open)) {
        SetForegroundWindow(open);
        return;
    }
    if (!register_window_class()) return;
    // The window procedure releases this with `std::free`, so it has to come from `malloc`.
    auto *ctx = static_cast<CurveEditorWindow *>(std::malloc(sizeof(CurveEditorWindow)));
    if (ctx == nullptr) return;
    ctx->instance = inst;
    ctx->curve = curve;
    HWND hwnd = CreateWindowExA(
        WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kCurveEditorClass,
        title != nullptr ? title : kCurveEditorDefaultTitle,
        WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX, CW_USEDEFAULT, CW_USEDEFAULT,
        kEditorWindowWidth, kEditorWindowHeight, nullptr, nullptr, GetModuleHandleA(nullptr), ctx);
    if (hwnd == nullptr) {
        std::free(ctx);
        return;
    }
    // A class that was already registered may carry another procedure, which would also have
    // received `WM_CREATE`. Setting both the procedure and the context here makes the window work
    // in either case.
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(curve_editor_proc));
    SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(ctx));
    curve->editor_window = hwnd;
    ShowWindow(hwnd, SW_SHOW);
    // Sends the first `WM_PAINT` at once, so the procedure and context must be in place before
    // this call.
    UpdateWindow(hwnd);
}

void close_curve_editor(ResponseCurve *curve) {
    if (curve == nullptr || curve->editor_window == nullptr) return;
    HWND hwnd = static_cast<HWND>(curve->editor_window);
    // `DestroyWindow` sends `WM_NCDESTROY` before it returns, which frees the context. It does not
    // send `WM_CLOSE`, so `editor_window` has to be cleared here.
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    curve->editor_window = nullptr;
}

} // namespace tavencam
