#pragma once

#include <boost/json.hpp>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

namespace json = boost::json;

// The one JSON text form of the data files, backups and sync: compact, members in their
// order, integers as digits, doubles in the shortest form that reads back the same with
// ".0" when whole (1500.0), strings escaped as RFC 8259 requires and otherwise kept as UTF-8.
// A double beyond the finite range is written as the largest finite double of its sign, as
// the reader reads such a literal; NaN, which no literal gives, is written as null.
std::string to_json_text(const json::value& value);
void append_json_text(std::string& out, const json::value& value);

// Where and why a text is not JSON, for callers that tell the user more than that.
struct JsonSyntaxError {
    std::size_t offset = 0; // in bytes from the start of the text
    std::string reason;     // the parser's description, in English
};

// The one reader of JSON text for data files, backups and sync. Whole numbers that fit 64 bits
// stay integers; numbers with a fraction or exponent (and larger whole numbers) are doubles,
// read from their literal text so that every double written by to_json_text reads back as the
// same double. A magnitude too small for a double reads as zero of its sign (or the nearest
// subnormal), one too large as the largest finite double of its sign. An escaped lone surrogate
// ("\ud83d") reads as U+FFFD. Nothing when the text is not JSON (with `error` filled when given);
// other failures (out of memory) are thrown.
std::optional<json::value> parse_json_text(std::string_view text, JsonSyntaxError* error = nullptr);

// The nearest double to a decimal literal as from_chars reads it (sign, digits, fraction,
// exponent), with the range rule of parse_json_text; nothing when the text is not such a literal.
std::optional<double> read_decimal_literal(std::string_view text);

// The shortest decimal form of a double that reads back the same, "1500.0" when whole.
std::string format_double(double value);

// The text form of a stored value: a text itself, numbers as written in the data files,
// yes/no as "true"/"false", nothing as "null", lists and maps in a readable form.
std::string value_text_form(const json::value& value);

} // namespace tessaly
