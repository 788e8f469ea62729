#pragma once

#include <QCoroTask>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

// Small values kept per user by the platform (the interface language, the device identity).
class SecureStorage {
public:
    virtual ~SecureStorage() = default;
    // Gives the stored text, nothing when absent; throws on a failure of the storage.
    virtual QCoro::Task<std::optional<std::string>> read(std::string key) = 0;
    virtual QCoro::Task<void> write(std::string key, std::string value) = 0;
};

// Kept in memory only: for tests, and for running without a keyring.
class MemorySecureStorage : public SecureStorage {
public:
    QCoro::Task<std::optional<std::string>> read(std::string key) override;
    QCoro::Task<void> write(std::string key, std::string value) override;

    std::map<std::string, std::string> values;
    bool failReads = false;
    bool failWrites = false;
};

#if defined(_WIN32)
// The Windows Credential Manager: one generic credential per key, named "<service>/<key>",
// kept for the user on this machine. Writing an empty value removes the key's credential.
class CredentialManagerSecureStorage : public SecureStorage {
public:
    explicit CredentialManagerSecureStorage(std::string service = "Tessaly");
    QCoro::Task<std::optional<std::string>> read(std::string key) override;
    QCoro::Task<void> write(std::string key, std::string value) override;

private:
    std::string service_;
};
#else
// The platform's credential store through qtkeychain (Secret Service).
class KeychainSecureStorage : public SecureStorage {
public:
    explicit KeychainSecureStorage(std::string service = "Tessaly");
    QCoro::Task<std::optional<std::string>> read(std::string key) override;
    QCoro::Task<void> write(std::string key, std::string value) override;

private:
    std::string service_;
};
#endif

// The platform's own store: the Credential Manager on Windows, the keyring elsewhere.
std::shared_ptr<SecureStorage> make_platform_secure_storage();

// The program's secure storage; the platform's own unless something else was installed.
std::shared_ptr<SecureStorage> secure_storage();
void set_secure_storage(std::shared_ptr<SecureStorage> storage);

// Reads one value; any failure of the storage reads as nothing.
QCoro::Task<std::optional<std::string>> secure_storage_read_or_null(std::string key);

} // namespace tessaly
