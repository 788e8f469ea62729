// Known answers for the cryptography interface, run against every implementation of it that
// this platform builds (a later one joins the list below and must pass the same vectors).

#include "platform/crypto.h"
#include "platform/crypto_encoding.h"
#include "sync/sync_keys.h"
#include "tests/support/async.h"

#include <gtest/gtest.h>
#include <string>

namespace tessaly {
namespace {

// Two digits make one byte, so "0b0c" gives 0x0b and 0x0c. An odd last digit is dropped, and a
// pair that does not start as a number makes std::stoi throw.
Bytes hex(std::string_view digits) {
    Bytes out;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(std::uint8_t(std::stoi(std::string(digits.substr(i, 2)), nullptr, 16)));
    return out;
}

// Gives the fixed-size arrays that the GCM calls take for keys and nonces: 64 digits fill a
// 32-byte key, 24 digits a 12-byte nonce.
template <std::size_t N> std::array<std::uint8_t, N> fixed(std::string_view digits) {
    Bytes b = hex(digits);
    std::array<std::uint8_t, N> out{};
    EXPECT_EQ(b.size(), N);
    // EXPECT_EQ lets the test run on after a mismatch, so the copy is bounded by the shorter
    // length; missing bytes stay zero.
    std::copy_n(b.begin(), std::min(N, b.size()), out.begin());
    return out;
}

// A row of the suite. It holds a function rather than an object, so registering the rows at
// program start builds no cryptography; the function is called when a test asks for it.
struct Implementation {
    const char* name;
    Crypto& (*get)();
};

void PrintTo(const Implementation& implementation, std::ostream* out) {
    *out << implementation.name;
}

class CryptoVectors : public ::testing::TestWithParam<Implementation> {
protected:
    Crypto& crypto() { return GetParam().get(); }
};

INSTANTIATE_TEST_SUITE_P(Platform, CryptoVectors,
                         ::testing::Values(Implementation{"platform", &platform_crypto}),
                         [](const auto& info) { return std::string(info.param.name); });

// FIPS 180-4 examples (NIST's "abc", two-block message and a million "a").
TEST_P(CryptoVectors, Sha1) {
    // The empty message and the 56-byte one probe the padding: 56 bytes leave no room for the
    // 8-byte length in the first 64-byte block, so a second block is needed.
    struct Case {
        std::string message;
        const char* digest;
    } cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1'000'000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
    };
    // The failure text shows the message's length, since one of the messages is a million
    // characters long.
    for (const Case& c : cases)
        EXPECT_EQ(hex_lower(crypto().sha1(as_bytes(c.message))), c.digest) << c.message.size();
}

// RFC 4231 test cases 1, 2, 4, 6 and 7, and one key reused for several messages.
TEST_P(CryptoVectors, HmacSha256) {
    // The keys of 131 bytes are longer than the 64-byte block of SHA-256, so HMAC hashes them
    // first; the shorter keys are padded with zeros instead.
    struct Case {
        Bytes key;
        std::string data;
        const char* mac;
    } cases[] = {
        {Bytes(20, 0x0b), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {Bytes{'J', 'e', 'f', 'e'}, "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {hex("0102030405060708090a0b0c0d0e0f10111213141516171819"), std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {Bytes(131, 0xaa), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {Bytes(131, 0xaa),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs "
         "to be hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Case& c : cases) {
        // One object is made per key and used twice below. Key derivation calls the same HMAC
        // thousands of times, so a computation must leave no state behind for the next.
        std::unique_ptr<HmacSha256> mac = crypto().hmacSha256(c.key);
        EXPECT_EQ(hex_lower(mac->compute(as_bytes(c.data))), c.mac);
        EXPECT_EQ(hex_lower(mac->compute(as_bytes(c.data))), c.mac) << "the key must survive a computation";
    }
}

// Shared by the two derivation tests, so that both ways of deriving are held to the same answers.
// The expected hex text also sets how many bytes are asked for.
struct Pbkdf2Case {
    std::string password;
    std::string salt;
    unsigned iterations;
    const char* derived;
};

// RFC 7914 section 11 (the two PBKDF2-HMAC-SHA-256 vectors) and the widely used RFC 6070-style
// vectors for SHA-256, among them an output of more than one block that ends mid-block.
const Pbkdf2Case pbkdf2Cases[] = {
    {"passwd", "salt", 1,
     "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc49ca9cccf179b645991664b39d77ef317c71b84"
     "5b1e3"
     "0bd509112041d3a19783"},
    {"Password", "NaCl", 80000,
     "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56a1d425a1225833549adb841b51c9b3176a272bd"
     "ebba1"
     "d078478f62b397f33c8d"},
    {"password", "salt", 1, "1205e6fc161dddfb14f8287977a37bcd63783cab6d92f937beb974ae29ac28af"},
    {"password", "salt", 4096, "c5e99f135ad1f1ab1a7a8b1647f2e6c444cbc2788dc83cdd2b05aa5405d79f43"},
    {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
     "348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1c635518c7dac47e9"},
};

TEST_P(CryptoVectors, Pbkdf2HmacSha256InOneCall) {
    for (const Pbkdf2Case& c : pbkdf2Cases) {
        // Two hex digits stand for one byte. The last case has 80 digits and so asks for 40 bytes:
        // one whole 32-byte block of SHA-256 output and 8 bytes of a second.
        Bytes derived = crypto().pbkdf2HmacSha256(as_bytes(c.password), as_bytes(c.salt), c.iterations,
                                                  std::string_view(c.derived).size() / 2);
        EXPECT_EQ(hex_lower(derived), c.derived) << c.password << " " << c.iterations;
    }
}

// The pausing derivation runs on the interface's HMAC and must give the very same bytes.
TEST_P(CryptoVectors, Pbkdf2HmacSha256WithPauses) {
    for (const Pbkdf2Case& c : pbkdf2Cases) {
        Bytes salt(c.salt.begin(), c.salt.end());
        // This derivation is a coroutine, so run drives it on the event loop and rethrows what it
        // throws. The cases of 4096 and 80000 iterations are long enough to go past the 1000 given
        // here, while those of one iteration end well before it.
        Bytes derived = test::run(pbkdf2_hmac_yielding(crypto(), c.password, salt, c.iterations,
                                                       std::string_view(c.derived).size() / 2,
                                                       Pbkdf2Pauses{1000, std::chrono::milliseconds(0)}));
        EXPECT_EQ(hex_lower(derived), c.derived) << c.password << " " << c.iterations;
    }
}

// McGrew and Viega's published GCM test cases 13 to 15 (AES-256, 96-bit IV, no additional data).
TEST_P(CryptoVectors, Aes256Gcm) {
    struct Case {
        const char* key;
        const char* nonce;
        const char* plaintext;
        const char* ciphertext;
        const char* tag;
    } cases[] = {
        {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "",
         "", "530f8afbc74536b9a963b4f1c4cb738b"},
        {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000",
         "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18",
         "d0d1c8a799996bf0265b98b5d48ab919"},
        {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16"
         "aedf5aa0de6"
         "57ba637b391aafd255",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f"
         "61e6393ba7a"
         "0abcc9f662898015ad",
         "b094dac5d93471bdec1a502270e3cc6c"},
    };
    for (const Case& c : cases) {
        const Key256 key = fixed<32>(c.key);
        const GcmNonce nonce = fixed<12>(c.nonce);
        GcmTag tag{};
        // Sealing returns the ciphertext and writes the tag through its last argument. An empty
        // plaintext gives an empty ciphertext but still a tag, as the first case shows.
        Bytes sealed = crypto().aes256GcmSeal(key, nonce, hex(c.plaintext), tag);
        EXPECT_EQ(hex_lower(sealed), c.ciphertext);
        EXPECT_EQ(hex_lower(tag), c.tag);
        std::optional<Bytes> opened = crypto().aes256GcmOpen(key, nonce, sealed, tag);
        // Must be an ASSERT, since the next line reads the optional's value.
        ASSERT_TRUE(opened);
        EXPECT_EQ(hex_lower(*opened), c.plaintext);
        // A changed tag, ciphertext or nonce opens to nothing.
        GcmTag badTag = tag;
        // Flips one bit in the last byte, 0x8b to 0x8a in the first case, so a comparison that
        // stops before the end of the tag is caught.
        badTag[15] ^= 1;
        EXPECT_FALSE(crypto().aes256GcmOpen(key, nonce, sealed, badTag));
        // The first case has no ciphertext byte to change.
        if (!sealed.empty()) {
            Bytes badText = sealed;
            badText[0] ^= 0x80;
            EXPECT_FALSE(crypto().aes256GcmOpen(key, nonce, badText, tag));
        }
        GcmNonce badNonce = nonce;
        // The tag depends on the nonce too, so even an empty ciphertext must not open under
        // another one.
        badNonce[0] ^= 1;
        EXPECT_FALSE(crypto().aes256GcmOpen(key, badNonce, sealed, tag));
    }
}

TEST_P(CryptoVectors, RandomBytesDiffer) {
    // Both buffers start as zeros. If neither were filled they would be equal and the first check
    // would fail; the second check catches a first call that leaves its buffer as it was. Two real
    // draws of 32 bytes are equal with a chance of one in 2^256.
    Bytes a(32), b(32);
    crypto().randomBytes(a);
    crypto().randomBytes(b);
    EXPECT_NE(a, b);
    EXPECT_NE(a, Bytes(32, 0));
}

// RFC 4648 section 10, then what a strict decoder must refuse.
TEST(Base64, StandardAlphabetWithPadding) {
    const std::pair<const char*, const char*> vectors[] = {{"", ""},
                                                           {"f", "Zg=="},
                                                           {"fo", "Zm8="},
                                                           {"foo", "Zm9v"},
                                                           {"foob", "Zm9vYg=="},
                                                           {"fooba", "Zm9vYmE="},
                                                           {"foobar", "Zm9vYmFy"}};
    for (const auto& [plain, encoded] : vectors) {
        EXPECT_EQ(base64_encode(as_bytes(plain)), encoded);
        std::optional<Bytes> decoded = base64_decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(std::string(decoded->begin(), decoded->end()), plain);
    }
    // These 24 bits split into the six-bit values 62, 63, 62 and 63, the two places where the
    // standard and the URL-safe alphabets differ.
    const Bytes high{0xfb, 0xff, 0xbf};
    EXPECT_EQ(base64_encode(high), "+/+/");
    EXPECT_EQ(base64_decode("+/+/"), high);
    // Besides wrong padding, foreign characters and whitespace, the list holds texts with leftover
    // bits set. "Zg==" is the one spelling of "f": in "Zh==" the h is 33, or 100001, and its last
    // four bits belong to no byte. "Zm9=" fails likewise, with two such bits.
    for (const char* bad : {"Zg", "Zg=", "Zg===", "Z===", "Zm9", "Zh==", "Zm9=", "Zm8=Zm8=", "Zm 9v",
                            "Zm9v\n", "-_-_", "Zm9v====", "=Zm9", "Zg==Zg==", "Zm\x80v"})
        EXPECT_FALSE(base64_decode(bad)) << bad;
}

TEST(Base64, UrlSafeAlphabetWithoutPadding) {
    const Bytes high{0xfb, 0xff, 0xbf};
    EXPECT_EQ(base64url_encode_unpadded(high), "-_-_");
    EXPECT_EQ(base64url_decode_unpadded("-_-_"), high);
    EXPECT_EQ(base64url_encode_unpadded(as_bytes("f")), "Zg");
    EXPECT_EQ(base64url_encode_unpadded(as_bytes("fo")), "Zm8");
    // A single character carries six bits, too few for a byte, so "Z" is refused. "Zh" and "Zm9"
    // have leftover bits set, and padding or the other alphabet is refused as well.
    for (const char* bad : {"Zg==", "Z", "+/+/", "Zh", "Zm9", "Zm 8"})
        EXPECT_FALSE(base64url_decode_unpadded(bad)) << bad;
    Bytes all(256);
    for (int i = 0; i < 256; ++i)
        all[std::size_t(i)] = std::uint8_t(i);
    // Steps of 37 give the lengths 0, 37, 74 and so on to 222. As 37 leaves 1 when divided by 3,
    // the lengths run through the three possible endings: a full group, one byte over and two
    // bytes over.
    for (std::size_t n = 0; n <= all.size(); n += 37) {
        Bytes part(all.begin(), all.begin() + std::ptrdiff_t(n));
        EXPECT_EQ(base64url_decode_unpadded(base64url_encode_unpadded(part)), part);
        EXPECT_EQ(base64_decode(base64_encode(part)), part);
    }
}

} // namespace
} // namespace tessaly
