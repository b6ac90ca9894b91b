// What only our own layer offers beyond the platform's interface: the message box record,
// the list of windows, window pictures as PNG files, the paint record, the pending paints
// a host loop picks up, and the font fallback.
#ifndef _WIN32
#include <tavencam_win32_test.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char *kClass = "TcwLayerProbe";

// The rectangle covers x 2 to 5 and y 3 to 4, leaving pixel (0, 0) to show the erased background.
// BeginPaint also validates the window; without it the paint would stay pending and the message
// loop would get it again.
LRESULT CALLBACK paint_red(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
        const RECT r{2, 3, 6, 5};
        FillRect(dc, &r, brush);
        DeleteObject(brush);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

HWND make_window() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = paint_red;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = kClass;
    RegisterClassA(&wc);
    // A popup without border or caption has a client area as large as the window, so its picture
    // is exactly 10 x 8.
    return CreateWindowExA(0, kClass, "layer", WS_POPUP, 0, 0, 10, 8, nullptr, nullptr, nullptr,
                           nullptr);
}

} // namespace

TEST(Layer, MessageBoxesAreRecorded) {
    // The record outlives a single test, so it is emptied first to make this box number 0.
    tcw_clear_message_boxes();
    EXPECT_EQ(MessageBoxA(nullptr, "Tavencam v2\nhand-held motion", "About",
                          MB_OK | MB_ICONINFORMATION | MB_TOPMOST),
              IDOK);
    ASSERT_EQ(tcw_message_box_count(), 1u);
    TcwMessageBox box{};
    ASSERT_EQ(tcw_message_box(0, &box), 1);
    EXPECT_STREQ(box.text, "Tavencam v2\nhand-held motion");
    EXPECT_STREQ(box.caption, "About");
    // MB_OK is zero and therefore leaves no bit in the recorded type.
    EXPECT_EQ(box.type, UINT(MB_ICONINFORMATION | MB_TOPMOST));
    // An index past the last box gives 0.
    EXPECT_EQ(tcw_message_box(1, &box), 0);
    tcw_clear_message_boxes();
    EXPECT_EQ(tcw_message_box_count(), 0u);
}

TEST(Layer, WindowsArePaintedByAHostLoopListedAndWrittenAsPng) {
    HWND w = make_window();
    ASSERT_NE(w, nullptr);
    // The first call, without a buffer, returns the number of windows; the second fills the list,
    // newest window last.
    std::vector<HWND> all(tcw_windows(nullptr, 0));
    tcw_windows(all.data(), all.size());
    EXPECT_EQ(all.back(), w);

    ShowWindow(w, SW_SHOW);
    int painted = 0;
    MSG msg;
    // This stands in for the host's loop. The limit of five ends it if the window were never
    // validated and kept asking for paint.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE) && painted < 5) {
        DispatchMessageA(&msg);
        ++painted;
    }
    EXPECT_EQ(painted, 1);
    EXPECT_EQ(tcw_paint_count(w), 1);

    int width = 0, height = 0;
    const uint32_t *pixels = tcw_window_pixels(w, &width, &height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 10);
    EXPECT_EQ(height, 8);
    // Pixels are stored row by row, so this is x 2, y 3, the rectangle's first pixel. Red sits in
    // the high byte here, whereas a COLORREF keeps it in the low one.
    EXPECT_EQ(pixels[3 * 10 + 2], 0xff0000u);
    EXPECT_EQ(pixels[0], 0u); // erased with the class brush

    const TcwCall *calls = nullptr;
    const size_t n = tcw_paint_calls(w, &calls);
    std::vector<std::string> ops;
    for (size_t i = 0; i < n; ++i) ops.emplace_back(calls[i].op);
    // The first FillRect is the background erase done inside BeginPaint; the second is the window
    // procedure's own.
    const std::vector<std::string> expected = {"BeginPaint", "FillRect",     "CreateSolidBrush",
                                               "FillRect",   "DeleteObject", "EndPaint"};
    EXPECT_EQ(ops, expected);

    const std::string path = ::testing::TempDir() + "layer_window.png";
    ASSERT_EQ(tcw_write_window_png(w, path.c_str()), 1);
    // 80 is 10 x 8, one entry for each pixel of the window.
    std::vector<uint32_t> back(80);
    ASSERT_EQ(tcw_read_png(path.c_str(), &width, &height, back.data(), back.size()), 1);
    EXPECT_EQ(back, std::vector<uint32_t>(pixels, pixels + 80));
    EXPECT_EQ(tcw_write_window_png(w, (::testing::TempDir() + "missing/dir.png").c_str()), 0);
    DestroyWindow(w);
    EXPECT_EQ(tcw_window_pixels(w, &width, &height), nullptr);
}

TEST(Layer, ObjectDeletedWhileSelectedGoesWhenDeselected) {
    HDC dc = CreateCompatibleDC(nullptr);
    // Counted after the DC is made, so only the pen can change the number.
    const size_t before = tcw_live_gdi_objects();
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ old = SelectObject(dc, pen);
    // Deletion reports success at once, but the pen stays alive while the DC still uses it;
    // selecting the old pen back lets it go.
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_EQ(tcw_live_gdi_objects(), before + 1);
    SelectObject(dc, old);
    EXPECT_EQ(tcw_live_gdi_objects(), before);
    DeleteDC(dc);
}

TEST(Layer, SegoeUiFallsBackToDejaVuSans) {
    HFONT font = CreateFontA(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, 0, 0,
                             CLEARTYPE_QUALITY, 0, "Segoe UI");
    const std::string file = tcw_font_file(font);
    // Only the file name is compared, since the folder of the font differs between systems.
    EXPECT_NE(file.find("DejaVuSans.ttf"), std::string::npos) << file;
    DeleteObject(font);
}
#endif
