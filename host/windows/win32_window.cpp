/*
 * Implements a top-level window whose messages are routed to a C++ object. The create method
 * registers the class if needed, scales the logical geometry and passes the object to wndProc,
 * which stores it in the window's user data and sends later messages to the virtual handleMessage.
 * The destroy method calls onDestroy before the native window goes, and the count of live objects
 * decides when the class is unregistered. That count and the registration flag have no locking, so
 * all of this belongs on one thread.
 */
#include "host/windows/win32_window.h"

#include "host/windows/engine_layer.h"
#include "host/windows/resource.h"

#include <dwmapi.h>

namespace tessaly::host {
namespace {

constexpr wchar_t windowClassName[] = L"TESSALY_WINDOW";
// DWMWA_USE_IMMERSIVE_DARK_MODE, not named by older SDK headers.
constexpr DWORD immersiveDarkModeAttribute = 20;

int liveWindowCount = 0;

// Whether the host's window class is registered; made on first use and never freed.
class WindowClassRegistration {
public:
    static WindowClassRegistration& instance() {
        static auto* registration = new WindowClassRegistration;
        return *registration;
    }

    // Registers the class on the first call and again after unregister, which clears the flag;
    // other calls just return the name.
    const wchar_t* name() {
        if (!registered_) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = Win32Window::wndProc;
            windowClass.cbClsExtra = 0;
            windowClass.cbWndExtra = 0;
            windowClass.hInstance = GetModuleHandleW(nullptr);
            windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            // Without a background brush Windows does not erase the client area, which the content
            // window covers.
            windowClass.hbrBackground = nullptr;
            windowClass.lpszMenuName = nullptr;
            windowClass.lpszClassName = windowClassName;
            RegisterClassW(&windowClass);
            registered_ = true;
        }
        return windowClassName;
    }

    void unregister() {
        UnregisterClassW(windowClassName, nullptr);
        registered_ = false;
    }

private:
    bool registered_ = false;
};

// Drops the fraction: 10 at 120 DPI has the scale 1.25 and gives 12, not 12.5.
int scaled(int value, double scale) {
    return static_cast<int>(value * scale);
}

// Lets Windows scale the frame when the window moves to a monitor of another DPI, where the
// system offers it (Windows 10 1607 and later).
void enable_full_dpi_support_if_available(HWND window) {
    HMODULE user32 = LoadLibraryA("User32.dll");
    if (!user32) return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    // Looked up at run time, so the program still loads on a system whose User32 lacks this
    // function.
    auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable) enable(window);
    FreeLibrary(user32);
}

// The parameter can be null for a settings change, so it is tested before it is read as text.
bool is_colour_set_change(LPARAM lparam) {
    return lparam && wcscmp(reinterpret_cast<const wchar_t*>(lparam), L"ImmersiveColorSet") == 0;
}

} // namespace

int live_window_count() {
    return liveWindowCount;
}

Win32Window::Win32Window() {
    ++liveWindowCount;
}

Win32Window::~Win32Window() {
    // Counted down before destroy, so the last object's destroy sees zero and unregisters the
    // class.
    --liveWindowCount;
    destroy();
}

const wchar_t* Win32Window::className() {
    return windowClassName;
}

bool Win32Window::create(const std::wstring& title, const Point& origin, const Size& size) {
    destroy();
    const wchar_t* windowClass = WindowClassRegistration::instance().name();

    POINT target{origin.x, origin.y};
    HMONITOR monitor = MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // Windows' base density is 96 DPI: a monitor at 144 gives 1.5, and a width of 800 becomes 1200
    // pixels.
    double scale = monitor_dpi(monitor) / 96.0;

    // The last argument carries this object to WM_NCCREATE. That message is handled inside this
    // call, so windowHandle_ is already set when onCreate runs.
    HWND window =
        CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, scaled(origin.x, scale),
                        scaled(origin.y, scale), scaled(size.width, scale), scaled(size.height, scale),
                        nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window) return false;
    applyTitleBarTheme(window);
    // If onCreate returns false, the native window remains until destroy, another create or the
    // destructor removes it.
    return onCreate();
}

bool Win32Window::show() {
    // ShowWindow reports whether the window was visible before, so the first show of a hidden
    // window returns false even though it worked.
    return ShowWindow(windowHandle_, SW_SHOWNORMAL) != 0;
}

LRESULT CALLBACK Win32Window::wndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Messages that precede WM_NCCREATE find no stored object and go to the default procedure.
    // WM_NCCREATE goes there as well, since its default handling sets the title and lets creation
    // continue.
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lparam);
        auto* that = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(that));
        // Windows expects this call during WM_NCCREATE; later it would not set up the frame's
        // scaling.
        enable_full_dpi_support_if_available(window);
        that->windowHandle_ = window;
    } else if (auto* that = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return that->handleMessage(window, message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_DESTROY:
        // Cleared first, so the nested destroy does not call DestroyWindow again on a window that
        // is already going.
        windowHandle_ = nullptr;
        destroy();
        if (quitWhenClosed_) PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        // Windows proposes a rectangle fitted to the new DPI. Taking it also changes the size, and
        // the resulting WM_SIZE refits the content window.
        auto* proposed = reinterpret_cast<RECT*>(lparam);
        SetWindowPos(window, nullptr, proposed->left, proposed->top, proposed->right - proposed->left,
                     proposed->bottom - proposed->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE: {
        RECT frame = clientRect();
        if (contentWindow_)
            MoveWindow(contentWindow_, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, TRUE);
        return 0;
    }
    case WM_ACTIVATE:
        if (contentWindow_) SetFocus(contentWindow_);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        applyTitleBarTheme(window);
        return 0;
    case WM_SETTINGCHANGE:
        // Switching the apps theme announces itself as a change of the immersive colour set.
        if (is_colour_set_change(lparam)) applyTitleBarTheme(window);
        break;
    default:
        break;
    }
    // The window's own handle also for the messages that follow WM_DESTROY (WM_NCDESTROY).
    return DefWindowProcW(window, message, wparam, lparam);
}

bool Win32Window::onCreate() {
    return true;
}

void Win32Window::onDestroy() {}

// DestroyWindow sends WM_DESTROY, whose handler calls this method again. One explicit destroy can
// therefore run onDestroy twice, and create runs it even before a first window exists, so
// overrides must tolerate repeated calls.
void Win32Window::destroy() {
    onDestroy();
    if (windowHandle_) {
        DestroyWindow(windowHandle_);
        windowHandle_ = nullptr;
    }
    if (liveWindowCount == 0) WindowClassRegistration::instance().unregister();
}

void Win32Window::setContentWindow(HWND content) {
    contentWindow_ = content;
    // The parent is set before the move because a child's position is measured from its parent's
    // client area.
    SetParent(content, windowHandle_);
    RECT frame = clientRect();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(contentWindow_);
}

void Win32Window::setQuitWhenClosed(bool quitWhenClosed) {
    quitWhenClosed_ = quitWhenClosed;
}

RECT Win32Window::clientRect() const {
    // Stays all zero if GetClientRect fails, for example without a window.
    RECT frame{};
    GetClientRect(windowHandle_, &frame);
    return frame;
}

void applyTitleBarTheme(HWND window) {
    DWORD light = 0;
    DWORD size = sizeof(light);
    LSTATUS status =
        RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &light, &size);
    if (status != ERROR_SUCCESS) return;
    // A stored 0 means dark. Other values send FALSE, which also turns a dark title bar light
    // again after a theme change.
    BOOL dark = light == 0;
    DwmSetWindowAttribute(window, immersiveDarkModeAttribute, &dark, sizeof(dark));
}

} // namespace tessaly::host
