#pragma once

// Helpers of the host's tests: a private registry for HKEY_CURRENT_USER, the fake dwmapi's
// records, and running the window's messages.

#include <optional>
#include <string>
#include <windows.h>

namespace tessaly::test {

// Points HKEY_CURRENT_USER of this process at a fresh key of its own while it lives.
class RegistrySandbox {
public:
    RegistrySandbox();
    ~RegistrySandbox();
    RegistrySandbox(const RegistrySandbox&) = delete;
    RegistrySandbox& operator=(const RegistrySandbox&) = delete;

    // AppsUseLightTheme as a DWORD, or removed.
    void setAppsUseLightTheme(std::optional<DWORD> value);
    void setAppsUseLightThemeText(const std::wstring& value);

private:
    std::wstring path_;
    HKEY key_ = nullptr;
};

// The title bar's dark mode as the fake dwmapi.dll last saw it: 1 dark, 0 light, -1 never set;
// nullopt when the system's dwmapi is loaded instead of the fake.
std::optional<int> recorded_dark_mode(HWND window);

void pump_messages();

// A program run to its end by a test, as a user would run it.
struct ProcessRun {
    bool started = false;
    bool ended = false; // within the time given; otherwise it was ended by force
    DWORD exitCode = 0xFFFFFFFF;
    // The text of the message box it showed, which was answered with OK; empty for none.
    std::wstring messageBox;
    // When asked to close it: whether its main window showed, and its title.
    bool mainWindowShown = false;
    std::wstring mainWindowTitle;
    // What it wrote to its standard error, when that was read.
    std::string errorOutput;
};

// Starts the command line in the working folder, with the environment block given (the
// test's own when null), answers a message box, closes the main window once it shows when
// asked to, and waits for the end. Without standard handles, as Explorer starts a program, or
// with its standard output and error read, as a script that starts it would.
ProcessRun run_process(std::wstring commandLine, const std::wstring& workingFolder,
                       const std::wstring* environment = nullptr, bool closeMainWindow = false,
                       bool readErrorOutput = false);

// This process's environment with PATH as a clean Windows has it: the system's folders only.
std::wstring clean_environment();

// The window's outer rectangle and its content's rectangle in the client coordinates.
RECT window_rect(HWND window);
RECT rect_in_parent(HWND child);

} // namespace tessaly::test
