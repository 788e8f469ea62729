#pragma once

#include "records/text_utils.h"

#include <string>
#include <string_view>

// Text conversions of the import readers, on top of the program's UTF-8 helpers.
namespace tessaly {

inline bool is_blank_import_text(std::string_view text) {
    return trim_view(text).empty();
}

// Unicode lower case (so "É" matches "é"); plain ASCII takes a fast path.
std::string lower_case_text(std::string_view text);

// Malformed sequences become U+FFFD, one for each maximal invalid subpart, as browsers decode.
std::string utf8_with_replacement(std::string bytes);

// What spreadsheets on Windows write for Western languages: Latin-1 but for 0x80 to 0x9F, which
// hold € ‚ „ … ‘ ’ “ ” – — and the like; the five bytes Windows-1252 leaves out keep their Latin-1
// reading.
std::string windows1252_to_utf8(std::string_view bytes);
// Pairs of bytes, low byte first (LE) or high byte first (BE); a lone surrogate, which UTF-8 cannot
// hold, becomes U+FFFD. A single byte left at the end is dropped.
std::string utf16le_to_utf8(std::string_view bytes);
std::string utf16be_to_utf8(std::string_view bytes);

} // namespace tessaly
