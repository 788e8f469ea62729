#pragma once

// The engine as the host sees it: the interface of the application library (app/app_entry.h),
// loaded from the project's library path, wrapped for C++; and the monitor DPI query.

#include "app/app_entry.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace tessaly::host {

// What the engine is started with; paths relative to the program's folder.
struct EngineProject {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring appLibraryPath;
    std::vector<std::string> entryPointArguments;

    // The project of the "data" folder beside the program.
    static EngineProject inDataFolder(const std::wstring& folder = L"data");
};

// A running engine, owned by its view controller.
class Engine {
public:
    explicit Engine(TessalyEngine* engine)
        : engine_(engine) {}
    // The engine's answer to a message of the top-level window: true when it handled it.
    bool processTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result);
    // Runs the callback once, after the engine's next frame, on the window thread.
    void setNextFrameCallback(std::function<void()> callback);
    void reloadSystemFonts();
    TessalyPluginRegistrar* pluginRegistrar(const char* pluginName);

private:
    TessalyEngine* engine_;
    std::function<void()> nextFrame_;
};

// The engine's view controller: creates and starts the engine, owns it and its view.
class ViewController {
public:
    // Null when the library could not be loaded or the engine not started at all; a controller
    // without engine or view when the application failed to start.
    static std::unique_ptr<ViewController> create(int width, int height, const EngineProject& project);
    ~ViewController(); // shuts the engine down
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    Engine* engine() { return engine_.get(); }
    // The view's native window, none without a view.
    HWND viewWindow() const;
    void forceRedraw();

private:
    explicit ViewController(TessalyViewController* controller);
    TessalyViewController* controller_;
    std::unique_ptr<Engine> engine_;
};

// The DPI of a monitor (96 when the system can't tell).
UINT monitor_dpi(HMONITOR monitor);
void engine_resync_output_streams();

// The loaded engine interface; tests put one of their own here before anything is created.
const TessalyEngineApi*& engine_api();
// Loads the library (relative to the program's folder) and takes its interface; null when it
// is missing or older than this host. Its own imports are taken from the program's folder and
// the system's, never from the current folder or the PATH.
const TessalyEngineApi* load_engine_library(const std::wstring& libraryPath);
// Why the engine could not be started, as a sentence for the user; empty while nothing failed.
std::wstring& engine_start_failure();
// The monitor query in use; tests set a DPI of their own.
using MonitorDpiQuery = UINT (*)(HMONITOR);
MonitorDpiQuery& monitor_dpi_query();

} // namespace tessaly::host
