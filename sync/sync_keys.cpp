/*
 * Stretches a password and salt into 64 bytes, splits them into a cipher key and a MAC key, seals
 * and opens texts with AES-256-GCM, and turns record keys into keyed hashes. Derivation is a
 * coroutine that hands turns to the event loop; the other functions run straight through. Both
 * directions of the blob code rely on one layout, nonce then ciphertext then tag, so a change to
 * one needs the same change to the other.
 */
#include "sync/sync_keys.h"

#include "platform/crypto_encoding.h"
#include "records/text_utils.h"

#include <QCoroTimer>
#include <QTimer>
#include <algorithm>
#include <cstring>

namespace tessaly {

// The password and salt are taken by value because they must outlive each pause; crypto is only a
// reference, so its owner must keep it until the task ends.
QCoro::Task<Bytes> pbkdf2_hmac_yielding(Crypto& crypto, std::string password, Bytes salt, unsigned iterations,
                                        std::size_t length, Pbkdf2Pauses pauses) {
    std::unique_ptr<HmacSha256> prf = crypto.hmacSha256(as_bytes(password));
    Bytes out;
    out.reserve(length);
    Bytes first(salt);
    first.resize(salt.size() + 4);
    for (std::uint32_t block = 1; out.size() < length; ++block) {
        // The block number follows the salt as four bytes, highest first: block 1 is 00 00 00 01.
        first[salt.size()] = std::uint8_t(block >> 24);
        first[salt.size() + 1] = std::uint8_t(block >> 16);
        first[salt.size() + 2] = std::uint8_t(block >> 8);
        first[salt.size() + 3] = std::uint8_t(block);
        Sha256Mac u = prf->compute(first);
        Sha256Mac t = u;
        for (unsigned round = 1; round < iterations; ++round) {
            // With 60,000 iterations and a pause every 2,000, each block pauses 29 times, at
            // rounds 2,000 to 58,000.
            if (pauses.every != 0 && round % pauses.every == 0) {
                // A precise timer: a coarse one may sleep a good part of a millisecond longer each time.
                QTimer pause;
                pause.setTimerType(Qt::PreciseTimer);
                pause.setSingleShot(true);
                pause.start(pauses.length);
                co_await pause;
            }
            u = prf->compute(u);
            for (std::size_t i = 0; i < t.size(); ++i)
                t[i] ^= u[i];
        }
        // The last block may be cut: a length of 40 takes 32 bytes, then 8.
        std::size_t take = std::min(t.size(), length - out.size());
        out.insert(out.end(), t.begin(), t.begin() + std::ptrdiff_t(take));
    }
    co_return out;
}

QCoro::Task<Bytes> derive_sync_key(Crypto& crypto, std::string password, Bytes salt) {
    co_return co_await pbkdf2_hmac_yielding(crypto, std::move(password), std::move(salt), syncKeyIterations,
                                            64);
}

SyncKeys SyncKeys::fromDerived(const Bytes& derived) {
    SyncKeys keys;
    // The input must hold at least 64 bytes.
    std::copy_n(derived.begin(), 32, keys.cipherKey.begin());
    std::copy_n(derived.begin() + 32, 32, keys.macKey.begin());
    return keys;
}

std::string encrypt_blob(Crypto& crypto, const Key256& cipherKey, std::string_view plaintext) {
    GcmNonce nonce;
    // GCM needs a new nonce for each text under the same key.
    crypto.randomBytes(nonce);
    GcmTag tag;
    Bytes ciphertext = crypto.aes256GcmSeal(cipherKey, nonce, as_bytes(plaintext), tag);
    Bytes joined;
    joined.reserve(nonce.size() + ciphertext.size() + tag.size());
    joined.insert(joined.end(), nonce.begin(), nonce.end());
    joined.insert(joined.end(), ciphertext.begin(), ciphertext.end());
    joined.insert(joined.end(), tag.begin(), tag.end());
    return base64_encode(joined);
}

std::optional<std::string> decrypt_blob(Crypto& crypto, const Key256& cipherKey, std::string_view blob) {
    std::optional<Bytes> bytes = base64_decode(blob);
    // 28 bytes is the blob of an empty text.
    if (!bytes || bytes->size() < blobNonceSize + blobTagSize) return std::nullopt;
    GcmNonce nonce;
    GcmTag tag;
    std::copy_n(bytes->begin(), nonce.size(), nonce.begin());
    std::copy_n(bytes->end() - std::ptrdiff_t(tag.size()), tag.size(), tag.begin());
    std::span<const std::uint8_t> ciphertext(bytes->data() + nonce.size(),
                                             bytes->size() - nonce.size() - tag.size());
    std::optional<Bytes> plaintext = crypto.aes256GcmOpen(cipherKey, nonce, ciphertext, tag);
    // A wrong key or a changed byte ends here.
    if (!plaintext) return std::nullopt;
    std::string text(plaintext->begin(), plaintext->end());
    if (!is_valid_utf8(text)) return std::nullopt;
    return text;
}

std::string item_key(HmacSha256& mac, std::string_view recordKey) {
    return hex_lower(mac.compute(as_bytes(recordKey)));
}

} // namespace tessaly
