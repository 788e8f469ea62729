#pragma once

#include "platform/file_dialogs.h"

#include <QString>
#include <memory>

namespace tessaly {

// Qt's file dialogs (the system's own where the platform has them), opened over the active
// window and awaited.
std::unique_ptr<FileDialogs> make_native_file_dialogs();

// Where the file dialogs start: the folder of the file last chosen in one of them during this run,
// else the user's documents folder, else the home folder (a save dialog pointed into a folder that
// does not exist hands back a path that can't be written; an open dialog would start in the
// program's working folder).
QString file_dialog_folder();
void remember_file_dialog_choice(const QString& chosenFile);

} // namespace tessaly
