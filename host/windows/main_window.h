#pragma once

#include "host/windows/engine_layer.h"
#include "host/windows/win32_window.h"

#include <memory>

namespace tessaly::host {

// The main window: the engine's view as its content, shown once the first frame is ready.
class MainWindow : public Win32Window {
public:
    explicit MainWindow(const EngineProject& project);
    ~MainWindow() override;

    ViewController* viewController() const { return viewController_.get(); }

protected:
    LRESULT handleMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool onCreate() override;
    void onDestroy() override;

private:
    EngineProject project_;
    std::unique_ptr<ViewController> viewController_;
};

// Registers the native plug-ins with the engine: secure storage, printing, opening addresses.
void register_plugins(Engine& engine);

} // namespace tessaly::host
