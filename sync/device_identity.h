#pragma once

#include "platform/crypto.h"

#include <QCoroTask>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

class SecureStorage;

inline constexpr const char* deviceIdentityKey = "vm.device.v1";

// One text per installation that names this device to the sync service, kept in the secure
// storage. Not cached: every use reads the storage again.
class DeviceIdentity {
public:
    DeviceIdentity(std::shared_ptr<SecureStorage> storage, Crypto& crypto);

    // The stored identity when it is valid; otherwise a new one, stored before it is given.
    // A failed write of the storage is thrown.
    QCoro::Task<std::string> getOrCreate();

    // 22 to 64 characters of the URL-safe Base64 alphabet.
    static bool isValid(std::string_view identity);

private:
    std::shared_ptr<SecureStorage> storage_;
    Crypto& crypto_;
};

// Reads one value of the given storage; any failure of the storage reads as nothing.
QCoro::Task<std::optional<std::string>> read_secure_or_null(std::shared_ptr<SecureStorage> storage,
                                                            std::string key);

} // namespace tessaly
