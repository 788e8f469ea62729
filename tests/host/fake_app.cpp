// An application library for testing tessaly.exe itself: its engine's view is a plain child
// window, it writes what it received to the file named by TESSALY_FAKE_APP_REPORT, and with
// TESSALY_FAKE_APP_MODE=no-view it yields no view. Otherwise it produces its "first frame" from
// the message loop, notes whether the window was shown before it, and closes the window.

#include "app/app_entry.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <windows.h>

struct TessalyEngine {};
struct TessalyView {};
struct TessalyPluginRegistrar {};
// The engine and the view live inside the controller, so the pointers that engine() and view()
// hand out stay valid exactly until release() deletes it.
struct TessalyViewController {
    TessalyEngine engine;
    TessalyView view;
    HWND window = nullptr;
    TessalyFrameCallback frame = nullptr;
    void* frameData = nullptr;
};

namespace {

// Set by create() and cleared by release(). view_proc, native_window and set_frame_callback are
// not given a controller, so they reach it through this pointer.
TessalyViewController* current = nullptr;
TessalyPluginRegistrar registrar;

void report(const std::string& line) {
    // Wide: the program's folder may not be ASCII.
    const wchar_t* path = _wgetenv(L"TESSALY_FAKE_APP_REPORT");
    if (!path) return;
    // Opened for appending and closed again for each line, so the lines stay in order and none
    // waits in a buffer if the process ends abruptly.
    if (FILE* f = _wfopen(path, L"ab")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

bool no_view() {
    const char* mode = std::getenv("TESSALY_FAKE_APP_MODE");
    return mode && std::string(mode) == "no-view";
}

LRESULT CALLBACK view_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // A timer message that comes before a callback is set falls through to DefWindowProcW. The
    // timer keeps running then, so a later tick produces the frame.
    if (message == WM_TIMER && current && current->frame) {
        KillTimer(window, 1);
        HWND top = GetAncestor(window, GA_ROOT);
        report(std::string("visible before the first frame: ") + (IsWindowVisible(top) ? "yes" : "no"));
        TessalyFrameCallback frame = current->frame;
        // Cleared before the call, so that a callback set from within frame() is kept instead of
        // being wiped afterwards.
        current->frame = nullptr;
        frame(current->frameData);
        report(std::string("visible after the first frame: ") + (IsWindowVisible(top) ? "yes" : "no"));
        wchar_t title[64] = {};
        GetWindowTextW(top, title, 64);
        report(std::string("title is Tessaly: ") + (std::wstring(title) == L"Tessaly" ? "yes" : "no"));
        // Posted, not sent: closing can lead to release(), which destroys this very window, and
        // that must wait until this procedure has returned.
        PostMessageW(top, WM_CLOSE, 0, 0);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

TessalyViewController* create(int width, int height, const TessalyEngineProject* project) {
    report("arguments: " + std::to_string(project->entryPointArgumentCount));
    // The brackets make empty arguments and blanks at the ends visible in the report: an empty
    // argument is written as [].
    for (int i = 0; i < project->entryPointArgumentCount; ++i)
        report("[" + std::string(project->entryPointArguments[i]) + "]");
    current = new TessalyViewController;
    if (no_view()) return current;
    WNDCLASSW viewClass{};
    viewClass.lpfnWndProc = view_proc;
    viewClass.hInstance = GetModuleHandleW(nullptr);
    viewClass.lpszClassName = L"FakeAppView";
    RegisterClassW(&viewClass);
    // A WS_CHILD window cannot be created without a parent, so this popup, which is never shown,
    // holds the view until it is given another one.
    HWND parking =
        CreateWindowExW(0, L"FakeAppView", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    current->window = CreateWindowExW(0, L"FakeAppView", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                      parking, nullptr, nullptr, nullptr);
    return current;
}

void release(TessalyViewController* controller) {
    report("released");
    if (controller->window) DestroyWindow(controller->window);
    if (controller == current) current = nullptr;
    delete controller;
}

TessalyEngine* engine(TessalyViewController* c) {
    return &c->engine;
}
TessalyView* view(TessalyViewController* c) {
    return c->window ? &c->view : nullptr;
}
// Starts timer 1, the one view_proc stops, so the frame comes from the message loop about 10 ms
// later and not from within this call.
void redraw(TessalyViewController* c) {
    SetTimer(c->window, 1, 10, nullptr);
}
void* native_window(TessalyView*) {
    return current ? current->window : nullptr;
}
bool process_message(TessalyEngine*, void*, unsigned, uintptr_t, intptr_t, intptr_t*) {
    return false;
}
// Needs a controller from create(): current is used without a check.
void set_frame_callback(TessalyEngine*, TessalyFrameCallback callback, void* data) {
    current->frame = callback;
    current->frameData = data;
}
void reload_fonts(TessalyEngine*) {}
TessalyPluginRegistrar* plugin_registrar(TessalyEngine*, const char* name) {
    report(std::string("registrar ") + name);
    return &registrar;
}
void resync() {}
void register_plugin(TessalyPluginRegistrar*) {}

// The entries are matched to the fields by position, so their order must follow TessalyEngineApi.
// The first one tells the table's size.
const TessalyEngineApi api = {
    sizeof(TessalyEngineApi),
    create,
    release,
    engine,
    view,
    redraw,
    native_window,
    process_message,
    set_frame_callback,
    reload_fonts,
    plugin_registrar,
    resync,
    register_plugin,
    register_plugin,
    register_plugin,
};

} // namespace

extern "C" __declspec(dllexport) const TessalyEngineApi* tessaly_engine_api() {
    return &api;
}
