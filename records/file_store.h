#pragma once

#include "records/text_utils.h"

#include <QCoroTask>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QThreadPool;

namespace tessaly {

struct ReplacedTogether;

// The file operations under the store, so that tests can make them fail part-way.
class FileSystemOps {
public:
    virtual ~FileSystemOps() = default;
    // Writes the bytes to the file (replacing it) and flushes them to the disk; throws on failure.
    virtual void writeFile(const std::filesystem::path& path, std::string_view bytes);
    // Renames from over to, replacing it, then flushes the folder so that the rename survives a crash.
    virtual void replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);
    // The whole file's bytes; throws when it can't be read (access refused, held by another program).
    virtual std::string readFile(const std::filesystem::path& path);
    // Makes `to` hold what the file at `from` holds, never replacing an existing `to` and never
    // losing the content: a second name for the file, else a copy, else the file moved there.
    virtual void keepAside(const std::filesystem::path& from, const std::filesystem::path& to);
};

// What reading a document found. A document that exists and holds bytes that could not be read
// (access refused, over the limit, not UTF-8) is `unreadable`: its file still holds data.
struct DocumentRead {
    enum class State { missing, empty, unreadable, text };
    State state = State::missing;
    std::string text; // when state is text
};

// Limits of a document, in bytes when read and in characters (UTF-16 units) when written.
inline constexpr std::size_t maxDocumentSize = 8'388'608;
// Whether a text can be written as one document: within the limit in characters and in bytes, so
// that it also reads back.
bool fits_in_one_document(std::string_view text);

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

    // Marks a document that was there at start-up but could not be read: before a write first
    // replaces its file, the old file is kept beside it under a name that says so and when
    // ("bookings.json.json.unreadable-20261231-101500"), within the data folder.
    void keepBeforeReplacing(const std::string& name);
    bool keepsBeforeReplacing(const std::string& name) const;
    // Told on the interface thread when such a document has been replaced: its name and the
    // file that holds the old content.
    std::function<void(const std::string& name, const std::filesystem::path& kept)> onReplacedUnreadable;

    // An unreadable document not yet replaced. Shared with the writes in flight on the worker:
    // the kept file once one was made (a write that failed after keeping it does not keep a
    // second one), and whether the document has been replaced and the user told.
    struct KeepState {
        std::mutex mutex;
        std::optional<std::filesystem::path> kept;
        bool replaced = false;
        bool told = false;
    };

private:
    friend QCoro::Task<void> write_json_document_atomically(FileStore&, std::string, std::string,
                                                            std::optional<std::uint64_t>);
    friend QCoro::Task<ReplacedTogether>
    replace_json_documents_together(FileStore&, std::vector<std::pair<std::string, std::string>>,
                                    std::uint64_t);
    FileStore(std::string slug, std::filesystem::path base);
    // The state of a document marked with keepBeforeReplacing and not replaced since, or nothing.
    std::shared_ptr<KeepState> keepStateOf(const std::string& name) const;
    // After a write of such a document: once it is replaced it is marked no longer, and the user is
    // told once of the copy kept.
    void noteWritten(const std::string& name, const std::shared_ptr<KeepState>& keep);
    std::string slug_;
    std::filesystem::path base_;
    std::optional<std::filesystem::path> folder_;
    std::unique_ptr<QThreadPool> worker_;
    std::vector<std::pair<std::string, std::shared_ptr<KeepState>>> unreadable_;
    // Which contents the documents on disk hold: the number of the last replacement of them all
    // (replace_json_documents_together). Read and written on the worker only.
    std::shared_ptr<std::uint64_t> contents_;
};

// Runs CPU work (decoding a large document) on a background thread and gives its error text.
QCoro::Task<std::string> run_in_background(std::function<std::string()> job);

// How many jobs of the file stores and of run_in_background are still to come back to the
// interface thread: until then, the coroutines that await them hold on to their stores.
std::size_t unfinished_file_jobs();

// The name rule of data folders and documents: "^[a-z0-9][a-z0-9._-]{0,63}$" and no "..".
std::string validate_store_name(const std::string& name);

// Replaces the document through a temporary file beside it; the old file stays whole until the
// rename. A document marked with keepBeforeReplacing is kept aside first; when that fails, the
// file is not replaced and the write fails. `madeFrom`: the contents the text was made from
// (see replace_json_documents_together); a text made from contents that have since been
// replaced as a whole is not written.
QCoro::Task<void> write_json_document_atomically(FileStore& store, std::string name, std::string text,
                                                 std::optional<std::uint64_t> madeFrom = std::nullopt);

// What replacing documents together came to.
struct ReplacedTogether {
    // The system's reason when the replacement failed; empty when every document was replaced.
    std::string error;
    // After a failure: the documents whose old file could not be put back, so that their files
    // hold the new text (or none, when there was no old file to put back).
    std::vector<std::string> notPutBack;
};

// Replaces the documents (name, text) as one: every text is written to its temporary file first,
// and only when all are written are they renamed into place, each old file kept until the last
// rename is done. A failure before the renames removes the temporary files and changes nothing;
// a failure among them puts back the old files already replaced. A document marked with
// keepBeforeReplacing keeps its old file as a write does. On success the documents hold the
// contents numbered `contents`: writes made from earlier contents that are still to run are
// dropped, since they would mix the old data into the new.
QCoro::Task<ReplacedTogether>
replace_json_documents_together(FileStore& store, std::vector<std::pair<std::string, std::string>> documents,
                                std::uint64_t contents);
// What the document's file holds, or why it gives no text.
QCoro::Task<DocumentRead> read_json_document(FileStore& store, std::string name);
// The document's text, or nothing when it is missing, too large, unreadable or not UTF-8.
QCoro::Task<std::optional<std::string>> read_json_document_or_null(FileStore& store, std::string name);

// The name of the file that keeps an unreadable document's old content: the file's name,
// ".unreadable-" and the local time as YYYYMMDD-HHMMSS.
std::filesystem::path unreadable_copy_path(const std::filesystem::path& file,
                                           std::chrono::system_clock::time_point when);

} // namespace tessaly
