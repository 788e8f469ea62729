#include "records/file_store.h"

#include "platform/clock.h"
#include "records/errors.h"
#include "records/text_utils.h"
#include "records/translation.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tessaly {

namespace fs = std::filesystem;

namespace {
[[noreturn]] void fail_io(const std::string& what, const fs::path& path, int err) {
    throw std::system_error(err, std::generic_category(), what + " " + path_to_utf8(path));
}

std::FILE* open_for_writing(const fs::path& path) {
#ifdef _WIN32
    return ::_wfopen(path.c_str(), L"wb");
#else
    return std::fopen(path.c_str(), "wb");
#endif
}

// What a user reads when a data file could not be written; the detail keeps the reason.
StorageError save_failed(std::string detail) {
    return StorageError(translate("Tessaly could not save your changes."), std::move(detail));
}
} // namespace

void FileSystemOps::writeFile(const fs::path& path, std::string_view bytes) {
    std::FILE* f = open_for_writing(path);
    if (!f) fail_io("Cannot write", path, errno);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size() && std::fflush(f) == 0;
    int err = errno;
#ifdef _WIN32
    ok = ok && _commit(_fileno(f)) == 0;
#else
    ok = ok && ::fsync(fileno(f)) == 0;
#endif
    if (!ok) err = errno;
    if (std::fclose(f) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) fail_io("Cannot write", path, err);
}

void FileSystemOps::replaceFile(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) throw std::system_error(ec, "Cannot replace " + path_to_utf8(to));
#ifndef _WIN32
    int dir = ::open(to.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
#endif
}

std::string FileSystemOps::readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) fail_io("Cannot read", path, errno);
    std::streamoff size = in.tellg();
    in.seekg(0);
    if (size < 0 || !in) fail_io("Cannot read", path, errno);
    std::string bytes(std::size_t(size), '\0');
    in.read(bytes.data(), size);
    if (in.bad()) fail_io("Cannot read", path, errno);
    bytes.resize(std::size_t(in.gcount()));
    return bytes;
}

namespace {
// Flushes a file's content to the disk (a copy must be whole before the original is replaced).
void flush_to_disk(const fs::path& path) {
#ifdef _WIN32
    std::FILE* f = ::_wfopen(path.c_str(), L"rb+");
    if (!f) fail_io("Cannot flush", path, errno);
    bool ok = _commit(_fileno(f)) == 0;
    int err = errno;
    std::fclose(f);
#else
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) fail_io("Cannot flush", path, errno);
    bool ok = ::fsync(fd) == 0;
    int err = errno;
    ::close(fd);
#endif
    if (!ok) fail_io("Cannot flush", path, err);
}
} // namespace

void FileSystemOps::keepAside(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (fs::exists(to, ec) || ec) fail_io("Will not replace", to, ec ? ec.value() : EEXIST);
    // A second name needs no read access and no space; the later rename of the new file leaves
    // the old content under it.
    fs::create_hard_link(from, to, ec);
    if (!ec) return;
    if (fs::copy_file(from, to, fs::copy_options::none, ec)) {
        flush_to_disk(to);
        return;
    }
    std::error_code ignored;
    if (fs::exists(to, ignored)) fs::remove(to, ignored); // the partial copy just made, never an old file
    fs::rename(from, to, ec);
    if (ec) throw std::system_error(ec, "Cannot keep " + path_to_utf8(from) + " as " + path_to_utf8(to));
}

fs::path unreadable_copy_path(const fs::path& file, std::chrono::system_clock::time_point when) {
    const std::tm local = local_time(when);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path out = file;
    out += path_from_utf8(std::string(".unreadable-") + stamp);
    return out;
}

std::string validate_store_name(const std::string& name) {
    auto allowedFirst = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    auto allowed = [&](char c) { return allowedFirst(c) || c == '.' || c == '_' || c == '-'; };
    bool ok =
        !name.empty() && name.size() <= 64 && allowedFirst(name[0]) && name.find("..") == std::string::npos;
    for (std::size_t i = 1; ok && i < name.size(); ++i)
        ok = allowed(name[i]);
    if (!ok) throw InvalidArgumentError("name", name, "not an allowed store name");
    return name;
}

FileStore::FileStore(std::string slug, fs::path base)
    : ops(std::make_shared<FileSystemOps>())
    , slug_(std::move(slug))
    , base_(std::move(base))
    , worker_(std::make_unique<QThreadPool>())
    , contents_(std::make_shared<std::uint64_t>(0)) {
    worker_->setMaxThreadCount(1);
    worker_->setExpiryTimeout(-1);
}

FileStore::FileStore(FileStore&&) noexcept = default;
FileStore& FileStore::operator=(FileStore&&) noexcept = default;

FileStore::~FileStore() {
    if (worker_) worker_->waitForDone();
}

FileStore FileStore::forApp(std::string slug, fs::path base) {
    return FileStore(validate_store_name(slug), std::move(base));
}

namespace {
// Jobs started whose awaiting coroutine has not been resumed yet; only the interface thread
// counts.
std::size_t& unfinished_jobs() {
    static std::size_t count = 0;
    return count;
}

// Runs a job on the worker pool and resumes the awaiting coroutine on the interface thread.
class WorkerJob {
public:
    WorkerJob(QThreadPool* pool, std::function<std::string()> job)
        : pool_(pool)
        , job_(std::move(job)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        QObject* home = QCoreApplication::instance();
        ++unfinished_jobs();
        pool_->start([this, awaiting, home] {
            try {
                result_ = job_();
            } catch (const std::exception& e) {
                result_ = *e.what() ? e.what() : "write failed";
            } catch (...) {
                result_ = "write failed";
            }
            QMetaObject::invokeMethod(
                home,
                [awaiting] {
                    --unfinished_jobs();
                    awaiting.resume();
                },
                Qt::QueuedConnection);
        });
    }
    std::string await_resume() { return std::move(result_); }

private:
    QThreadPool* pool_;
    std::function<std::string()> job_;
    std::string result_;
};
} // namespace

std::size_t unfinished_file_jobs() {
    return unfinished_jobs();
}

QCoro::Task<std::string> FileStore::runOnWorker(std::function<std::string()> job) {
    co_return co_await WorkerJob(worker_.get(), std::move(job));
}

QCoro::Task<std::string> run_in_background(std::function<std::string()> job) {
    co_return co_await WorkerJob(QThreadPool::globalInstance(), std::move(job));
}

QCoro::Task<fs::path> FileStore::dataFolder() {
    // QCoro 0.8 moves from a non-const lvalue given to co_return: hand it a copy.
    if (folder_) co_return fs::path(*folder_);
    fs::path base = base_;
    if (base.empty()) {
        QString location = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (location.isEmpty()) throw save_failed("The application data folder is not available.");
        base = path_from_utf8(location.toStdString());
    }
    fs::path folder = base / path_from_utf8(slug_);
    // Lambdas are bound to a name before the wait: g++ 12 destroys a closure that is a
    // temporary of a co_await expression twice.
    std::function<std::string()> job = [folder] {
        std::error_code ec;
        fs::create_directories(folder, ec);
        return ec ? "Cannot create " + path_to_utf8(folder) + ": " + ec.message() : std::string();
    };
    std::string error = co_await runOnWorker(std::move(job));
    if (!error.empty()) throw save_failed(error);
    folder_ = folder;
    co_return folder;
}

QCoro::Task<fs::path> FileStore::pathOf(std::string name) {
    std::string checked = validate_store_name(name);
    fs::path folder = co_await dataFolder();
    co_return folder / path_from_utf8(checked + ".json");
}

void FileStore::keepBeforeReplacing(const std::string& name) {
    if (!keepsBeforeReplacing(name)) unreadable_.push_back({name, std::make_shared<KeepState>()});
}

bool FileStore::keepsBeforeReplacing(const std::string& name) const {
    return keepStateOf(name) != nullptr;
}

std::shared_ptr<FileStore::KeepState> FileStore::keepStateOf(const std::string& name) const {
    for (const auto& [n, state] : unreadable_)
        if (n == name) return state;
    return nullptr;
}

void FileStore::noteWritten(const std::string& name, const std::shared_ptr<KeepState>& keep) {
    std::optional<fs::path> told;
    {
        std::lock_guard lock(keep->mutex);
        if (!keep->replaced) return;
        if (keep->kept && !keep->told) {
            keep->told = true;
            told = keep->kept;
        }
    }
    std::erase_if(unreadable_, [&](const auto& entry) { return entry.second == keep; });
    if (told && onReplacedUnreadable) onReplacedUnreadable(name, *told);
}

namespace {
// The kept file under the first free name: the stamped name, then with "-2", "-3" and so on.
fs::path keep_under_free_name(FileSystemOps& ops, const fs::path& file, const fs::path& name) {
    for (int n = 1; n <= 1000; ++n) {
        fs::path candidate = name;
        if (n > 1) {
            std::string suffix = std::to_string(n);
            suffix.insert(suffix.begin(), '-');
            candidate += path_from_utf8(suffix);
        }
        std::error_code ec;
        if (fs::exists(candidate, ec) || ec) continue;
        ops.keepAside(file, candidate);
        return candidate;
    }
    throw std::runtime_error("No free name to keep " + path_to_utf8(file));
}
} // namespace

bool fits_in_one_document(std::string_view text) {
    // Both limits: a document longer in UTF-8 than a read accepts would come back as absent.
    return text.size() <= maxDocumentSize && utf16_length(text) <= maxDocumentSize;
}

QCoro::Task<void> write_json_document_atomically(FileStore& store, std::string name, std::string text,
                                                 std::optional<std::uint64_t> madeFrom) {
    if (!fits_in_one_document(text)) throw StateError("document too large");
    fs::path path = co_await store.pathOf(name);
    fs::path temp = path;
    temp += ".tmp";
    std::shared_ptr<FileStore::KeepState> keep = store.keepStateOf(name);
    fs::path keptName = keep ? unreadable_copy_path(path, app_clock().now()) : fs::path();
    auto keepFailed = std::make_shared<bool>(false);
    // Writes of one document run one after the other on the worker, so only the first of two
    // saves in flight keeps the old file; the second finds it replaced.
    std::function<std::string()> job = [ops = store.ops, path, temp, text = std::move(text), keep, keptName,
                                        keepFailed, madeFrom, contents = store.contents_] {
        if (madeFrom && *madeFrom != *contents) return std::string(); // the data it came from is gone
        if (keep) {
            std::lock_guard lock(keep->mutex);
            std::error_code ec;
            bool present = fs::exists(path, ec) || ec;
            if (!keep->replaced && !keep->kept && present) {
                try {
                    keep->kept = keep_under_free_name(*ops, path, keptName);
                } catch (...) {
                    *keepFailed = true;
                    throw;
                }
            }
        }
        try {
            ops->writeFile(temp, text);
            ops->replaceFile(temp, path);
        } catch (...) {
            // A half-written temporary file would hold on to the room a full disk needs; the
            // document itself is untouched until the rename.
            std::error_code ignored;
            fs::remove(temp, ignored);
            throw;
        }
        if (keep) {
            std::lock_guard lock(keep->mutex);
            keep->replaced = true;
        }
        return std::string();
    };
    std::string error = co_await store.runOnWorker(std::move(job));
    if (*keepFailed)
        throw StorageError(
            translate("Tessaly could not read {file} when it started, and could not keep a copy of "
                      "it, so it has not been replaced. Close any program that has the file "
                      "open, then save again.",
                      {{"file", json::string(path_to_utf8(path))}}),
            error);
    if (!error.empty()) throw save_failed(error);
    if (keep) store.noteWritten(name, keep);
}

namespace {
// One document of a replacement together, as the worker goes through it.
struct Replacing {
    std::string name;
    std::string text;
    fs::path path, temp;
    std::shared_ptr<FileStore::KeepState> keep; // when it was unreadable at start-up
    fs::path keptName;                          // then: the stamped name its old file goes to
    fs::path old;                               // where the old file is kept meanwhile; empty: none
    bool oldIsKept = false;                     // there for good: the unreadable file's kept copy
    bool oldMoved = false;                      // the old file itself went there (no link, no copy)
    bool written = false;
    bool renamed = false;
};

void remove_quietly(const fs::path& path) {
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Keeps the old file of a document until the replacement is done: under its stamped name when
// it was unreadable at start-up (where it then stays), else beside it with ".old" appended.
void keep_old_file(FileSystemOps& ops, Replacing& d) {
    std::error_code ec;
    if (!fs::exists(d.path, ec) && !ec) return;
    if (d.keep) {
        std::lock_guard lock(d.keep->mutex);
        if (!d.keep->kept) {
            d.old = keep_under_free_name(ops, d.path, d.keptName);
            d.oldIsKept = true;
        }
    }
    if (d.old.empty()) {
        fs::path old = d.path;
        old += ".old";
        remove_quietly(old); // left by a replacement that was cut short
        ops.keepAside(d.path, old);
        d.old = old;
    }
    d.oldMoved = !d.old.empty() && !fs::exists(d.path, ec);
}

// After a failure: every document back to its old file, as far as the system lets; gives the
// documents that could not be put back.
std::vector<std::string> put_back(FileSystemOps& ops, std::vector<Replacing>& docs) {
    std::vector<std::string> notPutBack;
    for (auto it = docs.rbegin(); it != docs.rend(); ++it) {
        Replacing& d = *it;
        if (d.written && !d.renamed) remove_quietly(d.temp);
        bool back = true;
        try {
            if (d.renamed && !d.old.empty())
                ops.replaceFile(d.old, d.path);
            else if (d.renamed)
                back = fs::remove(d.path) || !fs::exists(d.path);
            else if (d.oldMoved)
                ops.replaceFile(d.old, d.path);
            else if (!d.old.empty())
                remove_quietly(d.old); // a second name or a copy: the old file is still in place
        } catch (...) {
            back = false;
        }
        if (!back) notPutBack.push_back(d.name);
    }
    std::reverse(notPutBack.begin(), notPutBack.end());
    return notPutBack;
}
} // namespace

QCoro::Task<ReplacedTogether>
replace_json_documents_together(FileStore& store, std::vector<std::pair<std::string, std::string>> documents,
                                std::uint64_t contents) {
    auto docs = std::make_shared<std::vector<Replacing>>();
    for (auto& [name, text] : documents) {
        if (!fits_in_one_document(text)) throw StateError("document too large");
        Replacing d;
        d.path = co_await store.pathOf(name);
        d.temp = d.path;
        d.temp += ".tmp";
        d.keep = store.keepStateOf(name);
        if (d.keep) d.keptName = unreadable_copy_path(d.path, app_clock().now());
        d.name = std::move(name);
        d.text = std::move(text);
        docs->push_back(std::move(d));
    }
    auto notPutBack = std::make_shared<std::vector<std::string>>();
    // One job: no other write of the store runs between the first temporary file and the last rename.
    std::function<std::string()> job = [ops = store.ops, docs, notPutBack, contents,
                                        current = store.contents_]() -> std::string {
        try {
            for (Replacing& d : *docs) {
                d.written = true; // a failure may leave part of it
                ops->writeFile(d.temp, d.text);
                std::string().swap(d.text);
            }
            for (Replacing& d : *docs)
                keep_old_file(*ops, d);
            for (Replacing& d : *docs) {
                ops->replaceFile(d.temp, d.path);
                d.renamed = true;
            }
        } catch (const std::exception& e) {
            *notPutBack = put_back(*ops, *docs);
            return *e.what() ? e.what() : "write failed";
        } catch (...) {
            *notPutBack = put_back(*ops, *docs);
            return "write failed";
        }
        for (Replacing& d : *docs) {
            if (!d.old.empty() && !d.oldIsKept) remove_quietly(d.old);
            if (!d.keep) continue;
            std::lock_guard lock(d.keep->mutex);
            if (d.oldIsKept) d.keep->kept = d.old;
            d.keep->replaced = true;
        }
        *current = contents;
        return std::string();
    };
    ReplacedTogether result;
    result.error = co_await store.runOnWorker(std::move(job));
    result.notPutBack = std::move(*notPutBack);
    if (!result.error.empty()) co_return result;
    // Tell of the unreadable files kept, as a write does.
    for (const Replacing& d : *docs)
        if (d.keep) store.noteWritten(d.name, d.keep);
    co_return result;
}

QCoro::Task<DocumentRead> read_json_document(FileStore& store, std::string name) {
    DocumentRead result;
    fs::path path;
    try {
        path = co_await store.pathOf(name);
    } catch (...) {
        // No folder or a name that is not allowed: whether a file is there can't be told.
        result.state = DocumentRead::State::unreadable;
        co_return result;
    }
    std::function<std::string()> job = [ops = store.ops, path, &result] {
        using State = DocumentRead::State;
        std::error_code ec;
        fs::file_status status = fs::status(path, ec);
        if (status.type() == fs::file_type::not_found) return std::string();
        result.state = State::unreadable;
        if (ec) return std::string();
        auto size = fs::file_size(path, ec);
        if (ec || size > maxDocumentSize) return std::string();
        if (size == 0) {
            result.state = State::empty;
            return std::string();
        }
        std::string bytes = ops->readFile(path); // a failure leaves the state unreadable
        if (bytes.size() > maxDocumentSize || !is_valid_utf8(bytes)) return std::string();
        result.state = bytes.empty() ? State::empty : State::text;
        result.text = std::move(bytes);
        return std::string();
    };
    co_await store.runOnWorker(std::move(job));
    co_return result;
}

QCoro::Task<std::optional<std::string>> read_json_document_or_null(FileStore& store, std::string name) {
    DocumentRead read = co_await read_json_document(store, std::move(name));
    if (read.state == DocumentRead::State::empty) co_return std::string();
    if (read.state != DocumentRead::State::text) co_return std::nullopt;
    co_return std::move(read.text);
}

} // namespace tessaly
