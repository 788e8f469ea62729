/*
 * Stores small texts by key, in a map or in the system's keychain, and holds the storage that the
 * program shares. The platform's own storage is created at first use, unless set_secure_storage
 * has put another in place by then. Failures are thrown to whoever awaits the task;
 * secure_storage_read_or_null turns them into an empty result.
 */
#include "platform/secure_storage.h"

#include <stdexcept>

#if !defined(_WIN32)
#include <QCoroSignal>
#include <qt6keychain/keychain.h>
#endif

namespace tessaly {

QCoro::Task<std::optional<std::string>> MemorySecureStorage::read(std::string key) {
    if (failReads) throw std::runtime_error("secure storage is not available");
    auto it = values.find(key);
    if (it == values.end()) co_return std::nullopt;
    co_return std::string(it->second); // a copy: co_return would move out of the map
}

QCoro::Task<void> MemorySecureStorage::write(std::string key, std::string value) {
    if (failWrites) throw std::runtime_error("secure storage is not available");
    values[key] = std::move(value);
    co_return;
}

#if !defined(_WIN32)
KeychainSecureStorage::KeychainSecureStorage(std::string service)
    : service_(std::move(service)) {}

QCoro::Task<std::optional<std::string>> KeychainSecureStorage::read(std::string key) {
    auto* job = new QKeychain::ReadPasswordJob(QString::fromStdString(service_));
    // The job deletes itself after its finished signal, so its error and text must be read
    // straight after the wait, with no other co_await in between.
    job->setAutoDelete(true);
    job->setKey(QString::fromStdString(key));
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    // A missing entry is a normal answer; any other error throws.
    if (job->error() == QKeychain::EntryNotFound) co_return std::nullopt;
    if (job->error() != QKeychain::NoError) throw std::runtime_error(job->errorString().toStdString());
    co_return job->textData().toStdString();
}

QCoro::Task<void> KeychainSecureStorage::write(std::string key, std::string value) {
    auto* job = new QKeychain::WritePasswordJob(QString::fromStdString(service_));
    job->setAutoDelete(true);
    job->setKey(QString::fromStdString(key));
    // The value passes through QString, so it has to be valid UTF-8 to come back unchanged.
    job->setTextData(QString::fromStdString(value));
    job->start();
    co_await qCoro(job, &QKeychain::Job::finished);
    if (job->error() != QKeychain::NoError) throw std::runtime_error(job->errorString().toStdString());
}

std::shared_ptr<SecureStorage> make_platform_secure_storage() {
    return std::make_shared<KeychainSecureStorage>();
}
#endif

namespace {
std::shared_ptr<SecureStorage>& installed() {
    static std::shared_ptr<SecureStorage> storage;
    return storage;
}
} // namespace

std::shared_ptr<SecureStorage> secure_storage() {
    // A reference, so the assignment below fills the shared pointer itself.
    auto& s = installed();
    if (!s) s = make_platform_secure_storage();
    return s;
}

void set_secure_storage(std::shared_ptr<SecureStorage> storage) {
    installed() = std::move(storage);
}

QCoro::Task<std::optional<std::string>> secure_storage_read_or_null(std::string key) {
    try {
        // Awaiting inside the try block brings the exceptions of the read here, along with those
        // from creating the storage.
        co_return co_await secure_storage()->read(std::move(key));
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace tessaly
