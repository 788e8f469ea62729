#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tessaly {

using Bytes = std::vector<std::uint8_t>;
using Key256 = std::array<std::uint8_t, 32>;
using GcmNonce = std::array<std::uint8_t, 12>;
using GcmTag = std::array<std::uint8_t, 16>;
using Sha1Digest = std::array<std::uint8_t, 20>;
using Sha256Mac = std::array<std::uint8_t, 32>;

// The platform's cryptography failed (no random source, a library call refused): a fault of
// the platform, not of the data.
class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// HMAC-SHA-256 under one key, computed again and again without setting the key up each time
// (the PBKDF2 chain, item keys). Not shared between threads.
class HmacSha256 {
public:
    virtual ~HmacSha256() = default;
    virtual Sha256Mac compute(std::span<const std::uint8_t> data) = 0;
};

// The cryptography the program needs, behind one interface so that each platform can serve it
// from its own library; every implementation passes the same known-answer vectors.
class Crypto {
public:
    virtual ~Crypto() = default;
    // Fills the buffer from the platform's cryptographically secure generator.
    virtual void randomBytes(std::span<std::uint8_t> out) = 0;
    virtual Sha1Digest sha1(std::span<const std::uint8_t> data) = 0;
    virtual std::unique_ptr<HmacSha256> hmacSha256(std::span<const std::uint8_t> key) = 0;
    // PBKDF2 (RFC 8018) with HMAC-SHA-256 in one call of the library, without pauses.
    virtual Bytes pbkdf2HmacSha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                                   unsigned iterations, std::size_t length) = 0;
    // AES-256-GCM without additional data: the ciphertext (as long as the plaintext) and the tag.
    virtual Bytes aes256GcmSeal(const Key256& key, const GcmNonce& nonce,
                                std::span<const std::uint8_t> plaintext, GcmTag& tag) = 0;
    // The plaintext, or nothing when the tag does not match.
    virtual std::optional<Bytes> aes256GcmOpen(const Key256& key, const GcmNonce& nonce,
                                               std::span<const std::uint8_t> ciphertext,
                                               const GcmTag& tag) = 0;
};

// The platform's implementation (OpenSSL here), made on first use and kept for the run.
Crypto& platform_crypto();

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace tessaly
