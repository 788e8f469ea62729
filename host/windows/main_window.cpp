/*
 * Hosts the engine's view inside a native top-level window. Creation makes a view controller of
 * the client area's size, registers the plug-ins, attaches the view's window as content and leaves
 * the window hidden until a frame is ready. Messages go to the engine first and reach the base
 * class only when the engine does not take them.
 */
#include "host/windows/main_window.h"

namespace tessaly::host {

void register_plugins(Engine& engine) {
    const TessalyEngineApi* api = engine_api();
    api->registerSecureStoragePlugin(engine.pluginRegistrar(secureStoragePluginName));
    api->registerPrintingPlugin(engine.pluginRegistrar(printingPluginName));
    api->registerUrlLauncherPlugin(engine.pluginRegistrar(urlLauncherPluginName));
}

MainWindow::MainWindow(const EngineProject& project)
    : project_(project) {}

MainWindow::~MainWindow() {
    // Released here because the base destructor's destroy reaches only the base onDestroy, no
    // longer this class's override.
    viewController_.reset();
}

bool MainWindow::onCreate() {
    if (!Win32Window::onCreate()) return false;
    RECT frame = clientRect();
    viewController_.reset();
    viewController_ = ViewController::create(frame.right - frame.left, frame.bottom - frame.top, project_);
    // The engine could not start the application.
    if (!viewController_ || !viewController_->engine() || !viewController_->viewWindow()) {
        // Keeps a more exact reason if one is already recorded.
        if (engine_start_failure().empty())
            engine_start_failure() = L"Tessaly could not start: its application opened no window.";
        return false;
    }
    register_plugins(*viewController_->engine());
    setContentWindow(viewController_->viewWindow());
    // Set before forceRedraw, so the frame requested there can't arrive without a callback to show
    // the window.
    viewController_->engine()->setNextFrameCallback([this] { show(); });
    viewController_->forceRedraw();
    return true;
}

void MainWindow::onDestroy() {
    if (viewController_) viewController_ = nullptr;
    Win32Window::onDestroy();
}

LRESULT MainWindow::handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Null before creation and once teardown has begun, while messages can still arrive.
    Engine* engine = viewController_ ? viewController_->engine() : nullptr;
    if (engine) {
        LRESULT result = 0;
        if (engine->processTopLevelMessage(window, message, wparam, lparam, result)) return result;
    }
    if (message == WM_FONTCHANGE && engine) engine->reloadSystemFonts();
    return Win32Window::handleMessage(window, message, wparam, lparam);
}

} // namespace tessaly::host
