#pragma once

#include <QCoroTask>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

// A file that the user chose in the open dialog.
struct OpenedFile {
    std::string name;                  // the file's name with its extension, as the platform gives it
    std::optional<std::uint64_t> size; // in bytes; nothing when the platform could not tell
    // The whole contents; throws when the file can't be read. May be called on any thread.
    std::function<std::string()> readAll;
};

// The platform's dialogs for choosing a file to open or a place to save one. Both are opened
// and awaited: the window goes on drawing while they are up.
class FileDialogs {
public:
    virtual ~FileDialogs() = default;
    // One file to open, restricted to the extensions (lower case, without the dot; empty for any
    // file). Nothing when the user cancels.
    virtual QCoro::Task<std::optional<OpenedFile>> openFile(std::vector<std::string> extensions) = 0;
    // A place to save a file, starting from the suggested name; its path in UTF-8, or nothing
    // when the user cancels.
    virtual QCoro::Task<std::optional<std::string>> saveFile(std::string suggestedName) = 0;
};

// A file on disk as the open dialog gives it: its size from the file system, its bytes read
// when asked.
OpenedFile opened_local_file(const std::filesystem::path& path);

// Answers from a script, in order, and remembers what it was asked (tests). A request with no
// answer left is cancelled.
class ScriptedFileDialogs : public FileDialogs {
public:
    QCoro::Task<std::optional<OpenedFile>> openFile(std::vector<std::string> extensions) override;
    QCoro::Task<std::optional<std::string>> saveFile(std::string suggestedName) override;

    std::deque<std::optional<OpenedFile>> openAnswers;
    std::deque<std::optional<std::string>> saveAnswers;
    std::vector<std::vector<std::string>> openRequests; // the extensions of each request
    std::vector<std::string> saveRequests;              // the suggested name of each request
};

// The program's file dialogs: whatever was installed (the native ones by the program's entry
// point), else a scripted set without answers, which cancels every request.
std::shared_ptr<FileDialogs> file_dialogs();
void set_file_dialogs(std::shared_ptr<FileDialogs> dialogs);

} // namespace tessaly
