// Window classes, window life, messages, capture, painting and sizing as the platform
// does them. Written against the Win32 API alone, so that the same checks that hold on
// the platform (under Wine) hold on our own layer.
#include <windows.h>
#include <windowsx.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

constexpr const char *kClass = "TcwProbeWindow";

/// Messages the probe window received, and what it answers to creation.
std::vector<UINT> received;
// The answers the probe gives during creation: FALSE to WM_NCCREATE or -1 to WM_CREATE makes
// CreateWindowExA fail. SetUp puts both back to accepting.
LRESULT nccreate_answer = TRUE;
LRESULT create_answer = 0;
void *create_param = nullptr;

LRESULT CALLBACK probe_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    // Logged before any handling, so messages the probe refuses or answers itself are also seen by
    // position and count.
    received.push_back(message);
    switch (message) {
    case WM_NCCREATE:
        // Only a refusal returns here. Otherwise DefWindowProcA must see the message, since it
        // stores the window's title.
        if (nccreate_answer == FALSE) return FALSE;
        break;
    case WM_CREATE:
        create_param = reinterpret_cast<const CREATESTRUCTA *>(lparam)->lpCreateParams;
        return create_answer;
    case WM_USER:
        // The macros read each 16-bit half as signed, so a packed -3 comes back as -3 and not as
        // 65533.
        return static_cast<LRESULT>(GET_X_LPARAM(lparam) * 1000 + GET_Y_LPARAM(lparam));
    // BeginPaint validates the window and sends WM_ERASEBKGND when an erase is due; nothing needs
    // to be drawn for the counts.
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(hwnd, &ps);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

LRESULT CALLBACK other_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_USER) return 7;
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

class WindowingTest : public ::testing::Test {
protected:
    void SetUp() override {
        received.clear();
        nccreate_answer = TRUE;
        create_answer = 0;
        WNDCLASSA wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = probe_proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        wc.lpszClassName = kClass;
        ASSERT_NE(RegisterClassA(&wc), 0);
    }
    void TearDown() override {
        // Windows go first because a class with live windows can't be unregistered. IsWindow
        // passes over those a test already destroyed and the null handles of refused creations.
        for (HWND w : windows)
            if (IsWindow(w)) DestroyWindow(w);
        EXPECT_TRUE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
    }
    HWND make(DWORD style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, void *param = nullptr) {
        HWND w =
            CreateWindowExA(WS_EX_TOOLWINDOW, kClass, "probe", style, CW_USEDEFAULT, CW_USEDEFAULT,
                            300, 200, nullptr, nullptr, GetModuleHandleA(nullptr), param);
        windows.push_back(w);
        return w;
    }
    // Gives received.size() for a message that never came. Comparing against that size thus checks
    // arrival, and in a comparison of two positions the earlier message must be present.
    static size_t position(UINT message) {
        return static_cast<size_t>(std::find(received.begin(), received.end(), message) -
                                   received.begin());
    }
    static size_t count(UINT message) {
        return static_cast<size_t>(std::count(received.begin(), received.end(), message));
    }
    std::vector<HWND> windows;
};

} // namespace

TEST_F(WindowingTest, ClassesRegisterOnceAndLeaveOnlyWithoutWindows) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = other_proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = "tcwprobewindow"; // names compare without case
    // Clearing the error first makes sure the code read afterwards was set by this call.
    SetLastError(0);
    EXPECT_EQ(RegisterClassA(&wc), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_ALREADY_EXISTS));

    HWND w = make();
    ASSERT_NE(w, nullptr);
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassA(kClass, GetModuleHandleA(nullptr)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_HAS_WINDOWS));
    DestroyWindow(w);

    wc.lpszClassName = "TcwNeverRegistered";
    SetLastError(0);
    EXPECT_FALSE(UnregisterClassA(wc.lpszClassName, GetModuleHandleA(nullptr)));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_CLASS_DOES_NOT_EXIST));
    EXPECT_EQ(CreateWindowExA(0, "TcwNeverRegistered", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                              GetModuleHandleA(nullptr), nullptr),
              nullptr);
}

TEST_F(WindowingTest, CreationAndDestructionSendTheirMessagesInOrder) {
    int marker = 0;
    HWND w = make(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, &marker);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(create_param, &marker);
    // A window with a sizing frame is asked for its size limits before it gets WM_NCCREATE.
    EXPECT_LT(position(WM_GETMINMAXINFO), position(WM_NCCREATE));
    EXPECT_LT(position(WM_NCCREATE), position(WM_CREATE));
    EXPECT_LT(position(WM_CREATE), received.size());
    EXPECT_FALSE(IsWindowVisible(w));
    // a window created hidden learns its size when it is first shown
    received.clear();
    ShowWindow(w, SW_SHOW);
    EXPECT_LT(position(WM_SIZE), received.size());

    received.clear();
    EXPECT_TRUE(DestroyWindow(w));
    EXPECT_LT(position(WM_DESTROY), position(WM_NCDESTROY));
    EXPECT_EQ(received.back(), UINT(WM_NCDESTROY));
    EXPECT_FALSE(IsWindow(w));
    // The handle is dead by now: a second destroy fails, and a message sent to it returns 0
    // without reaching the probe.
    EXPECT_FALSE(DestroyWindow(w));
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 0);
}

TEST_F(WindowingTest, RefusedCreationGivesNoWindow) {
    nccreate_answer = FALSE;
    EXPECT_EQ(make(), nullptr);
    nccreate_answer = TRUE;
    create_answer = -1;
    // Drops the messages of the first attempt, so the count below belongs to the second alone.
    received.clear();
    EXPECT_EQ(make(), nullptr);
    // By WM_CREATE the window already exists, so refusing there tears it down again, ending with
    // WM_NCDESTROY.
    EXPECT_EQ(count(WM_NCDESTROY), 1u);
}

TEST_F(WindowingTest, UserDataProcedureAndPackedCoordinates) {
    HWND w = make();
    int data = 0;
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), 0);
    SetWindowLongPtrA(w, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&data));
    EXPECT_EQ(GetWindowLongPtrA(w, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&data));
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, MAKELPARAM(-3, 250)), -3 * 1000 + 250);
    // The largest and smallest 16-bit values: 32767 * 1000 - 32768 = 32734232, which shows that
    // neither half spills into the other.
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, MAKELPARAM(32767, -32768)), 32767 * 1000 - 32768);
    // Setting the procedure returns the previous one, which is needed to put it back at the end.
    const LONG_PTR old = SetWindowLongPtrA(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(other_proc));
    EXPECT_EQ(old, reinterpret_cast<LONG_PTR>(probe_proc));
    EXPECT_EQ(SendMessageA(w, WM_USER, 0, 0), 7);
    SetWindowLongPtrA(w, GWLP_WNDPROC, old);
}

TEST_F(WindowingTest, WindowTextClassNameAndLookup) {
    HWND w = make();
    char text[64];
    // The returned length leaves out the terminating zero.
    EXPECT_EQ(GetWindowTextA(w, text, sizeof text), 5);
    EXPECT_STREQ(text, "probe");
    SetWindowTextA(w, "renamed");
    EXPECT_EQ(FindWindowA(kClass, "renamed"), w);
    EXPECT_EQ(FindWindowA(kClass, "probe"), nullptr);
    GetClassNameA(w, text, sizeof text);
    EXPECT_STREQ(text, kClass);
}

TEST_F(WindowingTest, CaptureFollowsSetAndRelease) {
    HWND w = make();
    // Clears a capture left from before, so that SetCapture reports no previous owner.
    ReleaseCapture();
    EXPECT_EQ(SetCapture(w), nullptr);
    EXPECT_EQ(GetCapture(), w);
    EXPECT_TRUE(ReleaseCapture());
    EXPECT_EQ(GetCapture(), nullptr);
    SetCapture(w);
    // Destroying the window that holds the capture must release it too.
    DestroyWindow(w);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(WindowingTest, InvalidationPaintsOnceAndErasesOnlyWhenAsked) {
    HWND w = make();
    ShowWindow(w, SW_SHOW);
    EXPECT_TRUE(IsWindowVisible(w));
    // Uses up the paint caused by showing the window, so the counts below start from a valid
    // window.
    UpdateWindow(w);
    received.clear();
    UpdateWindow(w); // nothing to paint
    EXPECT_EQ(count(WM_PAINT), 0u);

    InvalidateRect(w, nullptr, FALSE);
    UpdateWindow(w);
    // The first update validated the window, so this one has nothing left to paint.
    UpdateWindow(w);
    EXPECT_EQ(count(WM_PAINT), 1u);
    EXPECT_EQ(count(WM_ERASEBKGND), 0u);

    received.clear();
    InvalidateRect(w, nullptr, TRUE);
    UpdateWindow(w);
    EXPECT_EQ(count(WM_PAINT), 1u);
    EXPECT_EQ(count(WM_ERASEBKGND), 1u);
    EXPECT_LT(position(WM_PAINT), position(WM_ERASEBKGND)); // erased inside BeginPaint
}

TEST_F(WindowingTest, SizingKeepsTheTrackingLimitsAndReportsTheClientSize) {
    HWND w = make();
    RECT outer{}, inner{};
    GetWindowRect(w, &outer);
    GetClientRect(w, &inner);
    EXPECT_EQ(outer.right - outer.left, 300);
    EXPECT_EQ(outer.bottom - outer.top, 200);
    EXPECT_EQ(inner.left, 0);
    EXPECT_LT(inner.right, 300);
    EXPECT_LT(inner.bottom, 200);
    // The frame is measured rather than assumed, since its thickness depends on the system. The
    // same difference must hold at the new size: 400 wide outside gives 400 - frame_w inside.
    const int frame_w = 300 - inner.right, frame_h = 200 - inner.bottom;

    received.clear();
    SetWindowPos(w, nullptr, 0, 0, 400, 250, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    GetClientRect(w, &inner);
    EXPECT_EQ(inner.right, 400 - frame_w);
    EXPECT_EQ(inner.bottom, 250 - frame_h);
    EXPECT_GE(count(WM_SIZE), 1u);
    EXPECT_GE(count(WM_GETMINMAXINFO), 1u);
}

TEST_F(WindowingTest, DefaultHandlingClosesTheWindow) {
    HWND w = make();
    // The probe doesn't handle WM_CLOSE, so it reaches DefWindowProcA, which destroys the window.
    SendMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
}
