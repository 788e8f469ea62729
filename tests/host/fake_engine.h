#pragma once

// An engine for the host's tests: its view is a plain child window, and it records what the host
// asks of it. Put in place with FakeEngine::install() before a MainWindow is created.

#include "app/app_entry.h"

#include <string>
#include <vector>
#include <windows.h>

namespace tessaly::test {

struct FakeEngine {
    // What the next view controller does.
    bool failToStart = false; // no controller at all
    bool noEngine = false;
    bool noView = false;
    bool handleMessages = false; // answers every offered message with handledResult
    LRESULT handledResult = 0;

    // What the host asked.
    int createdWidth = 0;
    int createdHeight = 0;
    std::vector<std::string> arguments;
    std::string assetsPath;
    std::string appLibraryPath;
    std::vector<std::string> calls; // "create", "registrar:<name>", "register:<plugin>", "redraw", ...
    std::vector<UINT> offeredMessages;
    int released = 0;
    int fontReloads = 0;
    HWND view = nullptr;
    TessalyFrameCallback frameCallback = nullptr;
    void* frameUserData = nullptr;

    static FakeEngine& install(); // a fresh fake as the host's engine
    static FakeEngine& current();
    // Runs the callback the host left for the next frame, as the engine would after a frame.
    void produceFrame();
};

} // namespace tessaly::test
