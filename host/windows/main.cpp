// tessaly.exe: opens the main window with the engine's view of the application library in
// data\app.so and runs the message loop until the window is closed.

#include "host/windows/engine_layer.h"
#include "host/windows/main_window.h"
#include "host/windows/utils.h"

#include <objbase.h>
#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t*, int) {
    using namespace tessaly::host;
    // DLLs come from the program's folder and the system's only: never from the current folder,
    // which a shortcut, a console or an opened file may have put anywhere.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    // Started from a console, write to it; under a debugger without one, open one.
    const bool onAConsole = AttachConsole(ATTACH_PARENT_PROCESS);
    if (!onAConsole && IsDebuggerPresent()) open_debug_console();

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    EngineProject project = EngineProject::inDataFolder();
    project.entryPointArguments = command_line_arguments();

    auto window = std::make_unique<MainWindow>(project);
    if (!window->create(L"Tessaly", {10, 10}, {1280, 720})) {
        window.reset();
        // No window opened: the exit code alone reaches nobody who started the program from Explorer.
        std::wstring failure = engine_start_failure();
        show_start_failure(failure.empty() ? L"Tessaly could not open its window." : failure, onAConsole);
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
