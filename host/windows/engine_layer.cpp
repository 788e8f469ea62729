#include "host/windows/engine_layer.h"

#include "host/windows/utils.h"

#include <filesystem>

namespace tessaly::host {
namespace {

std::filesystem::path program_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            return std::filesystem::path(path).parent_path();
        }
        path.resize(path.size() * 2);
    }
}

std::string utf8_path(const std::wstring& path) {
    return to_utf8(path.c_str());
}

UINT system_monitor_dpi(HMONITOR monitor) {
    // GetDpiForMonitor (Windows 8.1 and later) from Shcore.dll, MDT_EFFECTIVE_DPI.
    using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);
    static HMODULE shcore = LoadLibraryW(L"Shcore.dll");
    static auto getDpiForMonitor =
        shcore ? reinterpret_cast<GetDpiForMonitorFunction>(
                     reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
               : nullptr;
    UINT x = 0, y = 0;
    if (getDpiForMonitor && monitor && SUCCEEDED(getDpiForMonitor(monitor, 0, &x, &y)) && x > 0) return x;
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? UINT(dpi) : 96;
}

void run_frame_callback(void* userData) {
    auto* callback = static_cast<std::function<void()>*>(userData);
    std::function<void()> run = std::move(*callback);
    *callback = nullptr;
    if (run) run();
}

} // namespace

EngineProject EngineProject::inDataFolder(const std::wstring& folder) {
    EngineProject project;
    project.assetsPath = folder + L"\\assets";
    project.icuDataPath = folder + L"\\icudtl.dat";
    project.appLibraryPath = folder + L"\\app.so";
    return project;
}

const TessalyEngineApi*& engine_api() {
    static const TessalyEngineApi* api = nullptr;
    return api;
}

MonitorDpiQuery& monitor_dpi_query() {
    static MonitorDpiQuery query = system_monitor_dpi;
    return query;
}

UINT monitor_dpi(HMONITOR monitor) {
    return monitor_dpi_query()(monitor);
}

std::wstring& engine_start_failure() {
    static std::wstring failure;
    return failure;
}

const TessalyEngineApi* load_engine_library(const std::wstring& libraryPath) {
    std::filesystem::path path(libraryPath);
    if (path.is_relative()) path = program_folder() / path;
    // Qt and the runtime lie beside the program; a DLL of the same name in the current folder
    // or on the PATH is never taken in their place.
    HMODULE library = LoadLibraryExW(path.c_str(), nullptr,
                                     LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) {
        engine_start_failure() = L"Tessaly could not start: " + path.wstring() + L" could not be loaded. " +
                                 system_error_text(GetLastError());
        return nullptr;
    }
    auto entry = reinterpret_cast<TessalyEngineApiEntry>(
        reinterpret_cast<void*>(GetProcAddress(library, engineApiEntryName)));
    const TessalyEngineApi* api = entry ? entry() : nullptr;
    if (!api || api->structSize < sizeof(TessalyEngineApi)) {
        engine_start_failure() =
            L"Tessaly could not start: " + path.wstring() + L" belongs to another version of Tessaly.";
        return nullptr;
    }
    return api;
}

void engine_resync_output_streams() {
    if (const TessalyEngineApi* api = engine_api()) api->resyncOutputStreams();
}

bool Engine::processTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                    LRESULT& result) {
    intptr_t answer = 0;
    if (!engine_api()->processTopLevelMessage(engine_, window, message, wparam, lparam, &answer))
        return false;
    result = LRESULT(answer);
    return true;
}

void Engine::setNextFrameCallback(std::function<void()> callback) {
    nextFrame_ = std::move(callback);
    engine_api()->setNextFrameCallback(engine_, run_frame_callback, &nextFrame_);
}

void Engine::reloadSystemFonts() {
    engine_api()->reloadSystemFonts(engine_);
}

TessalyPluginRegistrar* Engine::pluginRegistrar(const char* pluginName) {
    return engine_api()->pluginRegistrar(engine_, pluginName);
}

std::unique_ptr<ViewController> ViewController::create(int width, int height, const EngineProject& project) {
    const TessalyEngineApi*& api = engine_api();
    if (!api) api = load_engine_library(project.appLibraryPath);
    if (!api) return nullptr;
    std::string assets = utf8_path(project.assetsPath);
    std::string icu = utf8_path(project.icuDataPath);
    std::string library = utf8_path(project.appLibraryPath);
    std::vector<const char*> arguments;
    for (const std::string& argument : project.entryPointArguments)
        arguments.push_back(argument.c_str());
    TessalyEngineProject engineProject{assets.c_str(), icu.c_str(), library.c_str(), arguments.data(),
                                       int(arguments.size())};
    TessalyViewController* controller = api->createViewController(width, height, &engineProject);
    if (!controller) {
        engine_start_failure() = L"Tessaly could not start its application.";
        return nullptr;
    }
    return std::unique_ptr<ViewController>(new ViewController(controller));
}

ViewController::ViewController(TessalyViewController* controller)
    : controller_(controller) {
    if (TessalyEngine* engine = engine_api()->engine(controller_)) engine_ = std::make_unique<Engine>(engine);
}

ViewController::~ViewController() {
    engine_.reset();
    engine_api()->releaseViewController(controller_);
}

HWND ViewController::viewWindow() const {
    TessalyView* view = engine_api()->view(controller_);
    return view ? static_cast<HWND>(engine_api()->nativeWindow(view)) : nullptr;
}

void ViewController::forceRedraw() {
    engine_api()->forceRedraw(controller_);
}

} // namespace tessaly::host
