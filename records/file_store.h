#pragma once

#include "records/text_utils.h"

#include <QCoroTask>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QThreadPool;

namespace tessaly {

// The file operations under the store, so that tests can make them fail part-way.
class FileSystemOps {
public:
    virtual ~FileSystemOps() = default;
    // Writes the bytes to the file (replacing it) and flushes them to the disk; throws on failure.
    virtual void writeFile(const std::filesystem::path& path, std::string_view bytes);
    // Renames from over to, replacing it, then flushes the folder so that the rename survives a crash.
    virtual void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
};

// Limits of a document, in bytes when read and in characters (UTF-16 units) when written.
inline constexpr std::size_t maxDocumentSize = 8'388'608;

// Reads and writes the JSON documents of one data folder. Every read and write runs on one
// sequential worker thread, so two saves never share a temporary file.
class FileStore {
public:
    // The data folder is the slug's folder under base; an empty base is the platform's per-user
    // application data folder (tests and portable set-ups give their own).
    static FileStore forApp(std::string slug, std::filesystem::path base = {});

    FileStore(FileStore&&) noexcept;
    FileStore& operator=(FileStore&&) noexcept;
    ~FileStore();

    const std::string& slug() const { return slug_; }
    // The base folder followed by the slug; created on first use and kept.
    QCoro::Task<std::filesystem::path> dataFolder();
    // The file of a document: the name with ".json" appended once more (settings.json.json).
    QCoro::Task<std::filesystem::path> pathOf(std::string name);

    std::shared_ptr<FileSystemOps> ops;

    // Runs a job on the store's worker thread and gives its error text (empty on success).
    QCoro::Task<std::string> runOnWorker(std::function<std::string()> job);

private:
    FileStore(std::string slug, std::filesystem::path base);
    std::string slug_;
    std::filesystem::path base_;
    std::optional<std::filesystem::path> folder_;
    std::unique_ptr<QThreadPool> worker_;
};

// Runs CPU work (decoding a large document) on a background thread and gives its error text.
QCoro::Task<std::string> run_in_background(std::function<std::string()> job);

// The name rule of data folders and documents: "^[a-z0-9][a-z0-9._-]{0,63}$" and no "..".
std::string validate_store_name(const std::string& name);

// Replaces the document through a temporary file beside it; the old file stays whole until the rename.
QCoro::Task<void> write_json_document_atomically(FileStore& store, std::string name, std::string text);
// The document's text, or nothing when it is missing, too large, unreadable or not UTF-8.
QCoro::Task<std::optional<std::string>> read_json_document_or_null(FileStore& store, std::string name);

} // namespace tessaly
