// Test helpers that drive a window and read what it shows, through the Win32 API alone,
// so that the same tests run on our own layer and on the platform (under Wine).
#ifndef TAVENCAM_TESTS_CURVE_EDITOR_WINDOW_PROBE_H
#define TAVENCAM_TESTS_CURVE_EDITOR_WINDOW_PROBE_H

#include "curve_editor/editor_geometry.h"

#include <windows.h>

#include <cstdint>
#include <vector>

namespace probe {

/// The client area as it is shown: 0x00RRGGBB words, row by row.
struct Frame {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    /// Pixels of [left, right) x [top, bottom) equal to `rgb`.
    int count(int left, int top, int right, int bottom, uint32_t rgb) const;
    /// Pixels of the box that differ from `rgb` (ink on a background).
    int count_not(int left, int top, int right, int bottom, uint32_t rgb) const;
    /// Smallest box holding every pixel of the area that differs from `background`;
    /// false when there is none.
    bool ink_box(int left, int top, int right, int bottom, uint32_t background, RECT &box) const;
};

constexpr uint32_t rgb(tavencam::Rgb c) {
    return (static_cast<uint32_t>(c.r) << 16) | (static_cast<uint32_t>(c.g) << 8) | c.b;
}

/// Paints pending changes (UpdateWindow) and reads the client area back.
Frame capture(HWND hwnd);
/// Resizes the window so that its client area is width x height.
void set_client_size(HWND hwnd, int width, int height);
/// Client size.
SIZE client_size(HWND hwnd);
/// Sends a mouse message with packed client coordinates; returns its result.
LRESULT mouse(HWND hwnd, UINT message, int x, int y, WPARAM keys = 0);

} // namespace probe

#endif
