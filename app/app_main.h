#pragma once

#include <string>
#include <vector>

class QWidget;

namespace tessaly {

// The application's entry point: prepares the interface, creates the controller for the hall
// business, starts loading its data and gives the root view. Qt and the assets folder are set
// up by the engine first; the native services arrive with the host's plug-ins.
QWidget* app_main(std::vector<std::string> arguments);

// Ends the application once its root view is gone: what it is still reading or writing in the
// data folder comes to its end, then the controller is freed.
void app_release();

// The command-line arguments the host handed to the entry point.
const std::vector<std::string>& entry_point_arguments();

} // namespace tessaly
