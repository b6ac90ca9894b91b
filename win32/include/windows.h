/// The Win32/GDI layer for non-Windows builds: the subset of the platform's windowing and
/// drawing interface the module and its tests use, with the platform's names, values,
/// record layouts and behaviour.
///
/// Windows are kept by the layer (a shared library, like the platform's user32/gdi32), so
/// that the module, the host and the tests loaded into one process see the same windows.
/// There is no screen: each window owns a 32-bit client pixel buffer that painting fills;
/// window rectangles are in a virtual screen's pixels, with a fixed frame around the client
/// area (8 pixels on each side and a 23-pixel caption for captioned sizing windows).
/// Messages are delivered synchronously (`SendMessageA`); `PeekMessageA` hands out posted
/// messages and pending paints for a host that runs a loop. Drawing follows GDI's pixel
/// rules: rectangles exclude their right and bottom edges, `LineTo` excludes its end pixel,
/// `PS_DOT` draws 3 pixels on and 3 off. Text is drawn with FreeType from the system's
/// fonts ("Segoe UI" falls back to DejaVu Sans). The layer is single-threaded, as windows
/// belong to the thread that created them. Test-only functions: tavencam_win32_test.h.
#ifndef TAVENCAM_WIN32_WINDOWS_H
#define TAVENCAM_WIN32_WINDOWS_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define WINAPI
#define CALLBACK
#define CONST const

/* ---- basic types ---------------------------------------------------------------- */
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef void *LPVOID;
typedef const char *LPCSTR;
typedef char *LPSTR;

#define TRUE  1
#define FALSE 0

typedef struct HWND__ *HWND;
typedef struct HDC__ *HDC;
typedef void *HGDIOBJ;
typedef struct HPEN__ *HPEN;
typedef struct HBRUSH__ *HBRUSH;
typedef struct HFONT__ *HFONT;
typedef struct HBITMAP__ *HBITMAP;
typedef struct HINSTANCE__ *HINSTANCE;
typedef HINSTANCE HMODULE;
typedef struct HICON__ *HICON;
typedef HICON HCURSOR;
typedef struct HMENU__ *HMENU;

typedef LRESULT(CALLBACK *WNDPROC)(HWND, UINT, WPARAM, LPARAM);

typedef struct tagRECT {
    LONG left, top, right, bottom;
} RECT, *LPRECT;

typedef struct tagPOINT {
    LONG x, y;
} POINT, *LPPOINT;

typedef struct tagSIZE {
    LONG cx, cy;
} SIZE, *LPSIZE;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagCREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy, cx, y, x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
} CREATESTRUCTA, *LPCREATESTRUCTA;

typedef struct tagMINMAXINFO {
    POINT ptReserved;
    POINT ptMaxSize;
    POINT ptMaxPosition;
    POINT ptMinTrackSize;
    POINT ptMaxTrackSize;
} MINMAXINFO, *LPMINMAXINFO;

typedef struct tagWNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASSA, *LPWNDCLASSA;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

/* ---- macros ---------------------------------------------------------------------- */
#define LOWORD(l) ((WORD)(((DWORD_PTR)(l)) & 0xffff))
#define HIWORD(l) ((WORD)((((DWORD_PTR)(l)) >> 16) & 0xffff))
#define MAKELONG(a, b)                                                                             \
    ((LONG)(((WORD)(((DWORD_PTR)(a)) & 0xffff)) | ((DWORD)((WORD)(((DWORD_PTR)(b)) & 0xffff)))     \
                                                      << 16))
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r) | ((WORD)((BYTE)(g)) << 8)) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(rgb)      ((BYTE)((rgb)&0xff))
#define GetGValue(rgb)      ((BYTE)(((rgb) >> 8) & 0xff))
#define GetBValue(rgb)      ((BYTE)(((rgb) >> 16) & 0xff))
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))

/* ---- errors ---------------------------------------------------------------------- */
#define ERROR_SUCCESS               0L
#define ERROR_INVALID_PARAMETER     87L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_CANNOT_FIND_WND_CLASS 1407L
#define ERROR_CLASS_ALREADY_EXISTS  1410L
#define ERROR_CLASS_DOES_NOT_EXIST  1411L
#define ERROR_CLASS_HAS_WINDOWS     1412L

/* ---- messages -------------------------------------------------------------------- */
#define WM_NULL           0x0000
#define WM_CREATE         0x0001
#define WM_DESTROY        0x0002
#define WM_MOVE           0x0003
#define WM_SIZE           0x0005
#define WM_ACTIVATE       0x0006
#define WM_SETTEXT        0x000C
#define WM_GETTEXT        0x000D
#define WM_PAINT          0x000F
#define WM_CLOSE          0x0010
#define WM_QUIT           0x0012
#define WM_ERASEBKGND     0x0014
#define WM_SHOWWINDOW     0x0018
#define WM_GETMINMAXINFO  0x0024
#define WM_NCCREATE       0x0081
#define WM_NCDESTROY      0x0082
#define WM_MOUSEMOVE      0x0200
#define WM_LBUTTONDOWN    0x0201
#define WM_LBUTTONUP      0x0202
#define WM_LBUTTONDBLCLK  0x0203
#define WM_RBUTTONDOWN    0x0204
#define WM_RBUTTONUP      0x0205
#define WM_CAPTURECHANGED 0x0215
#define WM_USER           0x0400

#define MK_LBUTTON    0x0001
#define MK_RBUTTON    0x0002
#define SIZE_RESTORED 0

/* ---- window styles and commands -------------------------------------------------- */
#define WS_OVERLAPPED  0x00000000L
#define WS_POPUP       0x80000000L
#define WS_CHILD       0x40000000L
#define WS_VISIBLE     0x10000000L
#define WS_CAPTION     0x00C00000L
#define WS_BORDER      0x00800000L
#define WS_SYSMENU     0x00080000L
#define WS_THICKFRAME  0x00040000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW                                                                        \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define WS_EX_TOPMOST    0x00000008L
#define WS_EX_TOOLWINDOW 0x00000080L

#define CS_VREDRAW 0x0001
#define CS_HREDRAW 0x0002
#define CS_DBLCLKS 0x0008

#define CW_USEDEFAULT ((int)0x80000000)

#define SW_HIDE       0
#define SW_SHOWNORMAL 1
#define SW_SHOW       5
#define SW_SHOWNA     8

#define GWLP_WNDPROC   (-4)
#define GWLP_HINSTANCE (-6)
#define GWL_STYLE      (-16)
#define GWL_EXSTYLE    (-20)
#define GWLP_USERDATA  (-21)

#define SWP_NOSIZE     0x0001
#define SWP_NOMOVE     0x0002
#define SWP_NOZORDER   0x0004
#define SWP_NOACTIVATE 0x0010
#define HWND_TOP       ((HWND)0)
#define HWND_TOPMOST   ((HWND)(LONG_PTR)-1)

#define PM_NOREMOVE 0x0000
#define PM_REMOVE   0x0001

#define IDC_ARROW MAKEINTRESOURCEA(32512)

#define MB_OK              0x00000000L
#define MB_ICONINFORMATION 0x00000040L
#define MB_TOPMOST         0x00040000L
#define IDOK               1

/* ---- GDI constants ----------------------------------------------------------------- */
#define WHITE_BRUSH      0
#define BLACK_BRUSH      4
#define NULL_BRUSH       5
#define WHITE_PEN        6
#define BLACK_PEN        7
#define NULL_PEN         8
#define SYSTEM_FONT      13
#define DEFAULT_GUI_FONT 17

#define PS_SOLID 0
#define PS_DASH  1
#define PS_DOT   2
#define PS_NULL  5

#define TRANSPARENT 1
#define OPAQUE      2

#define SRCCOPY     0x00CC0020UL
#define CLR_INVALID 0xFFFFFFFFUL

#define FW_DONTCARE         0
#define FW_NORMAL           400
#define FW_BOLD             700
#define ANSI_CHARSET        0
#define DEFAULT_CHARSET     1
#define OUT_DEFAULT_PRECIS  0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY     0
#define ANTIALIASED_QUALITY 4
#define CLEARTYPE_QUALITY   5
#define DEFAULT_PITCH       0
#define FF_DONTCARE         0x00

/* ---- kernel ---------------------------------------------------------------------- */
/// The process's own module handle for a null name; null for any other name.
HMODULE WINAPI GetModuleHandleA(LPCSTR name);
DWORD WINAPI GetLastError(void);
void WINAPI SetLastError(DWORD error);

/* ---- window classes -------------------------------------------------------------- */
/// Registers a class; 0 with ERROR_CLASS_ALREADY_EXISTS when the name (compared without
/// case) is taken.
ATOM WINAPI RegisterClassA(const WNDCLASSA *wc);
/// Fails with ERROR_CLASS_DOES_NOT_EXIST, or ERROR_CLASS_HAS_WINDOWS while windows of the
/// class are alive.
BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE instance);
BOOL WINAPI GetClassInfoA(HINSTANCE instance, LPCSTR name, WNDCLASSA *wc);
HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name);

/* ---- windows --------------------------------------------------------------------- */
/// Sends WM_GETMINMAXINFO, WM_NCCREATE and WM_CREATE (with the CREATESTRUCTA); the window
/// is destroyed again and null returned when WM_NCCREATE answers FALSE or WM_CREATE
/// answers -1. WS_VISIBLE shows the window at once. WM_SIZE follows at the first showing.
HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x,
                            int y, int width, int height, HWND parent, HMENU menu,
                            HINSTANCE instance, LPVOID param);
/// Sends WM_DESTROY and WM_NCDESTROY; afterwards the handle is no window.
BOOL WINAPI DestroyWindow(HWND hwnd);
BOOL WINAPI IsWindow(HWND hwnd);
BOOL WINAPI IsWindowVisible(HWND hwnd);
/// Showing a top-level window makes it the foreground window (except SW_SHOWNA) and
/// invalidates it; the first showing sends WM_SIZE. Returns whether it was visible before.
BOOL WINAPI ShowWindow(HWND hwnd, int command);
BOOL WINAPI SetForegroundWindow(HWND hwnd);
HWND WINAPI GetForegroundWindow(void);
LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index);
BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect);
BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect);
/// Moves and sizes the window; the size is held within the WM_GETMINMAXINFO tracking
/// limits, a changed client size resizes the client buffer (keeping what fits), sends
/// WM_SIZE and invalidates the window.
BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
int WINAPI GetWindowTextA(HWND hwnd, LPSTR text, int size);
BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text);
int WINAPI GetClassNameA(HWND hwnd, LPSTR name, int size);
/// The first live top-level window of the class (null: any) and title (null: any).
HWND WINAPI FindWindowA(LPCSTR class_name, LPCSTR title);

/* ---- messages -------------------------------------------------------------------- */
/// Calls the window's procedure at once; 0 for no window.
LRESULT WINAPI SendMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
BOOL WINAPI PostMessageA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
/// Posted messages first, then WM_PAINT for a visible window that needs painting.
BOOL WINAPI PeekMessageA(LPMSG msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL WINAPI TranslateMessage(const MSG *msg);
LRESULT WINAPI DispatchMessageA(const MSG *msg);
/// WM_CLOSE destroys the window, WM_PAINT validates it, WM_ERASEBKGND fills the client
/// area with the class brush (answering 1), WM_NCCREATE answers TRUE, the rest 0.
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
HWND WINAPI SetCapture(HWND hwnd);
BOOL WINAPI ReleaseCapture(void);
HWND WINAPI GetCapture(void);

/* ---- painting -------------------------------------------------------------------- */
/// Marks the rectangle (null: the whole client area) for painting; ignored while hidden.
BOOL WINAPI InvalidateRect(HWND hwnd, const RECT *rect, BOOL erase);
BOOL WINAPI ValidateRect(HWND hwnd, const RECT *rect);
/// Sends WM_PAINT when the window is visible and needs painting.
BOOL WINAPI UpdateWindow(HWND hwnd);
/// Sends WM_ERASEBKGND when an erase was asked for, validates the window and returns a
/// DC drawing into its client buffer.
HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps);
BOOL WINAPI EndPaint(HWND hwnd, const PAINTSTRUCT *ps);
HDC WINAPI GetDC(HWND hwnd);
int WINAPI ReleaseDC(HWND hwnd, HDC hdc);

/* ---- GDI ------------------------------------------------------------------------- */
HGDIOBJ WINAPI GetStockObject(int index);
/// A memory DC with a 1 x 1 bitmap selected.
HDC WINAPI CreateCompatibleDC(HDC hdc);
/// A 32-bit bitmap, black; 1 x 1 for a width or height of 0; null for a negative size.
HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int width, int height);
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ object);
/// An object still selected into a DC is deleted when it is deselected; stock objects stay.
BOOL WINAPI DeleteObject(HGDIOBJ object);
BOOL WINAPI DeleteDC(HDC hdc);
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
HPEN WINAPI CreatePen(int style, int width, COLORREF color);
HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strike_out, DWORD char_set,
                         DWORD out_precision, DWORD clip_precision, DWORD quality,
                         DWORD pitch_and_family, LPCSTR face);
int WINAPI SetBkMode(HDC hdc, int mode);
COLORREF WINAPI SetBkColor(HDC hdc, COLORREF color);
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
int WINAPI FillRect(HDC hdc, const RECT *rect, HBRUSH brush);
BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT previous);
BOOL WINAPI LineTo(HDC hdc, int x, int y);
BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR text, int length);
BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, LPSIZE size);
BOOL WINAPI BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int src_x, int src_y,
                   DWORD rop);
COLORREF WINAPI GetPixel(HDC hdc, int x, int y);
COLORREF WINAPI SetPixel(HDC hdc, int x, int y, COLORREF color);

/* ---- dialogs --------------------------------------------------------------------- */
/// Records the box (see tavencam_win32_test.h), prints it on standard error, answers IDOK.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

#ifdef __cplusplus
}
#endif

#endif
