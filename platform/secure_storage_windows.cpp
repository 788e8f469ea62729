// The secure storage of Windows: generic credentials of the Credential Manager, protected for
// the user by the system.

#include "platform/secure_storage.h"

#include <stdexcept>
#include <windows.h>
// needs windows.h first
#include <wincred.h>

namespace tessaly {
namespace {

// Converts in two calls: the first, without a buffer, returns the number of UTF-16 units, and the
// second fills a string of that size. "é" is two bytes and gives a length of 1. Empty text returns
// early because the Windows function reports a size of 0 as an error.
std::wstring to_wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
    if (length <= 0) throw std::runtime_error("a secure storage key is not valid UTF-8");
    std::wstring wide(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

// Service "app" and key "lang" give "app/lang". Credentials are found by this name alone, so a
// change of its form would leave stored values unreachable.
std::wstring target_name(const std::string& service, const std::string& key) {
    return to_wide(service + "/" + key);
}

[[noreturn]] void fail(const char* what, DWORD error) {
    throw std::runtime_error(std::string(what) + " failed with Windows error " + std::to_string(error));
}

} // namespace

CredentialManagerSecureStorage::CredentialManagerSecureStorage(std::string service)
    : service_(std::move(service)) {}

QCoro::Task<std::optional<std::string>> CredentialManagerSecureStorage::read(std::string key) {
    std::wstring target = target_name(service_, key);
    PCREDENTIALW credential = nullptr;
    if (!CredReadW(target.c_str(), CRED_TYPE_GENERIC, 0, &credential)) {
        // Taken at once, since later calls may overwrite the thread's last error.
        DWORD error = GetLastError();
        if (error == ERROR_NOT_FOUND) co_return std::nullopt;
        fail("CredReadW", error);
    }
    // The blob has a size but no terminating zero, so the length must be given.
    std::string value(reinterpret_cast<const char*>(credential->CredentialBlob),
                      credential->CredentialBlobSize);
    // Wipes the secret from the system's buffer before that memory is released. It must come after
    // the copy and before CredFree.
    SecureZeroMemory(credential->CredentialBlob, credential->CredentialBlobSize);
    CredFree(credential);
    co_return value;
}

QCoro::Task<void> CredentialManagerSecureStorage::write(std::string key, std::string value) {
    // Checked before anything is touched, so a value that is too long leaves the old credential as
    // it was.
    if (value.size() > CRED_MAX_CREDENTIAL_BLOB_SIZE)
        throw std::runtime_error("a secure storage value is longer than the Credential Manager keeps");
    std::wstring target = target_name(service_, key);
    // Nothing to keep: the credential goes, rather than staying behind empty.
    if (value.empty()) {
        // Deleting a credential that doesn't exist counts as success. A later read gives nothing,
        // so an empty value and a missing one look the same to callers.
        if (!CredDeleteW(target.c_str(), CRED_TYPE_GENERIC, 0) && GetLastError() != ERROR_NOT_FOUND)
            fail("CredDeleteW", GetLastError());
        co_return;
    }
    std::wstring user = to_wide(service_);
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    // The structure only points into target, value and user, so all three must stay alive and
    // unchanged until CredWriteW returns.
    credential.TargetName = target.data();
    credential.CredentialBlobSize = DWORD(value.size());
    credential.CredentialBlob = reinterpret_cast<LPBYTE>(value.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    credential.UserName = user.data();
    if (!CredWriteW(&credential, 0)) fail("CredWriteW", GetLastError());
    co_return;
}

std::shared_ptr<SecureStorage> make_platform_secure_storage() {
    return std::make_shared<CredentialManagerSecureStorage>();
}

} // namespace tessaly
