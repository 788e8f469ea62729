#pragma once

#include "platform/file_dialogs.h"

#include <QString>
#include <memory>

namespace tessaly {

// Qt's file dialogs (the system's own where the platform has them), opened over the active
// window and awaited.
std::unique_ptr<FileDialogs> make_native_file_dialogs();

// Where a save dialog starts: the user's documents folder, or the home folder where there is none
// (a dialog pointed into a folder that does not exist hands back a path that can't be written).
QString save_dialog_folder();

} // namespace tessaly
