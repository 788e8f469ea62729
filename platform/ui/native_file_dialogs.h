#pragma once

#include "platform/file_dialogs.h"

#include <memory>

namespace tessaly {

// Qt's file dialogs (the system's own where the platform has them), opened over the active
// window and awaited.
std::unique_ptr<FileDialogs> make_native_file_dialogs();

} // namespace tessaly
