// Reading a window's client area: on the platform through a DC of the window copied into
// a 32-bit DIB, on our own layer from the window's client buffer.
#include "window_probe.h"

#ifndef _WIN32
#include <tavencam_win32_test.h>
#endif

#include <cstring>

namespace probe {

// Drives a window with resizes and mouse messages, and reads its client area into a Frame that
// later paints do not change. capture fills the Frame by one of two routes, a GDI copy on the
// platform or the layer's own buffer, and both give rows from the top down. The pixel scans then
// work on that copy alone. Their boxes leave out the right and bottom edges and are clipped pixel
// by pixel before at() is called, as at() checks no bounds.
int Frame::count(int left, int top, int right, int bottom, uint32_t value) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (x >= 0 && y >= 0 && x < width && y < height && at(x, y) == value) ++n;
    return n;
}

// Pixels outside the frame count neither here nor in count(), so the two add up to the clipped
// area of the box.
int Frame::count_not(int left, int top, int right, int bottom, uint32_t value) const {
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (x >= 0 && y >= 0 && x < width && y < height && at(x, y) != value) ++n;
    return n;
}

bool Frame::ink_box(int left, int top, int right, int bottom, uint32_t background,
                    RECT &box) const {
    bool any = false;
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (x < 0 || y < 0 || x >= width || y >= height || at(x, y) == background) continue;
            // The first differing pixel seeds the box, which stays untouched if there is none. Ink
            // at (5, 2) and then (3, 4) gives {5, 2, 6, 3} and then {3, 2, 6, 5}.
            if (!any) box = RECT{x, y, x + 1, y + 1};
            any = true;
            if (x < box.left) box.left = x;
            if (y < box.top) box.top = y;
            if (x + 1 > box.right) box.right = x + 1;
            if (y + 1 > box.bottom) box.bottom = y + 1;
        }
    }
    return any;
}

SIZE client_size(HWND hwnd) {
    RECT rc{};
    GetClientRect(hwnd, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

void set_client_size(HWND hwnd, int width, int height) {
    RECT outer{}, inner{};
    GetWindowRect(hwnd, &outer);
    GetClientRect(hwnd, &inner);
    // SetWindowPos takes the outer size, so the borders and caption are measured and added. An
    // outer width of 520 around a client width of 504 adds 16.
    const int frame_w = (outer.right - outer.left) - (inner.right - inner.left);
    const int frame_h = (outer.bottom - outer.top) - (inner.bottom - inner.top);
    SetWindowPos(hwnd, nullptr, 0, 0, width + frame_w, height + frame_h,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// SendMessageA returns after the window procedure has run, so its effects can be checked at once.
LRESULT mouse(HWND hwnd, UINT message, int x, int y, WPARAM keys) {
    return SendMessageA(hwnd, message, keys, MAKELPARAM(x, y));
}

Frame capture(HWND hwnd) {
    UpdateWindow(hwnd);
    Frame f;
#ifdef _WIN32
    const SIZE size = client_size(hwnd);
    f.width = size.cx;
    f.height = size.cy;
    f.pixels.assign(static_cast<size_t>(f.width) * f.height, 0u);
    HDC window = GetDC(hwnd);
    HDC mem = CreateCompatibleDC(window);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = f.width;
    info.bmiHeader.biHeight = -f.height; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HBITMAP dib = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, f.width, f.height, window, 0, 0, SRCCOPY);
    // GDI may batch drawing calls; without the flush the bits could be read before the copy has
    // landed.
    GdiFlush();
    const auto *words = static_cast<const uint32_t *>(bits);
    // The top byte of a 32-bit BI_RGB pixel carries no colour, so it is cleared to compare equal
    // with rgb().
    for (size_t i = 0; i < f.pixels.size(); ++i) f.pixels[i] = words[i] & 0xffffffu;
    // A bitmap cannot be deleted properly while selected into a DC, and deleting it frees `bits`,
    // so this follows the copy.
    SelectObject(mem, previous);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(hwnd, window);
#else
    const uint32_t *pixels = tcw_window_pixels(hwnd, &f.width, &f.height);
    if (pixels != nullptr)
        f.pixels.assign(pixels, pixels + static_cast<size_t>(f.width) * f.height);
#endif
    return f;
}

} // namespace probe
