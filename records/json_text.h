#pragma once

#include <boost/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

namespace json = boost::json;

// The one JSON text form of the data files, backups and sync: compact, members in their
// order, integers as digits, doubles in the shortest form that reads back the same with
// ".0" when whole (1500.0), strings escaped as RFC 8259 requires and otherwise kept as UTF-8.
std::string to_json_text(const json::value& value);
void append_json_text(std::string& out, const json::value& value);

// Parses JSON text; whole numbers stay integers, numbers with a fraction or exponent doubles.
// Nothing when the text is not valid JSON.
std::optional<json::value> parse_json_text(std::string_view text);

// The shortest decimal form of a double that reads back the same, "1500.0" when whole.
std::string format_double(double value);

// The text form of a stored value: a text itself, numbers as written in the data files,
// yes/no as "true"/"false", nothing as "null", lists and maps in a readable form.
std::string value_text_form(const json::value& value);

} // namespace tessaly
