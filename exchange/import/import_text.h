#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Text helpers shared by the import readers. Texts are UTF-8; "white space" is Unicode's White_Space
// set plus U+FEFF, which spreadsheets and editors leave behind as stray byte order marks.
namespace tessaly {

// Bytes of the white-space character that starts at `pos`, or 0 when none starts there.
std::size_t white_space_length(std::string_view text, std::size_t pos);

bool is_ascii_text(std::string_view text);

std::string_view trim_import_text(std::string_view text);
inline bool is_blank_import_text(std::string_view text) {
    return trim_import_text(text).empty();
}

// Unicode lower case (so "É" matches "é"); plain ASCII takes a fast path.
std::string lower_case_text(std::string_view text);
std::string lower_case_ascii(std::string_view text);

bool is_strict_utf8(std::string_view bytes);
// Malformed sequences become U+FFFD, one for each maximal invalid subpart, as browsers decode.
std::string utf8_with_replacement(std::string bytes);

void append_utf8(std::string& out, char32_t code_point);
std::string latin1_to_utf8(std::string_view bytes);
// Pairs of bytes, low byte first; a lone surrogate, which UTF-8 cannot hold, becomes U+FFFD.
std::string utf16le_to_utf8(std::string_view bytes);

} // namespace tessaly
