// dwmapi.dll for the host's tests: records the title-bar requests instead of drawing (wine's
// DwmSetWindowAttribute does nothing). Wine loads it from the test's folder in place of its own
// for host_tests.exe alone (scripts/windows-tests.sh).

#include <map>
#include <windows.h>

namespace {
std::map<HWND, int>& dark_modes() {
    static std::map<HWND, int> modes;
    return modes;
}
int calls = 0;
} // namespace

extern "C" __declspec(dllexport) HRESULT WINAPI
    DwmSetWindowAttribute(HWND window, DWORD attribute, LPCVOID value, DWORD size) {
    ++calls;
    if (attribute != 20 || size != sizeof(BOOL) || !value) return E_INVALIDARG;
    dark_modes()[window] = *static_cast<const BOOL*>(value) ? 1 : 0;
    return S_OK;
}

// 1 dark, 0 light, -1 never set.
extern "C" __declspec(dllexport) int fake_dwm_dark_mode(HWND window) {
    auto it = dark_modes().find(window);
    return it == dark_modes().end() ? -1 : it->second;
}

extern "C" __declspec(dllexport) int fake_dwm_call_count() {
    return calls;
}
