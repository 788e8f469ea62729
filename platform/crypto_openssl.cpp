// The cryptography interface on OpenSSL 3 (EVP). Algorithms are fetched once and shared; each
// call gets contexts of its own, so calls from different threads don't meet.

#include "platform/crypto.h"

#include <climits>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <string>

namespace tessaly {

namespace {

[[noreturn]] void fail(const char* what) {
    throw CryptoError(std::string("OpenSSL: ") + what + " failed");
}

// The OpenSSL calls passed here return 1 for success, and some report errors with negative values,
// so a plain test for non-zero would let failures through.
void check(int ok, const char* what) {
    if (ok != 1) fail(what);
}

// Owns the context of one seal or open, so it is freed as well when a check throws halfway.
struct CipherCtx {
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    CipherCtx() {
        if (!ctx) fail("EVP_CIPHER_CTX_new");
    }
    ~CipherCtx() { EVP_CIPHER_CTX_free(ctx); }
    CipherCtx(const CipherCtx&) = delete;
    CipherCtx& operator=(const CipherCtx&) = delete;
};

// OpenSSL takes these lengths as int. A larger size would change its value in the cast, so it
// throws instead.
int int_length(std::size_t n) {
    if (n > std::size_t(INT_MAX)) fail("length check");
    return static_cast<int>(n);
}

// Keeps a context that is keyed once, so many MACs under one key don't pay for the key setup
// again. compute() changes that context, so one object must not be used by two threads at the same
// time.
class OpenSslHmacSha256 : public HmacSha256 {
public:
    OpenSslHmacSha256(EVP_MAC* mac, std::span<const std::uint8_t> key)
        : ctx_(EVP_MAC_CTX_new(mac)) {
        if (!ctx_) fail("EVP_MAC_CTX_new");
        char digest[] = "SHA256";
        // The length 0 makes OpenSSL measure the string itself.
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
        // An empty key is a valid HMAC key; OpenSSL wants a non-null pointer for it.
        static const std::uint8_t none = 0;
        if (EVP_MAC_init(ctx_, key.empty() ? &none : key.data(), key.size(), params) != 1) {
            // The destructor doesn't run when a constructor throws, so the context has to be freed
            // by hand here.
            EVP_MAC_CTX_free(ctx_);
            fail("EVP_MAC_init");
        }
    }
    ~OpenSslHmacSha256() override { EVP_MAC_CTX_free(ctx_); }
    // A copy would hold the same raw context and free it a second time.
    OpenSslHmacSha256(const OpenSslHmacSha256&) = delete;
    OpenSslHmacSha256& operator=(const OpenSslHmacSha256&) = delete;

    Sha256Mac compute(std::span<const std::uint8_t> data) override {
        // Initialising without a key starts again from the prepared key: what OpenSSL's own
        // PBKDF2 does between its rounds.
        check(EVP_MAC_init(ctx_, nullptr, 0, nullptr), "EVP_MAC_init");
        check(EVP_MAC_update(ctx_, data.data(), data.size()), "EVP_MAC_update");
        Sha256Mac out;
        std::size_t written = 0;
        check(EVP_MAC_final(ctx_, out.data(), &written, out.size()), "EVP_MAC_final");
        if (written != out.size()) fail("EVP_MAC_final length");
        return out;
    }

private:
    EVP_MAC_CTX* ctx_;
};

class OpenSslCrypto : public Crypto {
public:
    OpenSslCrypto()
        : sha1_(EVP_MD_fetch(nullptr, "SHA1", nullptr))
        , sha256_(EVP_MD_fetch(nullptr, "SHA256", nullptr))
        , hmac_(EVP_MAC_fetch(nullptr, "HMAC", nullptr))
        , gcm_(EVP_CIPHER_fetch(nullptr, "AES-256-GCM", nullptr)) {
        if (!sha1_ || !sha256_ || !hmac_ || !gcm_) fail("fetching the algorithms");
    }
    ~OpenSslCrypto() override {
        EVP_MD_free(sha1_);
        EVP_MD_free(sha256_);
        EVP_MAC_free(hmac_);
        EVP_CIPHER_free(gcm_);
    }

    void randomBytes(std::span<std::uint8_t> out) override {
        // An empty span may carry a null pointer, and there is nothing to fill.
        if (out.empty()) return;
        check(RAND_bytes(out.data(), int_length(out.size())), "RAND_bytes");
    }

    Sha1Digest sha1(std::span<const std::uint8_t> data) override {
        Sha1Digest out;
        unsigned int written = 0;
        check(EVP_Digest(data.data(), data.size(), out.data(), &written, sha1_, nullptr), "EVP_Digest");
        return out;
    }

    std::unique_ptr<HmacSha256> hmacSha256(std::span<const std::uint8_t> key) override {
        return std::make_unique<OpenSslHmacSha256>(hmac_, key);
    }

    // The iteration count goes through int_length like the sizes, so a count above INT_MAX throws
    // rather than turning into a different number of rounds.
    Bytes pbkdf2HmacSha256(std::span<const std::uint8_t> password, std::span<const std::uint8_t> salt,
                           unsigned iterations, std::size_t length) override {
        Bytes out(length);
        check(PKCS5_PBKDF2_HMAC(reinterpret_cast<const char*>(password.data()), int_length(password.size()),
                                salt.data(), int_length(salt.size()), int_length(iterations), sha256_,
                                int_length(length), out.data()),
              "PKCS5_PBKDF2_HMAC");
        return out;
    }

    // The result is exactly as long as the plaintext, and the tag goes separately to the caller,
    // who must keep it for opening. The nonce is the caller's choice: the same key and nonce must
    // never seal two different messages, as GCM then loses its protection.
    Bytes aes256GcmSeal(const Key256& key, const GcmNonce& nonce, std::span<const std::uint8_t> plaintext,
                        GcmTag& tag) override {
        CipherCtx c;
        // No nonce length is set on the context, so OpenSSL reads its GCM default of 12 bytes.
        check(EVP_EncryptInit_ex2(c.ctx, gcm_, key.data(), nonce.data(), nullptr), "EVP_EncryptInit_ex2");
        Bytes out(plaintext.size());
        int written = 0;
        // An empty plaintext skips the update but still gets a tag from the final step.
        if (!plaintext.empty())
            check(EVP_EncryptUpdate(c.ctx, out.data(), &written, plaintext.data(),
                                    int_length(plaintext.size())),
                  "EVP_EncryptUpdate");
        int last = 0;
        check(EVP_EncryptFinal_ex(c.ctx, out.data() + written, &last), "EVP_EncryptFinal_ex");
        if (std::size_t(written + last) != plaintext.size()) fail("EVP_EncryptFinal_ex length");
        // The tag exists only once the final step has run, so this can't move up.
        check(EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_GET_TAG, int(tag.size()), tag.data()),
              "EVP_CTRL_GCM_GET_TAG");
        return out;
    }

    // An empty optional means that the tag did not match: wrong key, wrong nonce or changed data.
    // The other failures throw, so callers can tell the two apart. An empty ciphertext that opens
    // gives an empty but present result.
    std::optional<Bytes> aes256GcmOpen(const Key256& key, const GcmNonce& nonce,
                                       std::span<const std::uint8_t> ciphertext, const GcmTag& tag) override {
        CipherCtx c;
        check(EVP_DecryptInit_ex2(c.ctx, gcm_, key.data(), nonce.data(), nullptr), "EVP_DecryptInit_ex2");
        Bytes out(ciphertext.size());
        int written = 0;
        if (!ciphertext.empty())
            check(EVP_DecryptUpdate(c.ctx, out.data(), &written, ciphertext.data(),
                                    int_length(ciphertext.size())),
                  "EVP_DecryptUpdate");
        // The control call takes a pointer to non-const data, hence the copy.
        GcmTag expected = tag;
        check(EVP_CIPHER_CTX_ctrl(c.ctx, EVP_CTRL_GCM_SET_TAG, int(expected.size()), expected.data()),
              "EVP_CTRL_GCM_SET_TAG");
        int last = 0;
        // The final step compares the tag, which must be set by then. Until it succeeds, the bytes
        // in out are unverified, so they are dropped here and not returned.
        if (EVP_DecryptFinal_ex(c.ctx, out.data() + written, &last) != 1) return std::nullopt;
        out.resize(std::size_t(written + last));
        return out;
    }

private:
    EVP_MD* sha1_;
    EVP_MD* sha256_;
    EVP_MAC* hmac_;
    EVP_CIPHER* gcm_;
};

} // namespace

// Built at the first call, which C++ makes safe between threads. If fetching an algorithm throws,
// the next call tries again.
Crypto& platform_crypto() {
    static OpenSslCrypto crypto;
    return crypto;
}

} // namespace tessaly
