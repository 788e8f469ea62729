#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

// Text helpers for UTF-8 text. "White space" is Unicode's White_Space set plus U+FEFF, which
// spreadsheets and editors leave behind as stray byte order marks.
namespace tessaly {

// Length in UTF-16 code units, the unit in which the program counts characters.
// Expects valid UTF-8; each 4-byte sequence counts two.
std::size_t utf16_length(std::string_view utf8);

// One step of a strict decoder: the code point at `pos` and the bytes it takes, or, for a
// malformed sequence, the length of its maximal invalid subpart.
struct Utf8Step {
    char32_t code_point = 0;
    std::size_t length = 0;
    bool valid = false;
};
Utf8Step decode_utf8_at(std::string_view text, std::size_t pos);

// How many bytes from the start are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
std::size_t utf8_valid_length(std::string_view bytes);
bool is_valid_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

bool is_ascii_text(std::string_view text);

// Bytes of the white-space character that starts at `pos`, or 0 when none starts there.
std::size_t white_space_length(std::string_view text, std::size_t pos);
// Removes white space at both ends (as a text box's trim would).
std::string_view trim_view(std::string_view text);
std::string trim(std::string_view text);

std::string to_lower_ascii(std::string_view text);

// Paths from and to UTF-8. Windows does not read a narrow string as UTF-8, so every path is
// built from UTF-8 and written out as UTF-8 explicitly.
std::filesystem::path path_from_utf8(std::string_view utf8);
std::string path_to_utf8(const std::filesystem::path& path);

} // namespace tessaly
