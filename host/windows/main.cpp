// tessaly.exe: opens the main window with the engine's view of the application library in
// data\app.so and runs the message loop until the window is closed.

#include "host/windows/main_window.h"
#include "host/windows/utils.h"

#include <objbase.h>
#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    using namespace tessaly::host;
    // Started from a console, write to it; under a debugger without one, open one.
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent()) open_debug_console();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project = EngineProject::inDataFolder();
    project.entryPointArguments = command_line_arguments();

    auto window = std::make_unique<MainWindow>(project);
    if (!window->create(L"Tessaly", {10, 10}, {1280, 720})) {
        window.reset();
        return EXIT_FAILURE;
    }
    window->setQuitWhenClosed(true);

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    CoUninitialize();
    window.reset();
    return EXIT_SUCCESS;
}
