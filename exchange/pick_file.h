#pragma once

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// The largest file the program reads from a file the user picks (an import, a backup).
inline constexpr std::uint64_t maxPickedFileSize = 15'728'640;

// A file the user picked: its name, with the extension, and its bytes.
struct PickedFile {
    std::string name;
    std::string bytes;
};

// The open dialog for one file with one of the extensions (any file when empty); nothing when
// the user cancels. A file larger than 15 MB is refused with "The file is larger than 15 MB."
// (before it is read when its size is known). The bytes are read off the interface thread,
// after `reading` was called; a file that can't be read gives "The file could not be read.".
QCoro::Task<std::optional<PickedFile>> pick_file_limited(std::vector<std::string> extensions,
                                                         std::function<void()> reading = {});

} // namespace tessaly
