// GDI of the Win32/GDI layer: stock and created objects, memory and window DCs, fills,
// rectangles, pen lines, text, block transfers, and the paint record of drawing calls.
//
// Index
//   Internal helpers       stock objects, handle lookup, the selected-object slots, pixel
//                          stamping and the cosmetic pen's line walk
//   Surface and state      surface resizing and fills, the layer's object and DC tables,
//                          window DCs, the paint record
//   Objects and DCs        GetStockObject, CreateCompatibleDC/Bitmap, SelectObject,
//                          DeleteObject, DeleteDC, CreateSolidBrush, CreatePen
//   Drawing state          SetBkMode, SetBkColor, SetTextColor
//   Drawing                FillRect, Rectangle, MoveToEx, LineTo, TextOutA,
//                          GetTextExtentPoint32A, GetPixel, SetPixel
//   Test probes            live object count, a font's file
#include "layer.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace tcw {

namespace {

// Bitmaps larger than this many pixels are refused, as the platform refuses what it
// cannot allocate.
constexpr long long kMaxBitmapPixels = 1LL << 26;

// GDI's cosmetic dash patterns, in pixels on and off.
struct DashPattern {
    // Entries of runs in use. Even indexes are drawn and odd ones are gaps, and the walk in
    // draw_line wraps back to index 0 after count entries.
    int count;
    int runs[4];
};
// A dash repeats every 18 + 6 = 24 pixels. The two trailing zeros lie beyond count, so they are
// never loaded as a run length.
constexpr DashPattern kDash{2, {18, 6, 0, 0}};
constexpr DashPattern kDot{2, {3, 3, 0, 0}};

// The handle is 0x1000 plus the index, the same sum stock_object computes, so the two must change
// together. The stock flag keeps DeleteObject from marking or erasing the entry.
void add_stock(State &s, int index, GdiObject::Kind kind, COLORREF color, int style) {
    auto o = std::make_unique<GdiObject>();
    o->kind = kind;
    o->stock = true;
    o->color = color;
    o->style = style;
    if (kind == GdiObject::Kind::Font) {
        o->font.height = index == SYSTEM_FONT ? 16 : -11;
        o->font.weight = index == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        o->font.face = "DejaVu Sans";
        o->font.file = find_font_file(o->font.face, o->font.weight, false);
    }
    // A fresh memory DC has this single pixel selected, so it has a surface to draw into before
    // the caller selects a bitmap.
    if (kind == GdiObject::Kind::Bitmap) o->bitmap.resize(1, 1);
    s.objects.emplace(static_cast<uintptr_t>(0x1000 + index), std::move(o));
}

// Works on the State passed in and must not call state(): it runs inside the initialiser of
// state()'s static, and entering that again before it finishes is undefined.
void add_stock_objects(State &s) {
    using K = GdiObject::Kind;
    add_stock(s, WHITE_BRUSH, K::Brush, RGB(255, 255, 255), 0);
    add_stock(s, 1, K::Brush, RGB(192, 192, 192), 0);
    add_stock(s, 2, K::Brush, RGB(128, 128, 128), 0);
    add_stock(s, 3, K::Brush, RGB(64, 64, 64), 0);
    add_stock(s, BLACK_BRUSH, K::Brush, RGB(0, 0, 0), 0);
    // For a brush, PS_NULL means paint nothing. FillRect and Rectangle test the style, so the
    // color of 0 here does not come out as black.
    add_stock(s, NULL_BRUSH, K::Brush, 0, PS_NULL);
    add_stock(s, WHITE_PEN, K::Pen, RGB(255, 255, 255), PS_SOLID);
    add_stock(s, BLACK_PEN, K::Pen, RGB(0, 0, 0), PS_SOLID);
    add_stock(s, NULL_PEN, K::Pen, 0, PS_NULL);
    add_stock(s, SYSTEM_FONT, K::Font, 0, 0);
    add_stock(s, DEFAULT_GUI_FONT, K::Font, 0, 0);
    add_stock(s, kStockBitmap, K::Bitmap, 0, 0);
}

// The table owns the object. The pointer is good only until the entry is erased, which
// DeleteObject or the last unselect can do.
GdiObject *object_at(uintptr_t handle) {
    auto &objects = state().objects;
    const auto it = objects.find(handle);
    return it == objects.end() ? nullptr : it->second.get();
}

/// The pixels a DC draws into, or null (a window that is gone).
Surface *target(Dc &dc) {
    // The window is looked up at every call instead of being kept as a pointer, so a DC that
    // outlives its window gets null here.
    if (!dc.memory) {
        Window *w = find_window(dc.window);
        return w == nullptr ? nullptr : &w->client;
    }
    GdiObject *bitmap = object_at(dc.bitmap);
    return bitmap == nullptr ? nullptr : &bitmap->bitmap;
}

// Returns a reference so that SelectObject can read the old handle and write the new one in the
// same place. Bitmap leaves the switch and takes the final return.
uintptr_t &slot_for(Dc &dc, GdiObject::Kind kind) {
    switch (kind) {
    case GdiObject::Kind::Pen:
        return dc.pen;
    case GdiObject::Kind::Brush:
        return dc.brush;
    case GdiObject::Kind::Font:
        return dc.font;
    case GdiObject::Kind::Bitmap:
        break;
    }
    return dc.bitmap;
}

/// One DC lets go of an object; an object deleted while selected goes now.
void unselect(uintptr_t handle) {
    GdiObject *o = object_at(handle);
    if (o == nullptr) return;
    // The count drops first, then the deleted mark is tested. An object selected in two DCs and
    // then deleted goes from 2 to 1 and stays, and is erased when the second DC lets go.
    if (--o->selected <= 0 && o->deleted) state().objects.erase(handle);
}

// Lowers the counts but leaves the handles in the slots, so the DC must be erased right
// afterwards, as release_dc does. A second pass would count the same objects down twice.
void deselect_all(Dc &dc) {
    for (uintptr_t h : {dc.pen, dc.brush, dc.font, dc.bitmap}) unselect(h);
}

// Stores a copy of the DC and adds one selection to each object in its slots. deselect_all takes
// the same four back, which keeps the counts balanced over the DC's life.
HDC new_dc(const Dc &dc) {
    const uintptr_t h = new_handle();
    Dc &stored = state().dcs[h] = dc;
    for (uintptr_t o : {stored.pen, stored.brush, stored.font, stored.bitmap})
        if (GdiObject *obj = object_at(o)) ++obj->selected;
    return reinterpret_cast<HDC>(h);
}

void copy_text(char *to, size_t size, const char *from, int length) {
    // A negative length means the text ends at its terminator. The size must be at least 1,
    // because size - 1 is unsigned and one byte is kept for the final zero; with size 8 and length
    // 10, seven bytes are copied.
    size_t n = length < 0 ? std::strlen(from) : static_cast<size_t>(length);
    n = std::min(n, size - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
}

/// Stamps the square (or, from width 4, the disc) of a wide pen centred on a pixel.
void stamp(Surface &s, int x, int y, int width, uint32_t pixel) {
    // Width 3 covers offsets -1 to 1. Width 4 covers -2 to 1, so an even pen reaches one pixel
    // further to the left and top.
    const int start = -(width / 2);
    for (int dy = start; dy < start + width; ++dy) {
        for (int dx = start; dx < start + width; ++dx) {
            if (width >= 4) {
                // Measures from the middle of the stamp to the middle of the pixel. At width 4 the
                // offsets become -1.5, -0.5, 0.5 and 1.5; a corner gives 4.5, above the limit of
                // 4, so the four corners drop out and 12 pixels remain.
                const double cx = dx + 0.5 - (width % 2 == 0 ? 0.0 : 0.5);
                const double cy = dy + 0.5 - (width % 2 == 0 ? 0.0 : 0.5);
                if (cx * cx + cy * cy > width * width / 4.0) continue;
            }
            s.put(x + dx, y + dy, pixel);
        }
    }
}

/// A pen line from (x0, y0) towards (x1, y1). Cosmetic lines step pixel by pixel along
/// the major axis and leave out the end pixel; wide lines are solid and include both ends.
void draw_line(Surface &s, const GdiObject &pen, const Dc &dc, int x0, int y0, int x1, int y1) {
    if (pen.style == PS_NULL) return;
    const uint32_t ink = to_pixel(pen.color);
    const uint32_t bk = to_pixel(dc.bk_color);
    const int dx = std::abs(x1 - x0), dy = std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    const int steps = std::max(dx, dy);
    const bool wide = pen.width > 1;
    // Stays null for a solid line. Wide pens and styles other than PS_DOT and PS_DASH take that
    // path.
    const DashPattern *dash = nullptr;
    if (!wide && pen.style == PS_DOT) dash = &kDot;
    if (!wide && pen.style == PS_DASH) dash = &kDash;
    // The pattern position is local, so each line starts again at the beginning of its first drawn
    // run.
    int run = 0, run_left = dash != nullptr ? dash->runs[0] : 0;
    int x = x0, y = y0;
    // Bresenham error term. From (0, 0) to (4, 2) it starts at 2, and the pixels drawn are (0, 0),
    // (1, 0), (2, 1) and (3, 1); the walk then stands on (4, 2) without drawing it.
    int err = (dx > dy ? dx : -dy) / 2;
    // With equal end points steps is 0: a wide pen still stamps once, while a cosmetic pen has
    // last = -1 and draws nothing.
    const int last = wide ? steps : steps - 1;
    for (int i = 0; i <= last; ++i) {
        if (wide) {
            stamp(s, x, y, pen.width, ink);
        } else if (dash == nullptr || run % 2 == 0) {
            // Gap pixels take the background colour only in OPAQUE mode; in TRANSPARENT mode they
            // keep what was there.
            s.put(x, y, ink);
        } else if (dc.bk_mode == OPAQUE) {
            s.put(x, y, bk);
        }
        // Counts steps along the major axis, not true length, so a diagonal dash has as many
        // pixels as a horizontal one but covers more distance.
        if (dash != nullptr && --run_left == 0) {
            run = (run + 1) % dash->count;
            run_left = dash->runs[run];
        }
        // Both tests need the error from before this step. Testing err after the x move has
        // changed it would alter when y moves.
        const int e = err;
        if (e > -dx) {
            err -= dy;
            x += sx;
        }
        if (e < dy) {
            err += dx;
            y += sy;
        }
    }
}

} // namespace

// Keeps the overlapping top left part and sets new pixels to 0. Negative sizes become 0, which
// gives an empty surface.
void Surface::resize(int w, int h) {
    w = std::max(0, w);
    h = std::max(0, h);
    std::vector<uint32_t> next(static_cast<size_t>(w) * static_cast<size_t>(h), 0u);
    for (int y = 0; y < std::min(h, height); ++y)
        for (int x = 0; x < std::min(w, width); ++x)
            next[static_cast<size_t>(y) * static_cast<size_t>(w) + x] = at(x, y);
    // The old pixels and width must stay in place until the copy above is done, since the rows are
    // read at the old width and written at the new one.
    pixels = std::move(next);
    width = w;
    height = h;
}

// The right and bottom edges are exclusive. After clipping, a rectangle that is empty, reversed or
// fully outside leaves both loops without a pass.
void Surface::fill(int left, int top, int right, int bottom, uint32_t pixel) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, width);
    bottom = std::min(bottom, height);
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) pixels[static_cast<size_t>(y) * width + x] = pixel;
}

State &state() {
    static State *s = [] {
        // The static pointer is set only after the stock objects are in the table, so no caller
        // gets a State without them.
        auto *created = new State; // lives as long as the process, like the platform's
        add_stock_objects(*created);
        return created;
    }();
    return *s;
}

uintptr_t new_handle() {
    State &s = state();
    // Handles only count up here, so a stale handle finds nothing instead of a newer object. DCs
    // and GDI objects draw from the same counter.
    const uintptr_t h = s.next_handle;
    s.next_handle += 4;
    return h;
}

GdiObject *find_object(HGDIOBJ object) {
    return object_at(reinterpret_cast<uintptr_t>(object));
}

Dc *find_dc(HDC hdc) {
    auto &dcs = state().dcs;
    const auto it = dcs.find(reinterpret_cast<uintptr_t>(hdc));
    return it == dcs.end() ? nullptr : &it->second;
}

// Only computes the number and does not check that such an object exists; GetStockObject does that
// lookup.
uintptr_t stock_object(int index) {
    return static_cast<uintptr_t>(0x1000 + index);
}

// The bitmap slot is not set, because target() sends a window DC's drawing to the window's client
// surface.
HDC new_window_dc(HWND hwnd) {
    Dc dc;
    dc.window = hwnd;
    dc.pen = stock_object(BLACK_PEN);
    dc.brush = stock_object(WHITE_BRUSH);
    dc.font = stock_object(SYSTEM_FONT);
    return new_dc(dc);
}

void release_dc(HDC hdc) {
    Dc *dc = find_dc(hdc);
    if (dc == nullptr) return;
    // Must come before the erase, since the handles to let go of are read from the DC's own entry.
    deselect_all(*dc);
    state().dcs.erase(reinterpret_cast<uintptr_t>(hdc));
}

TcwCall make_call(const char *op) {
    // Zeroes the whole record, so fields a caller leaves unset read as 0 in the paint record.
    TcwCall c{};
    copy_text(c.op, sizeof c.op, op, -1);
    return c;
}

void record(const TcwCall &call) {
    State &s = state();
    // Calls are kept only while a window is being painted, and they go to the innermost one. The
    // target DC plays no part, so drawing into a memory DC during a paint is recorded too.
    if (s.painting.empty()) return;
    if (Window *w = find_window(s.painting.back())) w->recording.push_back(call);
}

} // namespace tcw

using namespace tcw;

extern "C" {

HGDIOBJ WINAPI GetStockObject(int index) {
    const uintptr_t h = stock_object(index);
    return object_at(h) != nullptr ? reinterpret_cast<HGDIOBJ>(h) : nullptr;
}

HDC WINAPI CreateCompatibleDC(HDC) {
    Dc dc;
    dc.memory = true;
    dc.pen = stock_object(BLACK_PEN);
    dc.brush = stock_object(WHITE_BRUSH);
    dc.font = stock_object(SYSTEM_FONT);
    // Several memory DCs can hold the stock bitmap at once; SelectObject exempts stock objects
    // from its one DC rule.
    dc.bitmap = stock_object(kStockBitmap);
    record(make_call("CreateCompatibleDC"));
    return new_dc(dc);
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC, int width, int height) {
    TcwCall c = make_call("CreateCompatibleBitmap");
    c.x1 = width;
    c.y1 = height;
    // Recorded before the size check, so a refused request also shows up in the paint record.
    record(c);
    // The product is taken in long long so that two large ints cannot overflow. 8192 x 8192 is
    // exactly the limit of 2^26 pixels and is accepted.
    if (width < 0 || height < 0 ||
        static_cast<long long>(width) * static_cast<long long>(height) > kMaxBitmapPixels)
        return nullptr;
    auto o = std::make_unique<GdiObject>();
    o->kind = GdiObject::Kind::Bitmap;
    // as the platform does, an empty size gives a 1 x 1 bitmap
    o->bitmap.resize(width == 0 || height == 0 ? 1 : width, width == 0 || height == 0 ? 1 : height);
    const uintptr_t h = new_handle();
    state().objects.emplace(h, std::move(o));
    return reinterpret_cast<HBITMAP>(h);
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ object) {
    Dc *dc = find_dc(hdc);
    GdiObject *o = find_object(object);
    if (dc == nullptr || o == nullptr) return nullptr;
    if (o->kind == GdiObject::Kind::Bitmap) {
        // a bitmap goes into one memory DC at a time
        if (!dc->memory) return nullptr;
        // Selecting a bitmap again into the DC that already holds it is allowed; only another DC
        // is turned away.
        if (o->selected > 0 && !o->stock && dc->bitmap != reinterpret_cast<uintptr_t>(object))
            return nullptr;
    }
    uintptr_t &slot = slot_for(*dc, o->kind);
    const uintptr_t previous = slot;
    // Count up before letting go of the previous object, which may be the same one. If it is
    // marked deleted with a count of 1, it goes to 2 and back to 1; the other order would reach 0
    // and erase it while the slot still names it.
    ++o->selected;
    slot = reinterpret_cast<uintptr_t>(object);
    unselect(previous);
    record(make_call("SelectObject"));
    return reinterpret_cast<HGDIOBJ>(previous);
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    GdiObject *o = find_object(object);
    if (o == nullptr) return FALSE;
    // Stock objects report success and stay in the table, with no entry in the paint record.
    if (o->stock) return TRUE;
    record(make_call("DeleteObject"));
    // as the platform does, an object still selected into a DC goes when it is deselected
    if (o->selected > 0) {
        // The entry stays findable, so DCs that hold the object go on drawing with it until
        // unselect removes it.
        o->deleted = true;
        return TRUE;
    }
    state().objects.erase(reinterpret_cast<uintptr_t>(object));
    return TRUE;
}

BOOL WINAPI DeleteDC(HDC hdc) {
    Dc *dc = find_dc(hdc);
    if (dc == nullptr) return FALSE;
    // Recorded only for a DC that exists. Releasing it also erases objects that were deleted while
    // this DC was the last to hold them.
    record(make_call("DeleteDC"));
    release_dc(hdc);
    return TRUE;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    auto o = std::make_unique<GdiObject>();
    o->kind = GdiObject::Kind::Brush;
    o->color = color & 0xffffffu;
    TcwCall c = make_call("CreateSolidBrush");
    c.color = o->color;
    record(c);
    const uintptr_t h = new_handle();
    state().objects.emplace(h, std::move(o));
    return reinterpret_cast<HBRUSH>(h);
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
    auto o = std::make_unique<GdiObject>();
    o->kind = GdiObject::Kind::Pen;
    // Keeps only the line style bits, so draw_line can compare the value directly with the PS_
    // constants.
    o->style = style & 0xf;
    // Width 0 or less becomes 1, the cosmetic pen that can be dashed; from 2 upwards draw_line
    // stamps solid lines.
    o->width = std::max(1, width);
    o->color = color & 0xffffffu;
    TcwCall c = make_call("CreatePen");
    c.style = o->style;
    c.width = o->width;
    c.color = o->color;
    record(c);
    const uintptr_t h = new_handle();
    state().objects.emplace(h, std::move(o));
    return reinterpret_cast<HPEN>(h);
}

HFONT WINAPI CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD, DWORD, DWORD,
                         DWORD, DWORD, DWORD, DWORD, LPCSTR face) {
    auto o = std::make_unique<GdiObject>();
    o->kind = GdiObject::Kind::Font;
    o->font.height = height;
    o->font.weight = weight == FW_DONTCARE ? FW_NORMAL : weight;
    o->font.italic = italic != 0;
    o->font.face = face != nullptr ? face : "";
    // The font file is looked up once, at creation, from the face, weight and slant settled above;
    // tcw_font_file later reports this stored result.
    o->font.file = find_font_file(o->font.face, o->font.weight, o->font.italic);
    TcwCall c = make_call("CreateFontA");
    // The record's width field carries the requested height for this call, sign included.
    c.width = height;
    copy_text(c.text, sizeof c.text, o->font.face.c_str(), -1);
    record(c);
    const uintptr_t h = new_handle();
    state().objects.emplace(h, std::move(o));
    return reinterpret_cast<HFONT>(h);
}

int WINAPI SetBkMode(HDC hdc, int mode) {
    Dc *dc = find_dc(hdc);
    // Returning 0 for failure is unambiguous, since neither valid mode has the value 0.
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int previous = dc->bk_mode;
    dc->bk_mode = mode;
    TcwCall c = make_call("SetBkMode");
    c.style = mode;
    record(c);
    return previous;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color) {
    Dc *dc = find_dc(hdc);
    if (dc == nullptr) return CLR_INVALID;
    const COLORREF previous = dc->bk_color;
    // Drops the high byte, so the next call returns a plain RGB value that cannot be mistaken for
    // CLR_INVALID.
    dc->bk_color = color & 0xffffffu;
    return previous;
}

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    Dc *dc = find_dc(hdc);
    if (dc == nullptr) return CLR_INVALID;
    const COLORREF previous = dc->text_color;
    dc->text_color = color & 0xffffffu;
    TcwCall c = make_call("SetTextColor");
    c.color = dc->text_color;
    record(c);
    return previous;
}

int WINAPI FillRect(HDC hdc, const RECT *rect, HBRUSH brush) {
    Dc *dc = find_dc(hdc);
    const GdiObject *b = find_object(brush);
    if (dc == nullptr || rect == nullptr || b == nullptr || b->kind != GdiObject::Kind::Brush)
        return 0;
    TcwCall c = make_call("FillRect");
    c.x0 = rect->left;
    c.y0 = rect->top;
    c.x1 = rect->right;
    c.y1 = rect->bottom;
    c.color = b->color;
    // Recorded before the surface is looked up, so a null brush or a window that is gone still
    // leaves an entry though no pixel changes.
    record(c);
    Surface *s = target(*dc);
    if (s != nullptr && b->style != PS_NULL)
        s->fill(rect->left, rect->top, rect->right, rect->bottom, to_pixel(b->color));
    return 1;
}

BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    Dc *dc = find_dc(hdc);
    if (dc == nullptr) return FALSE;
    // Reversed corners are put in order first, so the record and the drawing below both see left
    // <= right and top <= bottom.
    if (right < left) std::swap(left, right);
    if (bottom < top) std::swap(top, bottom);
    const GdiObject *pen = object_at(dc->pen);
    const GdiObject *brush = object_at(dc->brush);
    TcwCall c = make_call("Rectangle");
    c.x0 = left;
    c.y0 = top;
    c.x1 = right;
    c.y1 = bottom;
    c.color = pen != nullptr ? pen->color : 0;
    c.style = pen != nullptr ? pen->style : PS_NULL;
    c.width = pen != nullptr ? pen->width : 0;
    c.fill = brush != nullptr ? brush->color : 0;
    record(c);
    Surface *s = target(*dc);
    if (s == nullptr) return TRUE;
    const bool outline = pen != nullptr && pen->style != PS_NULL;
    // the figure covers [left, right - 1] x [top, bottom - 1]; the outline its border
    if (brush != nullptr && brush->style != PS_NULL) {
        // For (0, 0, 10, 6) with a pen, the interior is columns 1 to 8 and rows 1 to 4, inside a
        // border on columns 0 and 9 and rows 0 and 5. With a null pen the fill is columns 0 to 8
        // and rows 0 to 4.
        if (outline)
            s->fill(left + 1, top + 1, right - 1, bottom - 1, to_pixel(brush->color));
        else
            s->fill(left, top, right - 1, bottom - 1, to_pixel(brush->color));
    }
    if (outline && right - left >= 1 && bottom - top >= 1) {
        const uint32_t ink = to_pixel(pen->color);
        // A wide pen grows inwards, one ring per pixel of width, and covers brush pixels already
        // filled. In a figure 4 pixels wide, the rings use columns 0 and 3, then 1 and 2, and the
        // third pass stops because l is past r.
        for (int w = 0; w < pen->width; ++w) {
            const int l = left + w, t = top + w, r = right - 1 - w, b = bottom - 1 - w;
            if (l > r || t > b) break;
            s->fill(l, t, r + 1, t + 1, ink);
            s->fill(l, b, r + 1, b + 1, ink);
            s->fill(l, t, l + 1, b + 1, ink);
            s->fill(r, t, r + 1, b + 1, ink);
        }
    }
    return TRUE;
}

BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT previous) {
    Dc *dc = find_dc(hdc);
    if (dc == nullptr) return FALSE;
    if (previous != nullptr) *previous = dc->pos;
    dc->pos = {x, y};
    TcwCall c = make_call("MoveToEx");
    c.x0 = x;
    c.y0 = y;
    record(c);
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int x, int y) {
    Dc *dc = find_dc(hdc);
    if (dc == nullptr) return FALSE;
    const GdiObject *pen = object_at(dc->pen);
    TcwCall c = make_call("LineTo");
    c.x0 = dc->pos.x;
    c.y0 = dc->pos.y;
    c.x1 = x;
    c.y1 = y;
    c.color = pen != nullptr ? pen->color : 0;
    c.style = pen != nullptr ? pen->style : PS_NULL;
    c.width = pen != nullptr ? pen->width : 0;
    c.bk_mode = dc->bk_mode;
    // Must come before the position moves, because the record and the line both start at the old
    // position.
    record(c);
    Surface *s = target(*dc);
    if (s != nullptr && pen != nullptr) draw_line(*s, *pen, *dc, dc->pos.x, dc->pos.y, x, y);
    // Moves even when nothing was drawn. A cosmetic line leaves out its end pixel, so the next
    // LineTo starts on it and a joined path draws the shared pixel once.
    dc->pos = {x, y};
    return TRUE;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR text, int length) {
    Dc *dc = find_dc(hdc);
    if (dc == nullptr || text == nullptr || length < 0) return FALSE;
    const GdiObject *font = object_at(dc->font);
    TcwCall c = make_call("TextOutA");
    c.x0 = x;
    c.y0 = y;
    c.color = dc->text_color;
    c.bk_mode = dc->bk_mode;
    // The record keeps only as much text as its field holds; measuring and drawing below use the
    // full length.
    copy_text(c.text, sizeof c.text, text, length);
    record(c);
    Surface *s = target(*dc);
    if (s == nullptr || font == nullptr) return TRUE;
    // The background box must be filled before the glyphs, or it would cover them.
    if (dc->bk_mode == OPAQUE) {
        const SIZE size = measure_text(font->font, text, length);
        s->fill(x, y, x + size.cx, y + size.cy, to_pixel(dc->bk_color));
    }
    draw_text(*s, font->font, x, y, text, length, dc->text_color);
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, LPSIZE size) {
    Dc *dc = find_dc(hdc);
    if (dc == nullptr || text == nullptr || size == nullptr || length < 0) return FALSE;
    const GdiObject *font = object_at(dc->font);
    *size = font != nullptr ? measure_text(font->font, text, length) : SIZE{0, 0};
    TcwCall c = make_call("GetTextExtentPoint32A");
    c.x1 = size->cx;
    c.y1 = size->cy;
    copy_text(c.text, sizeof c.text, text, length);
    record(c);
    return TRUE;
}

BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                   DWORD) {
    Dc *d = find_dc(dest);
    Dc *s = find_dc(src);
    // Both DCs must exist, but if either has no surface the call is still recorded and returns
    // TRUE.
    if (d == nullptr || s == nullptr) return FALSE;
    TcwCall c = make_call("BitBlt");
    c.x0 = x;
    c.y0 = y;
    c.x1 = x + width;
    c.y1 = y + height;
    record(c);
    Surface *to = target(*d);
    const Surface *from = target(*s);
    if (to == nullptr || from == nullptr) return TRUE;
    for (int j = 0; j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            const int fx = src_x + i, fy = src_y + j;
            // Destination pixels whose source lies outside the source surface keep their old
            // value. A zero or negative width or height copies nothing.
            if (from->contains(fx, fy)) to->put(x + i, y + j, from->at(fx, fy));
        }
    }
    return TRUE;
}

COLORREF WINAPI GetPixel(HDC hdc, int x, int y) {
    Dc *dc = find_dc(hdc);
    const Surface *s = dc != nullptr ? target(*dc) : nullptr;
    // A missing DC, a window that is gone and a point outside the surface all give the same
    // CLR_INVALID.
    if (s == nullptr || !s->contains(x, y)) return CLR_INVALID;
    return to_colorref(s->at(x, y));
}

COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Dc *dc = find_dc(hdc);
    Surface *s = dc != nullptr ? target(*dc) : nullptr;
    if (s == nullptr || !s->contains(x, y)) return CLR_INVALID;
    s->put(x, y, to_pixel(color));
    return color & 0xffffffu;
}

size_t tcw_live_gdi_objects(void) {
    const State &s = state();
    // Counts open DCs plus objects that are not stock. An object deleted while still selected
    // counts until the last DC lets go of it.
    size_t n = s.dcs.size();
    for (const auto &[h, o] : s.objects)
        if (!o->stock) ++n;
    return n;
}

const char *tcw_font_file(HFONT font) {
    const GdiObject *o = find_object(font);
    // The returned text belongs to the font object and is valid only while that object exists.
    // Unknown handles and other kinds of object give an empty string, not null.
    return o != nullptr && o->kind == GdiObject::Kind::Font ? o->font.file.c_str() : "";
}

} // extern "C"
