#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessaly {

// Length in UTF-16 code units, the unit in which the program counts characters.
// Expects valid UTF-8; each 4-byte sequence counts two.
std::size_t utf16_length(std::string_view utf8);

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view bytes);

// Removes ASCII and Unicode white space at both ends (as a text box's trim would).
std::string_view trim_view(std::string_view text);
std::string trim(std::string_view text);

std::string to_lower_ascii(std::string_view text);

} // namespace tessaly
