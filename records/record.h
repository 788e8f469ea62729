#pragma once

#include "platform/clock.h"
#include "records/json_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// One record of one table. Its values never hold the key "id".
struct Record {
    std::string table;
    std::string id;
    json::object values;

    // "id" first, then every value in its order: the form in table files, backups and sync.
    json::object toJson() const;

    // The value's text form; the empty text when absent (or null).
    std::string textValue(std::string_view key) const;
    // A stored number as it is; otherwise its text read as a decimal number, 0 when it isn't one.
    double numberValue(std::string_view key) const;
    std::optional<Date> dateValue(std::string_view key) const;
    // nullptr when absent.
    const json::value* value(std::string_view key) const;
};

// "2026-03-05".
std::string date_key(Date date);
// Today by the program's clock, in local time.
Date today_date();
// An ISO calendar date "YYYY-MM-DD"; impossible dates (2026-02-30) give nothing.
std::optional<Date> parse_date_key(std::string_view text);
// A text of at least ten characters whose first ten read as a date key; anything else nothing.
std::optional<Date> coerce_to_date(const json::value* value);
// Whole days from a to b (b - a), between calendar dates.
long long days_between(Date a, Date b);
Date add_days(Date date, long long days);

// Reads a decimal number (sign, digits, fraction, exponent; blanks at both ends ignored).
std::optional<double> parse_decimal(std::string_view text);

// Compares the "date" texts of two records character by character.
int compare_by_date(const Record& a, const Record& b);

// The text form of a possibly absent value ("" for absent and null).
std::string text_of(const json::value* value);

} // namespace tessaly
