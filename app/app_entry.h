#pragma once

// What a host and the application library agree on. The library carries the UI engine (Qt)
// with the application inside it; a host loads the library, asks it for its engine interface
// and drives the engine through these few operations: a view controller of a size for a project,
// its engine and view, the view's native window, messages of the host's top-level window, frames,
// fonts and the registrars of the native plug-ins.
//
// Plain C types only: the Windows host is a Win32 program that links neither Qt nor the C++
// library of the application.

#include <stdint.h>

extern "C" {

typedef struct TessalyEngine TessalyEngine;
typedef struct TessalyView TessalyView;
typedef struct TessalyViewController TessalyViewController;
typedef struct TessalyPluginRegistrar TessalyPluginRegistrar;

// What the engine is started with. Paths are UTF-8, relative to the program's folder unless
// absolute; the arguments are the program's command-line arguments without its own name.
typedef struct TessalyEngineProject {
    const char* assetsPath;
    const char* icuDataPath;
    const char* appLibraryPath;
    const char* const* entryPointArguments;
    int entryPointArgumentCount;
} TessalyEngineProject;

typedef void (*TessalyFrameCallback)(void* userData);
typedef void (*TessalyPluginRegistration)(TessalyPluginRegistrar* registrar);

typedef struct TessalyEngineApi {
    // sizeof(TessalyEngineApi) of the library: a host refuses a library older than itself.
    uint32_t structSize;

    // Starts the engine with the project and runs the application's entry point; the view is
    // width × height physical pixels. Null when the engine could not start at all.
    TessalyViewController* (*createViewController)(int width, int height,
                                                   const TessalyEngineProject* project);
    // Shuts the engine down and frees the controller.
    void (*releaseViewController)(TessalyViewController* controller);
    // Either is null when the application did not start.
    TessalyEngine* (*engine)(TessalyViewController* controller);
    TessalyView* (*view)(TessalyViewController* controller);
    // Produces a frame now, even while the view is not on screen yet.
    void (*forceRedraw)(TessalyViewController* controller);
    // The view's native window: an HWND on Windows, the window id elsewhere.
    void* (*nativeWindow)(TessalyView* view);

    // Offers a message of the host's top-level window to the engine: true when the engine
    // handled it, with the message's result in *result.
    bool (*processTopLevelMessage)(TessalyEngine* engine, void* window, unsigned message, uintptr_t wparam,
                                   intptr_t lparam, intptr_t* result);
    // Runs the callback once, on the main thread, after the engine's next frame.
    void (*setNextFrameCallback)(TessalyEngine* engine, TessalyFrameCallback callback, void* userData);
    void (*reloadSystemFonts)(TessalyEngine* engine);
    // The registrar through which the plug-in of that name registers with this engine.
    TessalyPluginRegistrar* (*pluginRegistrar)(TessalyEngine* engine, const char* pluginName);
    // After the host reopened the standard streams (a new console).
    void (*resyncOutputStreams)(void);

    // The native plug-ins built into the library, each with its registration operation.
    TessalyPluginRegistration registerSecureStoragePlugin;
    TessalyPluginRegistration registerPrintingPlugin;
    TessalyPluginRegistration registerUrlLauncherPlugin;
} TessalyEngineApi;

typedef const TessalyEngineApi* (*TessalyEngineApiEntry)(void);
}

namespace tessaly {
// The exported function that gives the interface above.
inline constexpr const char* engineApiEntryName = "tessaly_engine_api";
// The registrar names of the three plug-ins.
inline constexpr const char* secureStoragePluginName = "SecureStoragePlugin";
inline constexpr const char* printingPluginName = "PrintingPlugin";
inline constexpr const char* urlLauncherPluginName = "UrlLauncherPlugin";
} // namespace tessaly
