/*
 * Helpers for UTF-8 text held in plain byte strings: decoding and encoding, validity, lengths,
 * trimming, ASCII lower case and file paths. The strict decoder carries the validity check and the
 * recognition of white space beyond ASCII, which trimming applies from both ends. ASCII takes
 * shortcuts past the decoder where it can. No function keeps state or depends on a locale.
 */
#include "records/text_utils.h"

#include <cstdint>
#include <cstring>

namespace tessaly {

// One step of a strict UTF-8 decoder (the well-formed byte sequences of Unicode's table 3-7).
Utf8Step decode_utf8_at(std::string_view text, std::size_t pos) {
    // pos must lie inside the text, as the lead byte is read unchecked. The cast matters because
    // char may be signed, and bytes from 0x80 up would then compare as negative.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) return {lead, 1, true};

    std::size_t need = 0;
    // The range allowed for the next byte. Some lead bytes narrow it for the second byte only, so
    // the loop widens it again after that one.
    unsigned char low = 0x80, high = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        cp = lead & 0x0F;
        // After E0 a smaller byte would spell a code point below 0x800 in too many bytes; after ED
        // a byte above 9F would give a UTF-16 surrogate.
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        cp = lead & 0x07;
        // F0 with a smaller byte would again be an overlong form, and F4 with a larger one would
        // pass U+10FFFF.
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return {0, 1, false};
    }

    std::size_t taken = 1;
    for (std::size_t i = 0; i < need; ++i) {
        if (pos + taken >= text.size()) return {0, taken, false};
        const unsigned char next = byte(pos + taken);
        // The length leaves out the offending byte, since it may start a character of its own: E2
        // 82 41 gives 2, so a caller can go on at 41.
        if (next < low || next > high) return {0, taken, false};
        low = 0x80;
        high = 0xBF;
        // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        cp = (cp << 6) | (next & 0x3F);
        ++taken;
    }
    return {cp, taken, true};
}

namespace {

bool is_white_space(char32_t c) {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Length of the white-space character that ends just before `end`, or 0.
std::size_t white_space_length_before(std::string_view text, std::size_t end) {
    // end must be above 0, because the loop steps back before it tests anything.
    std::size_t start = end;
    // Step back over continuation bytes to the lead byte of the last character (at most 4 bytes).
    do {
        --start;
    } while (start > 0 && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80);
    const Utf8Step d = decode_utf8_at(text, start);
    // The character has to finish exactly at end. For the bytes 20 80 the step back reaches the
    // space, which finishes one byte early, so the result is 0 and the stray byte stays.
    return d.valid && start + d.length == end && is_white_space(d.code_point) ? d.length : 0;
}

} // namespace

// Counts without decoding, so it relies on well-formed input: "a", U+20AC and U+1F600 take 8 bytes
// and give 1 + 1 + 2 = 4 units.
std::size_t utf16_length(std::string_view utf8) {
    std::size_t units = 0;
    for (unsigned char c : utf8) {
        if ((c & 0xC0) != 0x80) ++units; // a lead byte starts a code point
        if (c >= 0xF0) ++units;          // beyond the BMP: a surrogate pair
    }
    return units;
}

std::size_t utf8_valid_length(std::string_view bytes) {
    std::size_t pos = 0;
    const std::size_t size = bytes.size();
    while (pos < size) {
        // Most import text is ASCII: skip it eight bytes at a time.
        if (pos + 8 <= size) {
            std::uint64_t block;
            // memcpy because the position need not be aligned for a 64-bit read. The mask tests
            // the top bit of all eight bytes, so byte order plays no part.
            std::memcpy(&block, bytes.data() + pos, 8);
            if ((block & 0x8080808080808080ULL) == 0) {
                pos += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(bytes[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const Utf8Step d = decode_utf8_at(bytes, pos);
        if (!d.valid) return pos;
        pos += d.length;
    }
    return size;
}

bool is_valid_utf8(std::string_view bytes) {
    return utf8_valid_length(bytes) == bytes.size();
}

// Picks the shortest form: U+00E9 becomes C3 A9. The code point is not checked, so surrogates and
// values above U+10FFFF are for the caller to keep out.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

bool is_ascii_text(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// Gives 0 at the end of the text and for malformed bytes, which ends the loop in trim_view.
std::size_t white_space_length(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return 0;
    const unsigned char c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) return is_white_space(c) ? 1 : 0;
    const Utf8Step d = decode_utf8_at(text, pos);
    return d.valid && is_white_space(d.code_point) ? d.length : 0;
}

std::string_view trim_view(std::string_view text) {
    // Most cells begin and end with a visible ASCII character.
    if (!text.empty()) {
        const auto first = static_cast<unsigned char>(text.front());
        const auto last = static_cast<unsigned char>(text.back());
        // Bytes from 0x80 up take the long way, as they may belong to a wider space such as
        // U+00A0.
        if (first > 0x20 && first < 0x80 && last > 0x20 && last < 0x80) return text;
    }
    std::size_t begin = 0;
    while (const std::size_t n = white_space_length(text, begin))
        begin += n;
    std::size_t end = text.size();
    // Stopping at begin keeps text made only of white space from being trimmed twice; it gives an
    // empty view.
    while (end > begin) {
        const std::size_t n = white_space_length_before(text, end);
        if (n == 0) break;
        end -= n;
    }
    return text.substr(begin, end - begin);
}

std::string trim(std::string_view text) {
    return std::string(trim_view(text));
}

// Bytes of multi-byte characters lie outside A to Z, so they pass unchanged and the length stays
// the same.
std::string to_lower_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// Goes through char8_t because a path built from plain char is read in the platform's narrow
// encoding, which on Windows need not be UTF-8.
std::filesystem::path path_from_utf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string path_to_utf8(const std::filesystem::path& path) {
    std::u8string s = path.u8string();
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

} // namespace tessaly
