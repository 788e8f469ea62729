#include "tests/host/host_test_support.h"

namespace tessaly::test {

namespace {
constexpr wchar_t personalize[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
}

RegistrySandbox::RegistrySandbox()
    : path_(L"Software\\Tessaly tests\\" + std::to_wstring(GetCurrentProcessId())) {
    RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    RegCreateKeyExW(HKEY_CURRENT_USER, path_.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
    RegOverridePredefKey(HKEY_CURRENT_USER, key_);
}

RegistrySandbox::~RegistrySandbox() {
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
    RegSetKeyValueW(HKEY_CURRENT_USER, personalize, L"AppsUseLightTheme", REG_SZ, value.c_str(),
                    DWORD((value.size() + 1) * sizeof(wchar_t)));
}

std::optional<int> recorded_dark_mode(HWND window) {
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
    MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
}

} // namespace tessaly::test
