#pragma once

#include "platform/crypto.h"

#include <QCoroTask>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

inline constexpr unsigned syncKeyIterations = 60'000;
inline constexpr std::size_t syncSaltSize = 16;
inline constexpr std::size_t blobNonceSize = 12;
inline constexpr std::size_t blobTagSize = 16;

struct Pbkdf2Pauses {
    // HMAC computations of a block between two pauses; 0 for none.
    unsigned every = 2'000;
    std::chrono::milliseconds length{1};
};

// PBKDF2 (RFC 8018) with HMAC-SHA-256, computed on the calling thread's event loop: within
// each block it pauses after every `pauses.every` HMAC computations (not after the last), so
// that screens and timers run in between. The output is exactly PBKDF2's.
QCoro::Task<Bytes> pbkdf2_hmac_yielding(Crypto& crypto, std::string password, Bytes salt, unsigned iterations,
                                        std::size_t length, Pbkdf2Pauses pauses = {});

// The 64 bytes of the sync password: bytes 0 to 31 the blob key, 32 to 63 the item-key key.
QCoro::Task<Bytes> derive_sync_key(Crypto& crypto, std::string password, Bytes salt);

// The sync keys of one password.
struct SyncKeys {
    Key256 cipherKey{};
    Key256 macKey{};

    static SyncKeys fromDerived(const Bytes& derived);
};

// A blob: the standard Base64 of a fresh 12-byte nonce, the AES-256-GCM ciphertext of the
// text's UTF-8 bytes and the 16-byte tag.
std::string encrypt_blob(Crypto& crypto, const Key256& cipherKey, std::string_view plaintext);
// The text in the blob, or nothing when it can't be opened for any reason.
std::optional<std::string> decrypt_blob(Crypto& crypto, const Key256& cipherKey, std::string_view blob);

// 64 lower-case hexadecimal digits of HMAC-SHA-256 over the record key.
std::string item_key(HmacSha256& mac, std::string_view recordKey);

} // namespace tessaly
