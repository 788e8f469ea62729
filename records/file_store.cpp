#include "records/file_store.h"

#include "records/errors.h"
#include "records/text_utils.h"
#include "records/translation.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QThreadPool>
#include <cerrno>
#include <cstdio>
#include <cstring>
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
    , worker_(std::make_unique<QThreadPool>()) {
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
// Runs a job on the worker pool and resumes the awaiting coroutine on the interface thread.
class WorkerJob {
public:
    WorkerJob(QThreadPool* pool, std::function<std::string()> job)
        : pool_(pool)
        , job_(std::move(job)) {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        QObject* home = QCoreApplication::instance();
        pool_->start([this, awaiting, home] {
            try {
                result_ = job_();
            } catch (const std::exception& e) {
                result_ = *e.what() ? e.what() : "write failed";
            } catch (...) {
                result_ = "write failed";
            }
            QMetaObject::invokeMethod(
                home, [awaiting] { awaiting.resume(); }, Qt::QueuedConnection);
        });
    }
    std::string await_resume() { return std::move(result_); }

private:
    QThreadPool* pool_;
    std::function<std::string()> job_;
    std::string result_;
};
} // namespace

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

QCoro::Task<void> write_json_document_atomically(FileStore& store, std::string name, std::string text) {
    // Both limits: a document longer in UTF-8 than a read accepts would come back as absent.
    if (utf16_length(text) > maxDocumentSize || text.size() > maxDocumentSize)
        throw StateError("document too large");
    fs::path path = co_await store.pathOf(name);
    fs::path temp = path;
    temp += ".tmp";
    std::function<std::string()> job = [ops = store.ops, path, temp, text = std::move(text)] {
        ops->writeFile(temp, text);
        ops->replaceFile(temp, path);
        return std::string();
    };
    std::string error = co_await store.runOnWorker(std::move(job));
    if (!error.empty()) throw save_failed(error);
}

QCoro::Task<std::optional<std::string>> read_json_document_or_null(FileStore& store, std::string name) {
    try {
        fs::path path = co_await store.pathOf(name);
        std::optional<std::string> result;
        std::function<std::string()> job = [path, &result] {
            std::error_code ec;
            auto size = fs::file_size(path, ec);
            if (ec || size > maxDocumentSize) return std::string();
            std::ifstream in(path, std::ios::binary);
            if (!in) return std::string();
            std::string bytes(size, '\0');
            in.read(bytes.data(), std::streamsize(size));
            bytes.resize(std::size_t(in.gcount()));
            if (in.bad() || !is_valid_utf8(bytes)) return std::string();
            result = std::move(bytes);
            return std::string();
        };
        co_await store.runOnWorker(std::move(job));
        co_return result;
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace tessaly
