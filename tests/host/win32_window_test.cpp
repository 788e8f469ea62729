/*
 * Checks the program's top-level window on real Win32 windows: its placement by DPI, the layout
 * and focus of its content, its title bar, its closing and the life of its window class. The
 * fixture swaps the monitor query for one that returns fakeDpi, so a test sets that variable
 * before it calls create(), and the old query comes back afterwards. Theme tests set the registry
 * value first and then create the window or send it a message. SendMessageW returns only after the
 * window has handled the message, so the next line can check the effect. The last test does
 * without the fixture, because it needs the system's own query.
 */
#include "host/windows/engine_layer.h"
#include "host/windows/win32_window.h"
#include "tests/host/host_test_support.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

using tessaly::host::monitor_dpi_query;
using tessaly::host::Win32Window;
using namespace tessaly::test;

namespace {

// The replaced query is a plain function without state of its own, so the DPI reaches it through
// this variable. SetUp puts it back to 96 for each test.
UINT fakeDpi = 96;
UINT fake_monitor_dpi(HMONITOR) {
    return fakeDpi;
}

// A window whose monitor has the DPI the test gives.
class Win32WindowTest : public testing::Test {
protected:
    void SetUp() override {
        saved_ = monitor_dpi_query();
        monitor_dpi_query() = fake_monitor_dpi;
        fakeDpi = 96;
    }
    void TearDown() override {
        monitor_dpi_query() = saved_;
        MSG message;
        // A quit message left in the thread's queue would show up in the next test's quit_code().
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    // Takes a waiting quit message out of the queue and returns its exit code, or nothing if none
    // waits. A second call therefore does not see the same message again.
    static std::optional<int> quit_code() {
        MSG message;
        if (!PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) return std::nullopt;
        return int(message.wParam);
    }

    // STATIC is a system class and needs no registration. The child starts at 10 by 10, so a later
    // size that fills the client area must come from the window under test.
    static HWND make_child(HWND parent) {
        return CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, parent, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }

    tessaly::host::MonitorDpiQuery saved_ = nullptr;
    RegistrySandbox registry_;
};

} // namespace

TEST_F(Win32WindowTest, OriginAndSizeAreScaledByTheMonitorsDpiWithTheFrameIncluded) {
    // At 120 DPI the scale is 1.25: 1280 by 720 becomes 1600 by 900. At 144 it is 1.5, so the
    // origin 10 becomes 15. These are outer sizes, with the frame counted in.
    struct Case {
        UINT dpi;
        RECT expected;
    } cases[] = {
        {96, {10, 10, 10 + 1280, 10 + 720}},
        {120, {12, 12, 12 + 1600, 12 + 900}}, // 12.5 and 900: truncated toward zero
        {144, {15, 15, 15 + 1920, 15 + 1080}},
    };
    for (const Case& c : cases) {
        fakeDpi = c.dpi;
        Win32Window window;
        ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {1280, 720}));
        RECT r = window_rect(window.windowHandle());
        EXPECT_EQ(r.left, c.expected.left) << c.dpi;
        EXPECT_EQ(r.top, c.expected.top) << c.dpi;
        EXPECT_EQ(r.right - r.left, c.expected.right - c.expected.left) << c.dpi;
        EXPECT_EQ(r.bottom - r.top, c.expected.bottom - c.expected.top) << c.dpi;
        EXPECT_FALSE(IsWindowVisible(window.windowHandle())) << "created hidden";
    }
}

TEST_F(Win32WindowTest, TheWindowTakesTheRectangleWindowsProposesForANewDpi) {
    Win32Window window;
    ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {1280, 720}));
    // The fake query still says 96 and the origin is no scaled 10, so these numbers can only come
    // from the message.
    RECT proposed{40, 30, 40 + 1600, 30 + 900};
    SendMessageW(window.windowHandle(), WM_DPICHANGED, MAKEWPARAM(120, 120),
                 reinterpret_cast<LPARAM>(&proposed));
    RECT r = window_rect(window.windowHandle());
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 1600);
    EXPECT_EQ(r.bottom - r.top, 900);
}

TEST_F(Win32WindowTest, TheContentWindowFillsTheClientAreaThroughResizesAndTakesTheFocus) {
    Win32Window window;
    ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {800, 600}));
    // A child window cannot be created without a parent, so the content first lives under this
    // hidden popup until setContentWindow moves it.
    HWND parking =
        CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    HWND content = make_child(parking);
    window.setContentWindow(content);
    EXPECT_EQ(GetParent(content), window.windowHandle());
    EXPECT_EQ(GetFocus(), content);

    for (SIZE size : {SIZE{800, 600}, SIZE{1000, 700}, SIZE{420, 300}, SIZE{1300, 500}}) {
        SetWindowPos(window.windowHandle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        // The frame takes part of the window's size, so the content is compared with the client
        // area and not with the size just set.
        RECT client = window.clientRect();
        RECT placed = rect_in_parent(content);
        EXPECT_EQ(placed.left, 0) << size.cx;
        EXPECT_EQ(placed.top, 0) << size.cx;
        EXPECT_EQ(placed.right, client.right) << size.cx;
        EXPECT_EQ(placed.bottom, client.bottom) << size.cx;
    }

    // The focus is taken away first, otherwise the check after the activation would pass without
    // any work by the window.
    SetFocus(nullptr);
    SendMessageW(window.windowHandle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), content);
    // The content now has another parent, so it does not go down with the popup.
    DestroyWindow(parking);
}

TEST_F(Win32WindowTest, TheTitleBarFollowsAppsUseLightTheme) {
    // Asking about no window serves as a probe. Without the test's library no dark mode is
    // recorded and the cases below would prove nothing.
    ASSERT_TRUE(recorded_dark_mode(nullptr).has_value()) << "the test's dwmapi.dll is not loaded "
                                                            "(scripts/windows-tests.sh)";
    // The registry value says light while the recorded one says dark, so 0 gives 1 and 1 gives 0.
    // A missing value, or the text "0" in place of a number, must give -1 and not count as dark.
    struct Case {
        const char* name;
        std::optional<DWORD> light;
        const wchar_t* text;
        int darkMode;
    } cases[] = {
        {"dark", DWORD(0), nullptr, 1},
        {"light", DWORD(1), nullptr, 0},
        {"missing", std::nullopt, nullptr, -1},
        {"not a number", std::nullopt, L"0", -1},
    };
    for (const Case& c : cases) {
        registry_.setAppsUseLightTheme(c.light);
        if (c.text) registry_.setAppsUseLightThemeText(c.text);
        Win32Window window;
        ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {640, 480}));
        EXPECT_EQ(recorded_dark_mode(window.windowHandle()), c.darkMode) << c.name;
    }
}

TEST_F(Win32WindowTest, ASwitchOfTheThemeWhileTheWindowIsOpenReachesTheTitleBar) {
    registry_.setAppsUseLightTheme(1);
    Win32Window window;
    ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {640, 480}));
    HWND w = window.windowHandle();
    ASSERT_EQ(recorded_dark_mode(w), 0);

    // The registry already says dark here, but the title bar may change only when a message about
    // colours arrives. The first message names another setting and must leave it at 0.
    registry_.setAppsUseLightTheme(0);
    SendMessageW(w, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl")); // another setting
    EXPECT_EQ(recorded_dark_mode(w), 0);
    SendMessageW(w, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"ImmersiveColorSet"));
    EXPECT_EQ(recorded_dark_mode(w), 1);

    registry_.setAppsUseLightTheme(1);
    SendMessageW(w, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    EXPECT_EQ(recorded_dark_mode(w), 0);
}

TEST_F(Win32WindowTest, ClosingEndsTheMessageLoopOnlyWhenAsked) {
    {
        Win32Window window;
        ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {640, 480}));
        SendMessageW(window.windowHandle(), WM_CLOSE, 0, 0);
        EXPECT_EQ(window.windowHandle(), nullptr);
        EXPECT_EQ(quit_code(), std::nullopt);
    }
    Win32Window window;
    ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {640, 480}));
    window.setQuitWhenClosed(true);
    // The handle is kept because windowHandle() is null after closing, and IsWindow on null is
    // false whatever happened to the window.
    HWND w = window.windowHandle();
    SendMessageW(w, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(window.windowHandle(), nullptr);
    EXPECT_EQ(quit_code(), 0);
}

TEST_F(Win32WindowTest, ASecondCreateReplacesTheFirstWindow) {
    Win32Window window;
    ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {640, 480}));
    HWND first = window.windowHandle();
    ASSERT_TRUE(window.create(L"Tessaly", {20, 20}, {640, 480}));
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(window.windowHandle()));
}

// The registration hangs on living Win32Window objects and not on open windows.
TEST_F(Win32WindowTest, TheClassStaysRegisteredWhileAWindowObjectLives) {
    WNDCLASSW info{};
    {
        Win32Window first;
        ASSERT_TRUE(first.create(L"Tessaly", {10, 10}, {640, 480}));
        EXPECT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), Win32Window::className(), &info));
        EXPECT_NE(info.hIcon, nullptr) << "icon group 101";
        {
            Win32Window second;
            ASSERT_TRUE(second.create(L"Tessaly", {30, 30}, {640, 480}));
        }
        EXPECT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), Win32Window::className(), &info));
        // This ends the window but not the object, so the class has to stay.
        first.destroy();
        EXPECT_TRUE(GetClassInfoW(GetModuleHandleW(nullptr), Win32Window::className(), &info));
    }
    // Both objects are gone here. The count is zero only if no earlier test left a Win32Window
    // alive.
    EXPECT_EQ(tessaly::host::live_window_count(), 0);
    EXPECT_FALSE(GetClassInfoW(GetModuleHandleW(nullptr), Win32Window::className(), &info));
    // And it is registered again for the next window.
    Win32Window again;
    EXPECT_TRUE(again.create(L"Tessaly", {10, 10}, {640, 480}));
}

// With the system's own monitor query: scripts/windows-tests.sh runs this again with wine's DPI
// set to 120 and 144 and names the DPI in TESSALY_EXPECTED_DPI.
TEST(Win32WindowAtTheSystemsDpi, IsPlacedAndSizedForTheMonitor) {
    // Without the variable the system is expected to run at 96. Text that is no number becomes 0
    // and fails the first check.
    const char* expected = std::getenv("TESSALY_EXPECTED_DPI");
    const int dpi = expected ? std::atoi(expected) : 96;
    RegistrySandbox registry;
    EXPECT_EQ(int(tessaly::host::monitor_dpi(MonitorFromPoint({10, 10}, MONITOR_DEFAULTTONEAREST))), dpi);
    Win32Window window;
    ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {1280, 720}));
    RECT r = window_rect(window.windowHandle());
    // Dividing by 96.0 keeps the fraction: 120 gives 1.25, where whole numbers would give 1. The
    // casts below then cut 12.5 down to 12.
    const double scale = dpi / 96.0;
    EXPECT_EQ(r.left, int(10 * scale));
    EXPECT_EQ(r.top, int(10 * scale));
    EXPECT_EQ(r.right - r.left, int(1280 * scale));
    EXPECT_EQ(r.bottom - r.top, int(720 * scale));
}
