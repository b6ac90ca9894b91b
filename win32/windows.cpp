// Window classes, windows, message delivery, capture, foreground, invalidation and the
// paint cycle of the Win32/GDI layer.
//
// Index
//   Helpers               the virtual screen, class and window lookup, invalidation,
//                         tracking sizes, frame sizes and text copies
//   Module and errors     GetModuleHandleA, GetLastError, SetLastError
//   Window classes        RegisterClassA, UnregisterClassA, GetClassInfoA, LoadCursorA
//   Windows               creation and destruction, visibility, foreground, window longs,
//                         rectangles, position, text, class names, FindWindowA
//   Messages              SendMessageA, PostMessageA, the message queue, DefWindowProcA
//   Capture               SetCapture, ReleaseCapture, GetCapture
//   Paint cycle           invalidation, validation, UpdateWindow, BeginPaint, EndPaint,
//                         window device contexts
//   Layer queries         the tcw_ functions tests read a window's pixels and calls with
#include "layer.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace tcw {

namespace {

// A virtual screen for default positions and the largest tracking size.
constexpr int kScreenWidth = 1920;
constexpr int kScreenHeight = 1080;
constexpr int kThickFrame = 8;
constexpr int kCaption = 23;
// The platform's smallest tracking size of a sizable window.
constexpr int kMinTrackWidth = 136;
constexpr int kMinTrackHeight = 39;

const HMODULE kProcessModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x400000));
const HCURSOR kArrowCursor = reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(0x10003));

// A null on either side never matches, so find_class(nullptr) finds nothing. Case is ignored,
// which makes "Button" and "BUTTON" the same class.
bool same_name(const char *a, const char *b) {
    return a != nullptr && b != nullptr && strcasecmp(a, b) == 0;
}

// The result points into the class vector, so it goes stale once a class is registered or
// unregistered. Windows therefore store the class name, and DestroyWindow looks the class up
// again.
WindowClass *find_class(const char *name) {
    for (WindowClass &c : state().classes)
        if (same_name(c.name.c_str(), name)) return &c;
    return nullptr;
}

HWND handle_of(const Window &w) {
    return reinterpret_cast<HWND>(w.id);
}

bool is_top_level(const Window &w) {
    return (w.style & WS_CHILD) == 0;
}

// Keeps one bounding rectangle per window instead of a region. A null rect means the whole client
// area, and a hidden window collects nothing because ShowWindow invalidates all of it when it
// appears.
void invalidate(Window &w, const RECT *rect, bool erase) {
    if (!w.visible) return;
    RECT r{0, 0, client_width(w), client_height(w)};
    if (rect != nullptr) {
        r.left = std::max(r.left, rect->left);
        r.top = std::max(r.top, rect->top);
        r.right = std::min(r.right, rect->right);
        r.bottom = std::min(r.bottom, rect->bottom);
        // A rectangle wholly outside the client area, or an empty one, must stop here, or it would
        // stretch the union below and cause a needless WM_PAINT.
        if (r.left >= r.right || r.top >= r.bottom) return;
    }
    // The dirty area grows to cover both rectangles: (0,0,10,10) joined with (50,50,60,60) becomes
    // (0,0,60,60), including the untouched space between them.
    if (w.needs_paint) {
        w.dirty.left = std::min(w.dirty.left, r.left);
        w.dirty.top = std::min(w.dirty.top, r.top);
        w.dirty.right = std::max(w.dirty.right, r.right);
        w.dirty.bottom = std::max(w.dirty.bottom, r.bottom);
    } else {
        w.dirty = r;
    }
    w.needs_paint = true;
    // An erase request is sticky: a later invalidation without erase does not cancel one still
    // pending from an earlier call.
    w.needs_erase = w.needs_erase || erase;
}

// Fills in defaults, then lets the window procedure overwrite them through WM_GETMINMAXINFO. With
// a thick frame and a caption the frame is 8, 31, 8, 8, so the defaults are a maximum size of 1936
// x 1119 at (-8,-31) and a largest tracking size of 1944 x 1127. The handler may destroy the
// window, so w must not be read after the send.
MINMAXINFO min_max_info(HWND hwnd, const Window &w) {
    MINMAXINFO info{};
    int l = 0, t = 0, r = 0, b = 0;
    frame_size(w.style, l, t, r, b);
    info.ptMaxSize = {kScreenWidth + l + r, kScreenHeight + t + b};
    info.ptMaxPosition = {-l, -t};
    info.ptMinTrackSize = {kMinTrackWidth, kMinTrackHeight};
    info.ptMaxTrackSize = {kScreenWidth + l + r + 8, kScreenHeight + t + b + 8};
    SendMessageA(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    return info;
}

// Adjusts cx and cy in place. A request for 100 x 20 becomes 136 x 39 under the default limits.
// Because this sends a message, callers have to look the window up again before they touch it.
void clamp_to_tracking(HWND hwnd, const Window &w, int &cx, int &cy) {
    // sizable windows and overlapped (neither popup nor child) windows keep the limits
    if ((w.style & WS_THICKFRAME) == 0 && (w.style & (WS_POPUP | WS_CHILD)) != 0) return;
    const MINMAXINFO info = min_max_info(hwnd, w);
    cx = std::min(cx, static_cast<int>(info.ptMaxTrackSize.x));
    cy = std::min(cy, static_cast<int>(info.ptMaxTrackSize.y));
    // The minimum is applied last, so it wins if a handler sets a minimum larger than the maximum.
    cx = std::max(cx, static_cast<int>(info.ptMinTrackSize.x));
    cy = std::max(cy, static_cast<int>(info.ptMinTrackSize.y));
}

// Copies at most size - 1 characters and always terminates what it copies. The result excludes the
// terminator: "Window" into a buffer of 5 gives "Wind" and returns 4. A null buffer or a size of
// zero or less writes nothing.
int copy_text(const std::string &from, LPSTR to, int size) {
    if (to == nullptr || size <= 0) return 0;
    const int n = std::min(static_cast<int>(from.size()), size - 1);
    std::memcpy(to, from.data(), static_cast<size_t>(n));
    to[n] = '\0';
    return n;
}

} // namespace

// Derives the frame from the style bits alone. A thick frame takes precedence over a thin border,
// and the caption adds to the top only: WS_CAPTION with WS_THICKFRAME gives 8 on the left, right
// and bottom and 31 on top.
void frame_size(DWORD style, int &left, int &top, int &right, int &bottom) {
    int border = 0;
    if ((style & WS_THICKFRAME) != 0)
        border = kThickFrame;
    else if ((style & WS_BORDER) != 0)
        border = 1;
    left = right = bottom = border;
    // WS_CAPTION is made of two bits, one of which is WS_BORDER, so the test compares against the
    // full mask. A plain non-zero test would give every bordered window a caption.
    top = border + ((style & WS_CAPTION) == WS_CAPTION ? kCaption : 0);
}

// The client area is computed from the window rectangle and the current style each time, not
// stored. A 640 x 480 window with a caption and a thick frame has a client area of 624 x 441. A
// window narrower than its frame yields 0 instead of a negative width.
int client_width(const Window &w) {
    int l = 0, t = 0, r = 0, b = 0;
    frame_size(w.style, l, t, r, b);
    return std::max(0, static_cast<int>(w.rect.right - w.rect.left) - l - r);
}

int client_height(const Window &w) {
    int l = 0, t = 0, r = 0, b = 0;
    frame_size(w.style, l, t, r, b);
    return std::max(0, static_cast<int>(w.rect.bottom - w.rect.top) - t - b);
}

// Every entry point resolves its handle here. The pointer stays good only while the window exists,
// so code that sends a message, whose handler may destroy the window, has to call this again
// afterwards.
Window *find_window(HWND hwnd) {
    auto &windows = state().windows;
    const auto it = windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == windows.end() ? nullptr : it->second.get();
}

} // namespace tcw

using namespace tcw;

extern "C" {

// Only the null name, meaning the process itself, resolves. Any name at all fails with an error
// code.
HMODULE WINAPI GetModuleHandleA(LPCSTR name) {
    if (name == nullptr) return kProcessModule;
    SetLastError(126); // ERROR_MOD_NOT_FOUND
    return nullptr;
}

DWORD WINAPI GetLastError(void) {
    return state().last_error;
}

void WINAPI SetLastError(DWORD error) {
    state().last_error = error;
}

ATOM WINAPI RegisterClassA(const WNDCLASSA *wc) {
    if (wc == nullptr || wc->lpszClassName == nullptr || wc->lpszClassName[0] == '\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Names are compared without case, so registering "MyClass" after "MYCLASS" fails and leaves
    // the first registration as it was.
    if (find_class(wc->lpszClassName) != nullptr) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    WindowClass c;
    c.name = wc->lpszClassName;
    c.menu_name = wc->lpszMenuName != nullptr ? wc->lpszMenuName : "";
    // This copies the caller's structure with its string pointers, which may not outlive the call.
    // They are redirected to the class's own strings below.
    c.wc = *wc;
    auto &classes = state().classes;
    classes.push_back(std::move(c));
    WindowClass &stored = classes.back();
    stored.wc.lpszClassName = stored.name.c_str();
    stored.wc.lpszMenuName = wc->lpszMenuName != nullptr ? stored.menu_name.c_str() : nullptr;
    // vector growth moves the strings: refresh every stored pointer
    for (WindowClass &k : classes) {
        k.wc.lpszClassName = k.name.c_str();
        if (k.wc.lpszMenuName != nullptr) k.wc.lpszMenuName = k.menu_name.c_str();
    }
    return static_cast<ATOM>(0xC000 + classes.size());
}

// The instance is ignored, so a class is identified by its name alone.
BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE) {
    auto &classes = state().classes;
    const auto it = std::find_if(classes.begin(), classes.end(), [&](const WindowClass &c) {
        return same_name(c.name.c_str(), name);
    });
    if (it == classes.end()) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // The count is raised in CreateWindowExA and lowered in DestroyWindow, so a class cannot
    // disappear while one of its windows is still there.
    if (it->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    classes.erase(it);
    // Erasing shifts the later classes down, and a short string may keep its characters inside the
    // object, so the stored name pointers have to be taken again.
    for (WindowClass &k : classes) {
        k.wc.lpszClassName = k.name.c_str();
        if (k.wc.lpszMenuName != nullptr) k.wc.lpszMenuName = k.menu_name.c_str();
    }
    return TRUE;
}

// The copy's name pointers refer to strings owned by the registered class, so they hold only until
// the set of classes changes. A null wc turns the call into a plain existence test.
BOOL WINAPI GetClassInfoA(HINSTANCE, LPCSTR name, WNDCLASSA *wc) {
    const WindowClass *c = find_class(name);
    if (c == nullptr) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    if (wc != nullptr) *wc = c->wc;
    return TRUE;
}

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance == nullptr && name == IDC_ARROW) return kArrowCursor;
    SetLastError(1813); // ERROR_RESOURCE_TYPE_NOT_FOUND
    return nullptr;
}

// Creates the window in a fixed order: store it, settle its size, send WM_NCCREATE, send
// WM_CREATE, then show it if asked. Each of these steps can run the window procedure, which may
// destroy the window, so its existence is checked again after each one.
HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param) {
    WindowClass *cls = find_class(class_name);
    if (cls == nullptr) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    State &s = state();
    auto w = std::make_unique<Window>();
    w->id = new_handle();
    w->class_name = cls->name;
    w->title = title != nullptr ? title : "";
    w->proc = cls->wc.lpfnWndProc;
    w->instance = instance;
    w->background = cls->wc.hbrBackground;
    // Visibility is kept in the visible flag, and ShowWindow sets it at the end. GetWindowLongPtrA
    // adds the style bit back when asked.
    w->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    w->ex_style = ex_style;
    // A default x overrides y as well. The third window created (windows_created is 2) lands at 40
    // + 26 * 2 = 92 on both axes, and the cascade starts again after ten windows.
    if (x == CW_USEDEFAULT) {
        // cascade like the platform does
        const int step = 26 * (s.windows_created % 10);
        x = 40 + step;
        y = 40 + step;
    }
    if (width == CW_USEDEFAULT) {
        width = 640;
        height = 480;
    }
    ++s.windows_created;
    w->rect = {x, y, x + width, y + height};
    const HWND hwnd = handle_of(*w);
    Window *win = w.get();
    // The window must be in the map before the first message, since SendMessageA finds the
    // procedure through it. Moving the unique_ptr does not move the Window, so win stays usable.
    s.windows.emplace(w->id, std::move(w));
    ++cls->windows;

    int cx = width, cy = height;
    // This may send WM_GETMINMAXINFO, which therefore reaches the procedure before WM_NCCREATE.
    // Procedures that set up their data in WM_NCCREATE must cope with that.
    clamp_to_tracking(hwnd, *win, cx, cy);
    if (find_window(hwnd) == nullptr) return nullptr;
    win->rect.right = win->rect.left + cx;
    win->rect.bottom = win->rect.top + cy;
    win->client.resize(client_width(*win), client_height(*win));

    // The handlers see the size after clamping and the position after defaults, but the style,
    // title and class name exactly as the caller passed them, so WS_VISIBLE is still present here.
    CREATESTRUCTA cs{param,
                     instance,
                     menu,
                     parent,
                     cy,
                     cx,
                     static_cast<int>(win->rect.top),
                     static_cast<int>(win->rect.left),
                     static_cast<LONG>(style),
                     title,
                     class_name,
                     ex_style};
    // Zero from WM_NCCREATE refuses the window, whereas WM_CREATE refuses with -1. Either way the
    // half-built window goes through DestroyWindow, so it also receives WM_DESTROY and
    // WM_NCDESTROY.
    if (SendMessageA(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (find_window(hwnd) == nullptr) return nullptr;
    if (SendMessageA(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (find_window(hwnd) == nullptr) return nullptr;
    if ((style & WS_VISIBLE) != 0) ShowWindow(hwnd, SW_SHOW);
    return find_window(hwnd) != nullptr ? hwnd : nullptr;
}

// The window stays in the map while its two farewell messages run, so handlers can still read its
// text, user data and rectangles. It is erased only afterwards.
BOOL WINAPI DestroyWindow(HWND hwnd) {
    Window *w = find_window(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // A handler that calls DestroyWindow again from WM_DESTROY ends here with success, which
    // prevents recursion and a second decrement of the class count.
    if (w->destroying) return TRUE;
    w->destroying = true;
    State &s = state();
    if (s.capture == hwnd) s.capture = nullptr;
    if (s.foreground == hwnd) s.foreground = nullptr;
    SendMessageA(hwnd, WM_DESTROY, 0, 0);
    SendMessageA(hwnd, WM_NCDESTROY, 0, 0);
    w = find_window(hwnd);
    if (w != nullptr) {
        if (WindowClass *cls = find_class(w->class_name.c_str())) --cls->windows;
        s.windows.erase(w->id);
    }
    // Purging after the messages also removes anything the handlers posted to this window.
    // Messages posted with a null window stay queued.
    s.posted.erase(std::remove_if(s.posted.begin(), s.posted.end(),
                                  [&](const MSG &m) { return m.hwnd == hwnd; }),
                   s.posted.end());
    s.painting.erase(std::remove(s.painting.begin(), s.painting.end(), hwnd), s.painting.end());
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) {
    return find_window(hwnd) != nullptr ? TRUE : FALSE;
}

BOOL WINAPI IsWindowVisible(HWND hwnd) {
    const Window *w = find_window(hwnd);
    return w != nullptr && w->visible ? TRUE : FALSE;
}

// Returns whether the window was visible before the call, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND hwnd, int command) {
    Window *w = find_window(hwnd);
    if (w == nullptr) return FALSE;
    const bool was_visible = w->visible;
    if (command == SW_HIDE) {
        w->visible = false;
        // Hiding drops pending paint work. Nothing is lost, because the next show invalidates the
        // whole client area.
        w->needs_paint = w->needs_erase = false;
        if (state().foreground == hwnd) state().foreground = nullptr;
        if (was_visible) SendMessageA(hwnd, WM_SHOWWINDOW, FALSE, 0);
        return was_visible ? TRUE : FALSE;
    }
    if (!was_visible) {
        SendMessageA(hwnd, WM_SHOWWINDOW, TRUE, 0);
        w = find_window(hwnd);
        // Skipped if SetWindowPos has already reported a size, so the first show does not repeat
        // it.
        if (w != nullptr && !w->sized) {
            // the platform tells a window its size when it is first shown
            w->sized = true;
            SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED,
                         MAKELPARAM(client_width(*w), client_height(*w)));
            w = find_window(hwnd);
        }
        if (w == nullptr) return FALSE;
        // The flag is set after the messages, so invalidations made by their handlers are dropped
        // by invalidate; the full one that follows covers them.
        w->visible = true;
        invalidate(*w, nullptr, true);
    }
    // SW_SHOWNA shows without taking the foreground, and child windows never take it through this
    // path.
    if (command != SW_SHOWNA && is_top_level(*w)) state().foreground = hwnd;
    return was_visible ? TRUE : FALSE;
}

BOOL WINAPI SetForegroundWindow(HWND hwnd) {
    Window *w = find_window(hwnd);
    if (w == nullptr) return FALSE;
    state().foreground = hwnd;
    return TRUE;
}

HWND WINAPI GetForegroundWindow(void) {
    return state().foreground;
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value) {
    Window *w = find_window(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    LONG_PTR previous = 0;
    switch (index) {
    case GWLP_USERDATA:
        previous = w->user_data;
        w->user_data = value;
        break;
    case GWLP_WNDPROC:
        previous = reinterpret_cast<LONG_PTR>(w->proc);
        w->proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        previous = reinterpret_cast<LONG_PTR>(w->instance);
        w->instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWL_STYLE:
        previous = static_cast<LONG_PTR>(w->style);
        w->style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        previous = static_cast<LONG_PTR>(w->ex_style);
        w->ex_style = static_cast<DWORD>(value);
        break;
    default:
        SetLastError(1413); // ERROR_INVALID_INDEX
        return 0;
    }
    // Clearing the error lets a caller tell a previous value of 0 from a failure, since both
    // return 0.
    SetLastError(0);
    return previous;
}

LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index) {
    const Window *w = find_window(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    switch (index) {
    case GWLP_USERDATA:
        return w->user_data;
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_STYLE:
        return static_cast<LONG_PTR>(w->style | (w->visible ? WS_VISIBLE : 0));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(w->ex_style);
    default:
        SetLastError(1413);
        return 0;
    }
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect) {
    const Window *w = find_window(hwnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    *rect = {0, 0, client_width(*w), client_height(*w)};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect) {
    const Window *w = find_window(hwnd);
    if (w == nullptr || rect == nullptr) return FALSE;
    *rect = w->rect;
    return TRUE;
}

// The order argument is ignored, and SWP_NOMOVE and SWP_NOSIZE are the only flags with an effect.
BOOL WINAPI SetWindowPos(HWND hwnd, HWND, int x, int y, int cx, int cy, UINT flags) {
    Window *w = find_window(hwnd);
    if (w == nullptr) return FALSE;
    if ((flags & SWP_NOMOVE) != 0) {
        x = w->rect.left;
        y = w->rect.top;
    }
    // With SWP_NOSIZE the current size is kept as it is, without asking the window for its
    // tracking limits.
    if ((flags & SWP_NOSIZE) != 0) {
        cx = w->rect.right - w->rect.left;
        cy = w->rect.bottom - w->rect.top;
    } else {
        clamp_to_tracking(hwnd, *w, cx, cy);
        w = find_window(hwnd);
        if (w == nullptr) return FALSE;
    }
    const int old_cw = client_width(*w), old_ch = client_height(*w);
    w->rect = {x, y, x + cx, y + cy};
    const int cw = client_width(*w), ch = client_height(*w);
    // Only a changed client size causes WM_SIZE and a repaint; a pure move causes neither. The
    // pixel surface is resized before the message so that a handler which draws already has the
    // new dimensions.
    if (cw != old_cw || ch != old_ch) {
        w->client.resize(cw, ch);
        w->sized = true;
        SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(cw, ch));
        if ((w = find_window(hwnd)) != nullptr) invalidate(*w, nullptr, true);
    }
    return TRUE;
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL) {
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int size) {
    const Window *w = find_window(hwnd);
    if (w == nullptr) {
        if (text != nullptr && size > 0) text[0] = '\0';
        return 0;
    }
    return copy_text(w->title, text, size);
}

BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text) {
    Window *w = find_window(hwnd);
    if (w == nullptr) return FALSE;
    w->title = text != nullptr ? text : "";
    return TRUE;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR name, int size) {
    const Window *w = find_window(hwnd);
    return w == nullptr ? 0 : copy_text(w->class_name, name, size);
}

// A null class or title matches anything. The class is compared without case but the title
// exactly, and child windows and windows being destroyed are passed over.
HWND WINAPI FindWindowA(LPCSTR class_name, LPCSTR title) {
    for (const auto &[id, w] : state().windows) {
        if (!is_top_level(*w) || w->destroying) continue;
        if (class_name != nullptr && !same_name(class_name, w->class_name.c_str())) continue;
        if (title != nullptr && w->title != title) continue;
        return handle_of(*w);
    }
    return nullptr;
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    const Window *w = find_window(hwnd);
    if (w == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    // The procedure is taken out first and w is not used after the call, because the handler may
    // replace the procedure or destroy the window.
    WNDPROC proc = w->proc;
    if (proc == nullptr) return DefWindowProcA(hwnd, message, wparam, lparam);
    return proc(hwnd, message, wparam, lparam);
}

BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (hwnd != nullptr && find_window(hwnd) == nullptr) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    state().posted.push_back(MSG{hwnd, message, wparam, lparam, 0, {0, 0}});
    return TRUE;
}

// Posted messages come first, in the order they were posted. WM_PAINT is never queued: it is made
// up from the window state once no posted message matches the filter.
BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove) {
    if (msg == nullptr) return FALSE;
    State &s = state();
    const bool any_message = first == 0 && last == 0;
    for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
        if (hwnd != nullptr && it->hwnd != hwnd) continue;
        if (!any_message && (it->message < first || it->message > last)) continue;
        *msg = *it;
        // Erasing invalidates the iterator, which is harmless only because the function returns
        // straight away.
        if ((remove & PM_REMOVE) != 0) s.posted.erase(it);
        return TRUE;
    }
    if (!any_message && (WM_PAINT < first || WM_PAINT > last)) return FALSE;
    for (const auto &[id, w] : s.windows) {
        if (hwnd != nullptr && handle_of(*w) != hwnd) continue;
        // PM_REMOVE does not clear this state, so the same WM_PAINT comes back on each call until
        // BeginPaint or ValidateRect clears needs_paint, or the window is hidden. A handler that
        // does neither keeps a message loop busy.
        if (w->visible && w->needs_paint) {
            *msg = MSG{handle_of(*w), WM_PAINT, 0, 0, 0, {0, 0}};
            return TRUE;
        }
    }
    return FALSE;
}

BOOL WINAPI TranslateMessage(const MSG *) {
    return FALSE;
}

LRESULT WINAPI DispatchMessageA(const MSG *msg) {
    // A message posted without a window has no procedure to go to and is dropped here, so the loop
    // itself has to handle it.
    if (msg == nullptr || msg->hwnd == nullptr) return 0;
    return SendMessageA(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    // CreateWindowExA reads zero as a refusal, so the default answer has to be TRUE.
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    // An empty paint cycle clears the dirty state, which stops PeekMessageA from reporting
    // WM_PAINT again.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        if (BeginPaint(hwnd, &ps) != nullptr) EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        const Window *w = find_window(hwnd);
        // Returning 0 says nothing was erased, and BeginPaint passes that on to the painter as
        // fErase.
        if (w == nullptr || w->background == nullptr) return 0;
        const RECT r{0, 0, client_width(*w), client_height(*w)};
        FillRect(reinterpret_cast<HDC>(wparam), &r, w->background);
        return 1;
    }
    default:
        return 0;
    }
}

HWND WINAPI SetCapture(HWND hwnd) {
    State &s = state();
    const HWND previous = s.capture;
    if (find_window(hwnd) == nullptr) return previous;
    // The new owner is stored before the old one is told, so a WM_CAPTURECHANGED handler that
    // calls GetCapture sees the new state. Capturing the same window again sends nothing.
    s.capture = hwnd;
    if (previous != nullptr && previous != hwnd)
        SendMessageA(previous, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return previous;
}

BOOL WINAPI ReleaseCapture(void) {
    State &s = state();
    const HWND previous = s.capture;
    // Clearing first means a handler that calls ReleaseCapture again finds no owner and sends no
    // second message.
    s.capture = nullptr;
    if (previous != nullptr) SendMessageA(previous, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture(void) {
    return state().capture;
}

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase) {
    Window *w = find_window(hwnd);
    if (w == nullptr) return FALSE;
    invalidate(*w, rect, erase != FALSE);
    return TRUE;
}

// The rectangle is ignored: any call validates the whole window and also cancels a pending erase.
BOOL WINAPI ValidateRect(HWND hwnd, const RECT *) {
    Window *w = find_window(hwnd);
    if (w == nullptr) return FALSE;
    w->needs_paint = w->needs_erase = false;
    return TRUE;
}

BOOL WINAPI UpdateWindow(HWND hwnd) {
    const Window *w = find_window(hwnd);
    if (w == nullptr) return FALSE;
    // The message goes straight to the procedure, ahead of anything still posted.
    if (w->visible && w->needs_paint) SendMessageA(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}

// Starts a fresh recording, opens the DC and hands the dirty rectangle to the painter. Each
// successful call needs an EndPaint, which releases the DC and publishes the recording.
HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps) {
    Window *w = find_window(hwnd);
    if (w == nullptr || ps == nullptr) return nullptr;
    *ps = PAINTSTRUCT{};
    State &s = state();
    w->recording.clear();
    s.painting.push_back(hwnd);
    record(make_call("BeginPaint"));
    const HDC hdc = new_window_dc(hwnd);
    ps->hdc = hdc;
    ps->rcPaint = w->needs_paint ? w->dirty : RECT{0, 0, 0, 0};
    const bool erase = w->needs_erase;
    // The flags are cleared before WM_ERASEBKGND is sent and before the caller draws, so an
    // invalidation made during painting survives and leads to another WM_PAINT.
    w->needs_paint = w->needs_erase = false;
    if (erase)
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) == 0;
    return hdc;
}

BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT *ps) {
    if (ps != nullptr) release_dc(ps->hdc);
    State &s = state();
    // Searching from the back ends the innermost paint when the same window appears more than
    // once. Without a matching BeginPaint nothing is recorded or counted.
    const auto it = std::find(s.painting.rbegin(), s.painting.rend(), hwnd);
    if (it == s.painting.rend()) return TRUE;
    record(make_call("EndPaint"));
    // A reverse iterator's base() lies one element past the one it refers to, hence the step. For
    // the list A, B, A and window A, this erases the last A.
    s.painting.erase(std::next(it).base());
    if (Window *w = find_window(hwnd)) {
        // Tests read last_paint, so they see the latest finished paint and never one still in
        // progress.
        w->last_paint = std::move(w->recording);
        w->recording.clear();
        ++w->paint_count;
    }
    return TRUE;
}

HDC WINAPI GetDC(HWND hwnd) {
    // A null window is the screen, which has no pixels here: its DC draws nowhere.
    return hwnd == nullptr || find_window(hwnd) != nullptr ? new_window_dc(hwnd) : nullptr;
}

// The window is ignored; the DC alone decides. An unknown DC returns 0.
int WINAPI ReleaseDC(HWND, HDC hdc) {
    if (find_dc(hdc) == nullptr) return 0;
    release_dc(hdc);
    return 1;
}

// The pointer refers to the window's own pixels, so read it before the window is resized or
// destroyed. An unknown window returns null and leaves width and height untouched.
const uint32_t *tcw_window_pixels(HWND hwnd, int *width, int *height) {
    const Window *w = find_window(hwnd);
    if (w == nullptr) return nullptr;
    if (width != nullptr) *width = w->client.width;
    if (height != nullptr) *height = w->client.height;
    return w->client.pixels.data();
}

// Returns the total number of windows even when out is too small or null, so a caller can ask for
// the count first. With 5 windows and a capacity of 3, it writes 3 handles and returns 5.
size_t tcw_windows(HWND *out, size_t capacity) {
    size_t n = 0;
    for (const auto &[id, w] : state().windows) {
        if (out != nullptr && n < capacity) out[n] = handle_of(*w);
        ++n;
    }
    return n;
}

// The array belongs to the window and is replaced by its next EndPaint, so copy whatever has to
// outlive that.
size_t tcw_paint_calls(HWND hwnd, const TcwCall **calls) {
    const Window *w = find_window(hwnd);
    if (w == nullptr) {
        if (calls != nullptr) *calls = nullptr;
        return 0;
    }
    if (calls != nullptr) *calls = w->last_paint.data();
    return w->last_paint.size();
}

int tcw_paint_count(HWND hwnd) {
    const Window *w = find_window(hwnd);
    return w == nullptr ? 0 : w->paint_count;
}

} // extern "C"
