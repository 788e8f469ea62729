/*
 * Turns bytes into Base64 or hexadecimal text, and Base64 text back into bytes. Both public
 * encoders run the same loop and differ only in alphabet and padding. Both decoders end in
 * decode_digits, which knows nothing of padding: base64_decode checks the length and strips the
 * "=" first, while the unpadded form passes its text straight on. Bad input gives an empty
 * optional instead of an exception, and no state is kept between calls.
 */
#include "platform/crypto_encoding.h"

namespace tessaly {

namespace {

constexpr char standardAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char urlAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Joins three bytes into a 24-bit number and cuts it into four 6-bit indexes. "Man" is 0x4D616E,
// which gives 19, 22, 5 and 46, so "TWFu" in either alphabet.
std::string encode(std::span<const std::uint8_t> in, const char* alphabet, bool pad) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        std::uint32_t n = std::uint32_t(in[i]) << 16 | std::uint32_t(in[i + 1]) << 8 | in[i + 2];
        out.push_back(alphabet[n >> 18]);
        out.push_back(alphabet[(n >> 12) & 63]);
        out.push_back(alphabet[(n >> 6) & 63]);
        out.push_back(alphabet[n & 63]);
    }
    std::size_t rest = in.size() - i;
    // One byte left over fills two characters, the second ending in four zero bits: 0x4D becomes
    // "TQ". The decoder relies on those zeros.
    if (rest == 1) {
        std::uint32_t n = std::uint32_t(in[i]) << 16;
        out.push_back(alphabet[n >> 18]);
        out.push_back(alphabet[(n >> 12) & 63]);
        if (pad) out += "==";
    } else if (rest == 2) {
        std::uint32_t n = std::uint32_t(in[i]) << 16 | std::uint32_t(in[i + 1]) << 8;
        out.push_back(alphabet[n >> 18]);
        out.push_back(alphabet[(n >> 12) & 63]);
        out.push_back(alphabet[(n >> 6) & 63]);
        if (pad) out.push_back('=');
    }
    return out;
}

int value_of(char c, bool url) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == (url ? '-' : '+')) return 62;
    if (c == (url ? '_' : '/')) return 63;
    return -1;
}

// Decodes a text of the alphabet's characters alone, whose last group may be short.
std::optional<Bytes> decode_digits(std::string_view text, bool url) {
    std::size_t rest = text.size() % 4;
    // A lone last character carries 6 bits, too few for a byte.
    if (rest == 1) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 4 * 3 + 2);
    std::uint32_t n = 0;
    int have = 0;
    for (char c : text) {
        int v = value_of(c, url);
        if (v < 0) return std::nullopt;
        n = n << 6 | std::uint32_t(v);
        if (++have == 4) {
            out.push_back(std::uint8_t(n >> 16));
            out.push_back(std::uint8_t(n >> 8));
            out.push_back(std::uint8_t(n));
            n = 0;
            have = 0;
        }
    }
    // Two characters hold 12 bits, a byte and four spare ones. "TQ" gives 0x4D0 and so the byte
    // 0x4D; "TR" gives 0x4D1 and is refused.
    if (have == 2) {
        if (n & 0xF) return std::nullopt; // bits that no byte uses must be zero
        out.push_back(std::uint8_t(n >> 4));
    } else if (have == 3) {
        if (n & 0x3) return std::nullopt;
        out.push_back(std::uint8_t(n >> 10));
        out.push_back(std::uint8_t(n >> 2));
    }
    return out;
}

} // namespace

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    return encode(bytes, standardAlphabet, true);
}

std::string base64url_encode_unpadded(std::span<const std::uint8_t> bytes) {
    return encode(bytes, urlAlphabet, false);
}

std::optional<Bytes> base64_decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // The test against the size keeps an empty text from being indexed; it decodes to no bytes.
    while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
        ++padding;
    // "=" anywhere else (a third one included) is no character of the alphabet and fails below.
    return decode_digits(text.substr(0, text.size() - padding), false);
}

std::optional<Bytes> base64url_decode_unpadded(std::string_view text) {
    return decode_digits(text, true);
}

std::string hex_lower(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 15]);
    }
    return out;
}

} // namespace tessaly
