/*
 * Turns the JSON values of a record into texts, numbers and dates, and does date arithmetic. The
 * typed reads share one path: value finds the member, text_of gives its text, and parse_decimal or
 * coerce_to_date reads that text, except that stored numbers are taken directly. Absent, null or
 * unreadable values come out as an empty text, 0 or nothing.
 */
#include "records/record.h"

#include "records/text_utils.h"

#include <cmath>
#include <cstdio>

namespace tessaly {

json::object Record::toJson() const {
    json::object out;
    out.reserve(values.size() + 1);
    // emplace leaves an existing key alone, so this id would win over an "id" held in values.
    out.emplace("id", id);
    for (const auto& kv : values)
        out.emplace(kv.key(), kv.value());
    return out;
}

const json::value* Record::value(std::string_view key) const {
    auto it = values.find(key);
    return it == values.end() ? nullptr : &it->value();
}

// Null is caught here because value_text_form would write it as "null".
std::string text_of(const json::value* v) {
    if (!v || v->is_null()) return {};
    return value_text_form(*v);
}

std::string Record::textValue(std::string_view key) const {
    return text_of(value(key));
}

double Record::numberValue(std::string_view key) const {
    const json::value* v = value(key);
    if (v) {
        if (v->is_double()) return v->get_double();
        if (v->is_int64()) return double(v->get_int64());
        if (v->is_uint64()) return double(v->get_uint64());
    }
    // A text such as "12.5" counts as 12.5; an absent value, "abc" or true gives 0.
    return parse_decimal(text_of(v)).value_or(0.0);
}

std::optional<Date> Record::dateValue(std::string_view key) const {
    return coerce_to_date(value(key));
}

std::optional<double> parse_decimal(std::string_view text) {
    std::string_view s = trim_view(text);
    if (s.empty()) return std::nullopt;
    bool negative = false;
    // Only one sign is taken off, so "+-5" fails at the digit check below.
    if (s[0] == '+' || s[0] == '-') {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Digits with an optional fraction and exponent, nothing else (no "inf", no hex).
    std::size_t i = 0, digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    // Digits on either side of the point are enough: ".5" and "5." pass, "." does not.
    if (digits == 0) return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
        std::size_t expDigits = 0;
        while (j < s.size() && s[j] >= '0' && s[j] <= '9')
            ++j, ++expDigits;
        if (expDigits == 0) return std::nullopt;
        i = j;
    }
    if (i != s.size()) return std::nullopt;
    // Read like a number in a data file: too small gives zero, too large the largest double.
    std::optional<double> value = read_decimal_literal(s);
    if (!value) return std::nullopt;
    return negative ? -*value : *value;
}

std::string date_key(Date date) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02u-%02u", int(date.year()), unsigned(date.month()),
                  unsigned(date.day()));
    return buf;
}

Date today_date() {
    return app_clock().today();
}

std::optional<Date> parse_date_key(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return std::nullopt;
    // -1 marks a character that is no digit; a real run of digits never gives a negative value.
    auto num = [&](std::size_t from, std::size_t len) -> int {
        int v = 0;
        for (std::size_t i = from; i < from + len; ++i) {
            if (s[i] < '0' || s[i] > '9') return -1;
            v = v * 10 + (s[i] - '0');
        }
        return v;
    };
    int y = num(0, 4), m = num(5, 2), d = num(8, 2);
    if (y < 0 || m < 0 || d < 0) return std::nullopt;
    Date date{std::chrono::year{y}, std::chrono::month{unsigned(m)}, std::chrono::day{unsigned(d)}};
    if (!date.ok()) return std::nullopt;
    return date;
}

// A longer text keeps only its date: "2026-03-05T23:30" gives 2026-03-05, with no time zone shift.
std::optional<Date> coerce_to_date(const json::value* value) {
    std::string text = text_of(value);
    // Ten characters in UTF-16 units; a date key is ASCII, so anything else fails to parse anyway.
    if (utf16_length(text) < 10) return std::nullopt;
    return parse_date_key(std::string_view(text).substr(0, 10));
}

// Counting through sys_days takes month lengths and leap years into account: 2026-02-27 to
// 2026-03-02 is 3, the other way round -3.
long long days_between(Date a, Date b) {
    return (std::chrono::sys_days{b} - std::chrono::sys_days{a}).count();
}

Date add_days(Date date, long long days) {
    return Date{std::chrono::sys_days{date} + std::chrono::days{days}};
}

// Zero-padded date keys sort as texts in calendar order, and a record without a date comes first.
int compare_by_date(const Record& a, const Record& b) {
    int c = a.textValue("date").compare(b.textValue("date"));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

} // namespace tessaly
