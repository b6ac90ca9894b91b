// GDI drawing into a memory bitmap, read back pixel by pixel: fills, rectangles, solid,
// dotted and wide pen lines, text extents and placement, block transfers and object
// rules. The exact checks are those the platform defines exactly, so that they hold on
// the platform (under Wine) and on our own layer alike.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The three colours differ so that pen, brush and untouched background can be told apart; GetPixel
// returns a COLORREF too, so they compare directly.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kInk = RGB(200, 40, 10);
constexpr COLORREF kPaper = RGB(10, 20, 30);

/// A 64 x 48 memory bitmap painted with kPaper.
class Canvas : public ::testing::Test {
protected:
    void SetUp() override {
        screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made compatible with the screen, not with dc: a new memory DC holds a monochrome bitmap,
        // and a bitmap matched to it would lose the colours.
        bitmap = CreateCompatibleBitmap(screen, 64, 48);
        ASSERT_NE(bitmap, nullptr);
        old_bitmap = SelectObject(dc, bitmap);
        fill(0, 0, 64, 48, kPaper);
    }
    void TearDown() override {
        // The bitmap has to leave the DC before it is deleted. A DC from CreateCompatibleDC ends
        // with DeleteDC, one from GetDC with ReleaseDC.
        SelectObject(dc, old_bitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        ReleaseDC(nullptr, screen);
    }
    void fill(int l, int t, int r, int b, COLORREF c) {
        HBRUSH brush = CreateSolidBrush(c);
        const RECT rc{l, t, r, b};
        FillRect(dc, &rc, brush);
        DeleteObject(brush);
    }
    /// Draws a line with a new pen of the style and width, leaving the pen deleted.
    void line(int style, int width, int x0, int y0, int x1, int y1) {
        HPEN pen = CreatePen(style, width, kInk);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, x0, y0, nullptr);
        LineTo(dc, x1, y1);
        SelectObject(dc, old);
        DeleteObject(pen);
    }
    // Outside the bitmap GetPixel returns CLR_INVALID, which equals none of the test colours.
    COLORREF at(int x, int y) { return GetPixel(dc, x, y); }
    // Right and bottom are excluded, as in fill, so (0, 0, 64, 48) covers the whole canvas.
    int count(int l, int t, int r, int b, COLORREF c) {
        int n = 0;
        for (int y = t; y < b; ++y)
            for (int x = l; x < r; ++x)
                if (at(x, y) == c) ++n;
        return n;
    }

    HDC screen = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old_bitmap = nullptr;
};

} // namespace

TEST_F(Canvas, FillRectLeavesOutTheRightAndBottomEdges) {
    fill(10, 5, 20, 9, kInk);
    // Columns 10 to 19 by rows 5 to 8 make 10 x 4 = 40 pixels.
    EXPECT_EQ(count(0, 0, 64, 48, kInk), 40);
    EXPECT_EQ(at(10, 5), kInk);
    EXPECT_EQ(at(19, 8), kInk);
    EXPECT_EQ(at(20, 8), kPaper);
    EXPECT_EQ(at(19, 9), kPaper);
    fill(30, 30, 30, 40, kInk); // empty
    EXPECT_EQ(count(0, 0, 64, 48, kInk), 40);
}

TEST_F(Canvas, OnePixelLinesLeaveOutTheirEndPixel) {
    line(PS_SOLID, 1, 5, 10, 15, 10);
    // Pixels 5 to 14 are drawn and 15 is left out, which makes ten.
    EXPECT_EQ(count(0, 10, 64, 11, kInk), 10);
    EXPECT_EQ(at(5, 10), kInk);
    EXPECT_EQ(at(15, 10), kPaper);
    line(PS_SOLID, 1, 30, 20, 30, 5); // upwards
    // Going up, rows 20 down to 6 are drawn; the end pixel is the one left out whatever the
    // direction.
    EXPECT_EQ(count(30, 0, 31, 48, kInk), 15);
    EXPECT_EQ(at(30, 20), kInk);
    EXPECT_EQ(at(30, 5), kPaper);
    line(PS_SOLID, 1, 40, 30, 45, 35); // diagonal
    for (int i = 0; i < 5; ++i) EXPECT_EQ(at(40 + i, 30 + i), kInk);
    EXPECT_EQ(at(45, 35), kPaper);
    EXPECT_EQ(count(40, 30, 46, 36, kInk), 5);
}

TEST_F(Canvas, DottedPenDrawsThreeOnThreeOff) {
    // In transparent mode the gaps between dots keep what was there before.
    SetBkMode(dc, TRANSPARENT);
    line(PS_DOT, 1, 2, 4, 50, 4);
    // Integer division numbers the groups of three from the start of the line: x 2 to 4 is group 0
    // and inked, x 5 to 7 is group 1 and a gap.
    for (int x = 2; x < 50; ++x) ASSERT_EQ(at(x, 4), ((x - 2) / 3) % 2 == 0 ? kInk : kPaper) << x;
    // In opaque mode the gaps take the background colour, yet the end pixel is still left
    // untouched.
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kBlack);
    line(PS_DOT, 1, 2, 8, 50, 8);
    for (int x = 2; x < 50; ++x) ASSERT_EQ(at(x, 8), ((x - 2) / 3) % 2 == 0 ? kInk : kBlack) << x;
    EXPECT_EQ(at(50, 8), kPaper);
}

TEST_F(Canvas, WidePenCoversTwoRows) {
    line(PS_SOLID, 2, 10, 20, 40, 20);
    // The loop keeps two pixels away from both ends, where the cap shape matters, and asks for two
    // inked rows without fixing which ones.
    for (int x = 12; x < 38; ++x) ASSERT_EQ(count(x, 16, x + 1, 25, kInk), 2) << x;
    EXPECT_EQ(count(0, 0, 64, 15, kInk), 0);
    EXPECT_EQ(count(0, 26, 64, 48, kInk), 0);
}

TEST_F(Canvas, RectangleOutlinesWithThePenAndFillsWithTheBrush) {
    HPEN pen = CreatePen(PS_SOLID, 1, kBlack);
    HBRUSH brush = CreateSolidBrush(kInk);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    Rectangle(dc, 10, 10, 21, 21); // 11 x 11
    // The scan goes one pixel beyond the 10 to 20 square on every side, so paint spilling outside
    // would show.
    for (int y = 9; y <= 21; ++y) {
        for (int x = 9; x <= 21; ++x) {
            COLORREF want = kPaper;
            if (x >= 10 && x <= 20 && y >= 10 && y <= 20)
                want = (x == 10 || x == 20 || y == 10 || y == 20) ? kBlack : kInk;
            ASSERT_EQ(at(x, y), want) << x << "," << y;
        }
    }
    // Both objects leave the DC before they are deleted.
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
}

TEST_F(Canvas, TextExtentsGrowWithTheTextAndInkStaysInsideThem) {
    HFONT font = CreateFontA(13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                             DEFAULT_PITCH | FF_DONTCARE, "Segoe UI");
    ASSERT_NE(font, nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE empty{}, one{}, three{};
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "", 0, &empty));
    GetTextExtentPoint32A(dc, "0", 1, &one);
    GetTextExtentPoint32A(dc, "0.0", 3, &three);
    EXPECT_EQ(empty.cx, 0);
    EXPECT_GT(one.cx, 3);
    EXPECT_GT(three.cx, one.cx);
    EXPECT_EQ(three.cy, 13); // cell height of a font asked for with a positive height
    // Opaque mode would fill the text's box with the background colour, and the scan below would
    // count that as ink.
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kInk);
    TextOutA(dc, 20, 15, "0.0", 3);
    int ink = 0;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            // Anything that isn't paper counts as ink, because smoothed glyph edges are blends
            // that match neither colour exactly.
            if (at(x, y) == kPaper) continue;
            ++ink;
            EXPECT_GE(x, 20);
            EXPECT_LT(x, 20 + three.cx);
            EXPECT_GE(y, 15);
            EXPECT_LT(y, 15 + three.cy);
        }
    }
    // Without this the bounds checks would also pass if no text had been drawn.
    EXPECT_GT(ink, 10);
    SelectObject(dc, old);
    DeleteObject(font);
}

TEST_F(Canvas, BitBltCopiesABlock) {
    fill(0, 0, 8, 8, kInk);
    HDC other = CreateCompatibleDC(dc);
    HBITMAP bits = CreateCompatibleBitmap(screen, 16, 16);
    HGDIOBJ old = SelectObject(other, bits);
    // The 16 x 16 copy takes in the 8 x 8 inked corner and some paper around it, so the edge
    // between x 7 and 8 shows that the block wasn't shifted.
    BitBlt(other, 0, 0, 16, 16, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(other, 7, 7), kInk);
    EXPECT_EQ(GetPixel(other, 8, 7), kPaper);
    // Source pixels 2 to 5 lie wholly inside the ink, so all 4 x 4 = 16 copied pixels are inked.
    BitBlt(dc, 40, 30, 4, 4, other, 2, 2, SRCCOPY);
    EXPECT_EQ(count(40, 30, 44, 34, kInk), 16);
    EXPECT_EQ(at(44, 30), kPaper);
    SelectObject(other, old);
    DeleteObject(bits);
    DeleteDC(other);
}

TEST(Gdi, StockObjectsAndEmptyBitmaps) {
    EXPECT_NE(GetStockObject(BLACK_BRUSH), nullptr);
    EXPECT_NE(GetStockObject(BLACK_PEN), nullptr);
    HDC screen = GetDC(nullptr);
    HBITMAP empty = CreateCompatibleBitmap(screen, 0, 10); // a 1 x 1 bitmap
    EXPECT_NE(empty, nullptr);
    DeleteObject(empty);
    ReleaseDC(nullptr, screen);
}
