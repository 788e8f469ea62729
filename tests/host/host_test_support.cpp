/*
 * Gives the host's tests control over what surrounds the window: the user's registry, the message
 * queue and whole child processes. RegistrySandbox redirects HKEY_CURRENT_USER for the process
 * while it lives, so two of them must not overlap. run_process starts a program and then polls it
 * in short rounds, in which it reads output, answers message boxes and closes the main window,
 * using the window search helpers above it. clean_environment builds a block that can be passed to
 * it.
 */
#include "tests/host/host_test_support.h"

#include "host/windows/win32_window.h"

#include <cwctype>

namespace tessaly::test {

namespace {
constexpr wchar_t personalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
}

// The process id keeps test programs that run at the same time apart: process 1234 uses
// "Software\Tessaly tests\1234". What an earlier process with the same id left there is deleted
// first.
RegistrySandbox::RegistrySandbox()
    : path_(L"Software\\Tessaly tests\\" + std::to_wstring(GetCurrentProcessId())) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    RegOverridePredefKey(HKEY_CURRENT_USER, key_);
}

RegistrySandbox::~RegistrySandbox() {
    // The override has to go first: path_ is relative to the real HKEY_CURRENT_USER, and under the
    // override the deletion below would look inside the sandbox itself.
    RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
}

void RegistrySandbox::setAppsUseLightTheme(std::optional<DWORD> value) {
    if (!value) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme");
        return;
    }
    RegSetKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme", REG_DWORD, &*value, sizeof(DWORD));
}

void RegistrySandbox::setAppsUseLightThemeText(const std::wstring& value) {
    // The size counts bytes and includes the terminating null: "0" gives (1 + 1) * 2 = 4.
    RegSetKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme", REG_SZ, value.c_str(),
                    DWORD((value.size() + 1) * sizeof(wchar_t)));
}

std::optional<int> recorded_dark_mode(HWND window) {
    // Finds the library only if it is already loaded and does not load it. Without it, or without
    // the fake's export, the answer is nullopt.
    HMODULE dwm = GetModuleHandleW(L"dwmapi.dll");
    auto query = dwm ? reinterpret_cast<int (*)(HWND)>(
                           reinterpret_cast<void*>(GetProcAddress(dwm, "fake_dwm_dark_mode")))
                     : nullptr;
    if (!query) return std::nullopt;
    return query(window);
}

void pump_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            // PeekMessageW has taken WM_QUIT off the queue, so it is put back with its exit code.
            // Returning at once keeps this loop from fetching it again forever.
            PostQuitMessage(int(message.wParam)); // left for the test to see
            return;
        }
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

RECT window_rect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

RECT rect_in_parent(HWND child) {
    RECT r = window_rect(child);
    // A RECT is laid out as two points, top left and bottom right, so both are converted from
    // screen to client coordinates in one call.
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

namespace {
struct Found {
    DWORD process;
    const wchar_t* className;
    HWND window = nullptr;
};

// Returning FALSE ends the enumeration at the first match; if nothing matches, Found::window stays
// null.
BOOL CALLBACK find_window(HWND window, LPARAM lparam) {
    auto* found = reinterpret_cast<Found*>(lparam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (owner == found->process && IsWindowVisible(window) && std::wstring(name) == found->className) {
        found->window = window;
        return FALSE;
    }
    return TRUE;
}

HWND visible_window_of(DWORD process, const wchar_t* className) {
    Found found{process, className};
    EnumWindows(find_window, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// Keeps the longest text because a message box can hold its icon in a Static control too, besides
// the one with the message.
BOOL CALLBACK longest_static_text(HWND child, LPARAM lparam) {
    wchar_t name[16] = {};
    GetClassNameW(child, name, 16);
    if (_wcsicmp(name, L"Static") != 0) return TRUE;
    int length = GetWindowTextLengthW(child);
    std::wstring text(std::size_t(length) + 1, L'\0');
    text.resize(std::size_t(GetWindowTextW(child, text.data(), length + 1)));
    auto* longest = reinterpret_cast<std::wstring*>(lparam);
    if (text.size() > longest->size()) *longest = text;
    return TRUE;
}

std::wstring title_of(HWND window) {
    wchar_t title[256] = {};
    GetWindowTextW(window, title, 256);
    return title;
}
} // namespace

ProcessRun run_process(std::wstring commandLine, const std::wstring& workingFolder,
                       const std::wstring* environment, bool closeMainWindow, bool readErrorOutput) {
    ProcessRun run;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (readErrorOutput) {
        SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
        if (!CreatePipe(&readEnd, &writeEnd, &inherit, 1 << 16)) return run;
        // Only the write end is meant for the child; the read end stays with this process.
        SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
    }
    PROCESS_INFORMATION process{};
    void* block = environment ? const_cast<wchar_t*>(environment->c_str()) : nullptr;
    const BOOL started =
        CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, readErrorOutput,
                       CREATE_UNICODE_ENVIRONMENT, block, workingFolder.c_str(), &startup, &process);
    // The child has its own copy by now. If this one stayed open, the pipe would not count as
    // broken after the child's end.
    if (writeEnd) CloseHandle(writeEnd);
    auto drain = [&] {
        DWORD available = 0;
        // Peeking first keeps ReadFile from blocking on an empty pipe. With 5000 bytes waiting, it
        // reads 4096 and then 904.
        while (readEnd && PeekNamedPipe(readEnd, nullptr, 0, nullptr, &available, nullptr) && available) {
            char chunk[4096];
            DWORD got = 0;
            const DWORD want = available < sizeof(chunk) ? available : DWORD(sizeof(chunk));
            if (!ReadFile(readEnd, chunk, want, &got, nullptr) || !got) break;
            run.errorOutput.append(chunk, got);
        }
    };
    if (!started) {
        if (readEnd) CloseHandle(readEnd);
        return run;
    }
    run.started = true;
    bool closed = false;
    // Up to 90000 / 50 = 1800 rounds, about 90 seconds of waiting. Draining in each round keeps a
    // child that writes a lot from getting stuck on a full pipe.
    for (int waited = 0; waited < 90000; waited += 50) {
        drain();
        if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) {
            run.ended = true;
            break;
        }
        if (HWND box = visible_window_of(process.dwProcessId, L"#32770");
            box && title_of(box) == L"Tessaly") {
            // The text is taken from the first box only, but OK is posted in every round in which
            // a box is still up, so later boxes are answered too.
            if (run.messageBox.empty()) EnumChildWindows(box, longest_static_text, LPARAM(&run.messageBox));
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), LPARAM(GetDlgItem(box, IDOK)));
        }
        if (closeMainWindow && !closed) {
            if (HWND main = visible_window_of(process.dwProcessId, host::Win32Window::className())) {
                run.mainWindowShown = true;
                run.mainWindowTitle = title_of(main);
                PostMessageW(main, WM_CLOSE, 0, 0);
                closed = true;
            }
        }
    }
    if (!run.ended) TerminateProcess(process.hProcess, 99);
    // Collects what was written after the last round's drain.
    drain();
    if (readEnd) CloseHandle(readEnd);
    GetExitCodeProcess(process.hProcess, &run.exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return run;
}

std::wstring clean_environment() {
    std::wstring block;
    wchar_t* strings = GetEnvironmentStringsW();
    // The block is a row of null-terminated strings closed by an empty one, so each step skips the
    // text and its null.
    for (const wchar_t* entry = strings; *entry; entry += wcslen(entry) + 1) {
        std::wstring variable(entry);
        // Windows also keeps entries such as "=C:=C:\folder". Their name comes out empty here, and
        // they are copied unchanged.
        std::wstring name = variable.substr(0, variable.find(L'='));
        for (wchar_t& c : name)
            c = wchar_t(std::towupper(c));
        // Names are compared in upper case because Windows writes it "Path" as well. WINEPATH goes
        // too, as Wine adds its folders to the PATH.
        if (name == L"PATH" || name == L"WINEPATH") continue;
        block += variable;
        block.push_back(L'\0');
    }
    FreeEnvironmentStringsW(strings);
    wchar_t system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    block += L"PATH=" + std::wstring(system) + L";" + windows;
    block.push_back(L'\0');
    // The null before this one ends the PATH entry; this one ends the whole block.
    block.push_back(L'\0');
    return block;
}

} // namespace tessaly::test
