/*
 * Converts bytes in UTF-8, Windows-1252 or UTF-16 to well-formed UTF-8, and lower-cases UTF-8
 * text. The functions keep no state, and the caller must already know the encoding, since no
 * conversion here detects it. A byte order mark is not stripped: in UTF-16 input it comes out as
 * U+FEFF.
 */
#include "exchange/import/import_text.h"

#include "records/text_utils.h"

#include <QString>

namespace tessaly {

std::string lower_case_text(std::string_view text) {
    if (is_ascii_text(text)) return to_lower_ascii(text);
    const QByteArray lower =
        QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toLower().toUtf8();
    return std::string(lower.constData(), static_cast<std::size_t>(lower.size()));
}

std::string utf8_with_replacement(std::string bytes) {
    if (is_valid_utf8(bytes)) return bytes;
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 2);
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        const Utf8Step d = decode_utf8_at(bytes, pos);
        if (d.valid)
            out.append(bytes, pos, d.length);
        else
            append_utf8(out, 0xFFFD);
        // Invalid sequences advance by their length too, so the loop ends only because each step
        // covers at least one byte.
        pos += d.length;
    }
    return out;
}

std::string windows1252_to_utf8(std::string_view bytes) {
    // 0x80 to 0x9F; 0 where Windows-1252 defines nothing (0x81, 0x8D, 0x8F, 0x90, 0x9D).
    static constexpr char16_t high_controls[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Zero means "keep the byte as its own code point": 0x80 gives U+20AC from the table,
        // while 0x81 and 0xE9 give U+0081 and U+00E9.
        const char16_t mapped = byte >= 0x80 && byte < 0xA0 ? high_controls[byte - 0x80] : 0;
        append_utf8(out, mapped ? mapped : byte);
    }
    return out;
}

namespace {

template <bool big_endian> std::string utf16_to_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    const std::size_t units = bytes.size() / 2;
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(bytes[2 * i]);
        const auto second = static_cast<unsigned char>(bytes[2 * i + 1]);
        return big_endian ? (first << 8) | second : first | (second << 8);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char32_t next = unit(i + 1);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                // Each half carries ten bits: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600.
                append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        // Only the lone surrogate is replaced; the unit after it is still read in its own right on
        // the next pass.
        append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
    }
    return out;
}

} // namespace

std::string utf16le_to_utf8(std::string_view bytes) {
    return utf16_to_utf8<false>(bytes);
}

std::string utf16be_to_utf8(std::string_view bytes) {
    return utf16_to_utf8<true>(bytes);
}

} // namespace tessaly
