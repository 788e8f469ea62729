#pragma once

#include <string>
#include <windows.h>

namespace tessaly::host {

// The host's top-level window: registers the window class once, sizes the window for the DPI of
// its monitor, follows the user's light or dark title bar, and holds one content window that
// fills its client area. Everything runs on the window thread.
class Win32Window {
public:
    struct Point {
        int x;
        int y;
    };
    struct Size {
        int width;
        int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window, hidden, at the origin with the size (logical units of 96 DPI, frame
    // included); true when it exists and onCreate succeeded. A second call replaces the window.
    bool create(const std::wstring& title, const Point& origin, const Size& size);
    bool show();
    void destroy();
    void setContentWindow(HWND content);
    void setQuitWhenClosed(bool quitWhenClosed);
    RECT clientRect() const;

    HWND windowHandle() const { return windowHandle_; }
    HWND contentWindow() const { return contentWindow_; }

    static LRESULT CALLBACK wndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    // The name the host's class is registered under.
    static const wchar_t* className();

protected:
    virtual LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool onCreate();
    virtual void onDestroy();

private:
    bool quitWhenClosed_ = false;
    HWND windowHandle_ = nullptr;
    HWND contentWindow_ = nullptr;
};

// Makes the window's title bar dark when the user's apps theme ("AppsUseLightTheme") is dark;
// changes nothing when the setting can't be read.
void applyTitleBarTheme(HWND window);

// The number of Win32Window objects in existence.
int live_window_count();

} // namespace tessaly::host
