/*
 * Supplies the text that identifies this device, made from random bytes when the secure storage
 * gives no usable one. getOrCreate reads through read_secure_or_null, tests the text with isValid
 * and, if that fails, writes a new identity before returning it.
 */
#include "sync/device_identity.h"

#include "platform/crypto_encoding.h"
#include "platform/secure_storage.h"

#include <algorithm>

namespace tessaly {

QCoro::Task<std::optional<std::string>> read_secure_or_null(std::shared_ptr<SecureStorage> storage,
                                                            std::string key) {
    try {
        co_return co_await storage->read(std::move(key));
    } catch (...) {
        co_return std::nullopt;
    }
}

DeviceIdentity::DeviceIdentity(std::shared_ptr<SecureStorage> storage, Crypto& crypto)
    : storage_(std::move(storage))
    , crypto_(crypto) {}

bool DeviceIdentity::isValid(std::string_view identity) {
    if (identity.size() < 22 || identity.size() > 64) return false;
    return std::all_of(identity.begin(), identity.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}

QCoro::Task<std::string> DeviceIdentity::getOrCreate() {
    std::optional<std::string> stored = co_await read_secure_or_null(storage_, deviceIdentityKey);
    if (stored && isValid(*stored)) co_return std::string(*stored);
    // 24 bytes encode to exactly 32 Base64 characters without padding, inside the 22 to 64 that
    // isValid accepts, so a later call takes the stored text as it is.
    Bytes random(24);
    crypto_.randomBytes(random);
    std::string identity = base64url_encode_unpadded(random);
    co_await storage_->write(deviceIdentityKey, identity);
    co_return identity;
}

} // namespace tessaly
