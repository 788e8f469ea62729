#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Reading the texts of imported cells the way people type them into spreadsheets.
namespace tessaly {

enum class DateOrder {
    Auto, // day first, unless the numbers show that the month comes first
};

// The date reader for one cell.
struct ImportValueParser {
    DateOrder order = DateOrder::Auto;
};

std::optional<std::chrono::year_month_day> parse_import_date(const ImportValueParser& parser,
                                                             std::string_view text);
// Year-first dates with "/" or "." and dates with month names ("March 5th, 2025").
std::optional<std::chrono::year_month_day> parse_import_date_words(const ImportValueParser& parser,
                                                                   std::string_view text);
// The date when it exists in the calendar and its year has four digits.
std::optional<std::chrono::year_month_day> checked_date(int year, int month, int day);

// Amounts as typed: currency signs, thousands separators, decimal commas, (accounting) negatives;
// and a number in exponent form ("1e+21", "1e-07"), as the export writes very large and very small
// ones. Not a number (NaN) when the text cannot be read.
double parse_import_number(std::string_view text);
// The final strict reading: an empty text is 0, otherwise [+-]digits[.digits]; else NaN.
double parse_plain_decimal(std::string_view text);

// A decimal number (sign, fraction, exponent) making up the whole text, as from_chars reads it; values
// beyond a double's range give infinity or zero with their sign. Nothing for any other text.
std::optional<double> read_decimal(std::string_view text);

// "Customer name", "CUSTOMER_NAME" and " customer-name " all give "customername".
std::string normalize_key(std::string_view text);

// The heading of the first column whose key form is that of the field's label or of its key.
std::optional<std::string> find_field_column(std::string_view field_label, std::string_view field_key,
                                             const std::vector<std::string>& headings);

// Whether a cell names the record with this display title (case does not matter).
bool reference_title_matches(std::string_view record_title, std::string_view cell_text);

} // namespace tessaly
