#pragma once

class QWidget;

// What the host and the application library agree on: the library's file name in the data
// folder beside the program, and its entry point, which gives the root view for the main window.
namespace tessaly {
inline constexpr const char* appLibraryFile = "data/app.so";
inline constexpr const char* appEntryPointName = "tessaly_app_main";
using AppEntryPoint = QWidget* (*)();
} // namespace tessaly
