// The cryptography interface on Windows' own CNG (BCrypt). The algorithm providers are opened
// once and shared, which CNG allows across threads; each call gets hash and key objects of its own.

#include "platform/crypto.h"

#include <climits>
#include <string>
#include <windows.h>
// needs windows.h first
#include <bcrypt.h>

namespace tessaly {

namespace {

// STATUS_AUTH_TAG_MISMATCH of ntstatus.h, which doesn't go together with windows.h.
constexpr NTSTATUS authTagMismatch = NTSTATUS(0xC000A002L);

// The status is printed as an unsigned decimal: 0xC000000D appears as 3221225485 instead of a
// negative number. Checks made by this code itself, not by CNG, pass 0.
[[noreturn]] void fail(const char* what, NTSTATUS status) {
    throw CryptoError(std::string("CNG: ") + what + " failed with status " +
                      std::to_string(unsigned(status)));
}

void check(NTSTATUS status, const char* what) {
    if (!BCRYPT_SUCCESS(status)) fail(what, status);
}

// CNG lengths have 32 bits. A plain cast would turn 4294967301 bytes into 5 and process only the
// start of the data, so larger sizes throw instead.
ULONG ulong_length(std::size_t n) {
    if (n > ULONG_MAX) fail("length check", 0);
    return static_cast<ULONG>(n);
}

// CNG takes buffers as non-const pointers even where it only reads them; an empty buffer still
// needs a pointer.
PUCHAR input(std::span<const std::uint8_t> data) {
    // Static, so the pointer stays valid after the return. It goes with a length of 0, so the byte
    // itself is not used as data.
    static std::uint8_t none = 0;
    return data.empty() ? &none : const_cast<PUCHAR>(data.data());
}

// Owns one algorithm handle. Copying is deleted because two owners would close the same handle
// twice; if opening fails, the constructor throws and there is nothing to close.
class Provider {
public:
    Provider(LPCWSTR algorithm, ULONG flags) {
        check(BCryptOpenAlgorithmProvider(&handle_, algorithm, nullptr, flags),
              "BCryptOpenAlgorithmProvider");
    }
    ~Provider() { BCryptCloseAlgorithmProvider(handle_, 0); }
    Provider(const Provider&) = delete;
    Provider& operator=(const Provider&) = delete;
    BCRYPT_ALG_HANDLE get() const { return handle_; }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

// Owns one hash object. Finishing a digest ends its use, unless it was created with the reusable
// flag, which makes it ready for another message.
class Hash {
public:
    Hash(BCRYPT_ALG_HANDLE algorithm, std::span<const std::uint8_t> secret, ULONG flags) {
        // The null buffer with size 0 leaves CNG to allocate the object's memory itself. An empty
        // secret is passed as null with length 0, as for plain SHA-1.
        check(BCryptCreateHash(algorithm, &handle_, nullptr, 0, secret.empty() ? nullptr : input(secret),
                               ulong_length(secret.size()), flags),
              "BCryptCreateHash");
    }
    ~Hash() { BCryptDestroyHash(handle_); }
    Hash(const Hash&) = delete;
    Hash& operator=(const Hash&) = delete;

    // N must be the algorithm's exact digest length, 20 for SHA-1 or 32 for SHA-256, because
    // BCryptFinishHash refuses another size. Empty data skips the hashing step and still gives the
    // digest of an empty message.
    template <std::size_t N> std::array<std::uint8_t, N> digest(std::span<const std::uint8_t> data) {
        if (!data.empty())
            check(BCryptHashData(handle_, input(data), ulong_length(data.size()), 0), "BCryptHashData");
        std::array<std::uint8_t, N> out;
        check(BCryptFinishHash(handle_, out.data(), ULONG(out.size()), 0), "BCryptFinishHash");
        return out;
    }

private:
    BCRYPT_HASH_HANDLE handle_ = nullptr;
};

// Owns a key object for one seal or open call. It takes its chaining mode from the provider, so
// GCM must be set there before a key is made.
class Key {
public:
    Key(BCRYPT_ALG_HANDLE algorithm, const Key256& secret) {
        check(BCryptGenerateSymmetricKey(algorithm, &handle_, nullptr, 0, const_cast<PUCHAR>(secret.data()),
                                         ULONG(secret.size()), 0),
              "BCryptGenerateSymmetricKey");
    }
    ~Key() { BCryptDestroyKey(handle_); }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    BCRYPT_KEY_HANDLE get() const { return handle_; }

private:
    BCRYPT_KEY_HANDLE handle_ = nullptr;
};

// Keeps its own copy of the key, because the hash object is made only at the first compute, when
// the caller's span may be gone. The provider handle is borrowed and must outlive this object.
class CngHmacSha256 : public HmacSha256 {
public:
    CngHmacSha256(BCRYPT_ALG_HANDLE hmac, std::span<const std::uint8_t> key)
        : hmac_(hmac)
        , key_(key.begin(), key.end()) {}

    Sha256Mac compute(std::span<const std::uint8_t> data) override {
        // A reusable hash object starts again from the prepared key after each result (Windows 8
        // and later); where the flag is refused, a new object is made for each message.
        if (!reusable_ && !triedReusable_) {
            // Set before the attempt, so a refused flag costs one exception and not one for each
            // message.
            triedReusable_ = true;
            try {
                reusable_ = std::make_unique<Hash>(hmac_, key_, BCRYPT_HASH_REUSABLE_FLAG);
            } catch (const CryptoError&) {
            }
        }
        if (reusable_) return reusable_->digest<32>(data);
        Hash once(hmac_, key_, 0);
        return once.digest<32>(data);
    }

private:
    BCRYPT_ALG_HANDLE hmac_;
    Bytes key_;
    std::unique_ptr<Hash> reusable_;
    bool triedReusable_ = false;
};

class CngCrypto : public Crypto {
public:
    CngCrypto()
        : sha1_(BCRYPT_SHA1_ALGORITHM, 0)
        , hmacSha256_(BCRYPT_SHA256_ALGORITHM, BCRYPT_ALG_HANDLE_HMAC_FLAG)
        , aes_(BCRYPT_AES_ALGORITHM, 0) {
        // The size is in bytes and includes the terminator: 15 wide characters and the zero make
        // 32. It relies on the macro being a string literal, since sizeof a pointer would give the
        // pointer's size.
        check(BCryptSetProperty(aes_.get(), BCRYPT_CHAINING_MODE,
                                reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM)),
                                ULONG(sizeof(BCRYPT_CHAIN_MODE_GCM)), 0),
              "BCryptSetProperty(GCM)");
    }

    void randomBytes(std::span<std::uint8_t> out) override {
        if (out.empty()) return;
        // The system-preferred generator is chosen by the flag, which requires a null algorithm
        // handle.
        check(BCryptGenRandom(nullptr, out.data(), ulong_length(out.size()), BCRYPT_USE_SYSTEM_PREFERRED_RNG),
              "BCryptGenRandom");
    }

    Sha1Digest sha1(std::span<const std::uint8_t> data) override {
        Hash hash(sha1_.get(), {}, 0);
        return hash.digest<20>(data);
    }

    std::unique_ptr<HmacSha256> hmacSha256(std::span<const std::uint8_t> key) override {
        return std::make_unique<CngHmacSha256>(hmacSha256_.get(), key);
    }

    Bytes pbkdf2HmacSha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                           unsigned iterations, std::size_t length) override {
        Bytes out(length);
        // The provider opened with the HMAC flag makes HMAC-SHA-256 the function that PBKDF2
        // repeats.
        check(BCryptDeriveKeyPBKDF2(hmacSha256_.get(), password.empty() ? nullptr : input(password),
                                    ulong_length(password.size()), salt.empty() ? nullptr : input(salt),
                                    ulong_length(salt.size()), iterations, out.data(),
                                    ulong_length(out.size()), 0),
              "BCryptDeriveKeyPBKDF2");
        return out;
    }

    // The nonce comes from the caller, who must not use it twice with one key: GCM loses its
    // protection then. A plaintext of 100 bytes gives 100 bytes of ciphertext and, separately, a
    // 16-byte tag.
    Bytes aes256GcmSeal(const Key256& key, const GcmNonce& nonce, std::span<const std::uint8_t> plaintext,
                        GcmTag& tag) override {
        Key k(aes_.get(), key);
        GcmNonce iv = nonce;
        BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
        // Clears the structure and sets its size and version, so the fields for additional data
        // stay empty. The nonce travels in this structure, which is why the separate IV argument
        // below is null.
        BCRYPT_INIT_AUTH_MODE_INFO(info);
        info.pbNonce = iv.data();
        info.cbNonce = ULONG(iv.size());
        info.pbTag = tag.data();
        info.cbTag = ULONG(tag.size());
        Bytes out(plaintext.size());
        // An empty vector may have a null data pointer, and BCryptEncrypt with a null output only
        // reports a size. This byte makes it a real call that produces the tag for an empty
        // plaintext.
        static std::uint8_t none = 0;
        ULONG written = 0;
        check(BCryptEncrypt(k.get(), input(plaintext), ulong_length(plaintext.size()), &info, nullptr, 0,
                            out.empty() ? &none : out.data(), ulong_length(out.size()), &written, 0),
              "BCryptEncrypt");
        if (written != plaintext.size()) fail("BCryptEncrypt length", 0);
        return out;
    }

    std::optional<Bytes> aes256GcmOpen(const Key256& key, const GcmNonce& nonce,
                                       std::span<const std::uint8_t> ciphertext, const GcmTag& tag) override {
        Key k(aes_.get(), key);
        GcmNonce iv = nonce;
        // Copied because the structure takes a non-const pointer, while the caller's tag is const.
        GcmTag expected = tag;
        BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
        BCRYPT_INIT_AUTH_MODE_INFO(info);
        info.pbNonce = iv.data();
        info.cbNonce = ULONG(iv.size());
        info.pbTag = expected.data();
        info.cbTag = ULONG(expected.size());
        Bytes out(ciphertext.size());
        // With a null output BCryptDecrypt would only report a size, so an empty ciphertext needs
        // this pointer for its tag to be checked.
        static std::uint8_t none = 0;
        ULONG written = 0;
        NTSTATUS status =
            BCryptDecrypt(k.get(), input(ciphertext), ulong_length(ciphertext.size()), &info, nullptr, 0,
                          out.empty() ? &none : out.data(), ulong_length(out.size()), &written, 0);
        // Tested before check, so that a wrong key or altered data gives nullopt, while other
        // failures throw CryptoError. The output buffer is dropped here and does not reach the
        // caller.
        if (status == authTagMismatch) return std::nullopt;
        check(status, "BCryptDecrypt");
        out.resize(written);
        return out;
    }

private:
    Provider sha1_;
    Provider hmacSha256_;
    Provider aes_;
};

} // namespace

Crypto& platform_crypto() {
    // Initialisation is thread-safe. If the constructor throws, the providers already opened are
    // closed and the next call tries again.
    static CngCrypto crypto;
    return crypto;
}

} // namespace tessaly
