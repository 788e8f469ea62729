/*
 * Reads dates, amounts and headings from cell texts, reporting unreadable input through an empty
 * optional or NaN instead of an exception. A date is tried as year-month-day, then as a numeric
 * day-first date, then word by word, and checked_date has the last say on each path. An amount is
 * tried in exponent form first; otherwise it is reduced to digits, signs and separators, rewritten
 * with a dot as decimal mark and read strictly. Headings and titles are compared in a folded form.
 * The functions share no state, so calls do not depend on each other.
 */
#include "exchange/import/import_values.h"

#include "exchange/import/import_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace tessaly {

namespace {

using Date = std::chrono::year_month_day;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t digit_run(std::string_view text, std::size_t pos) {
    std::size_t n = 0;
    while (pos + n < text.size() && is_digit(text[pos + n]))
        ++n;
    return n;
}

// Has no overflow check: callers pass at most four digits, all of them already tested by
// digit_run.
int small_number(std::string_view digits) {
    int n = 0;
    for (const char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

// A run of 1 to 4 digits, as the date patterns take them: the whole run or no match.
struct Group {
    std::size_t min_digits;
    std::size_t max_digits;
};

// The rest of a date after its last number: nothing, or a time part that starts with a blank
// (or "T" where allowed) and stays on one line.
bool is_date_tail(std::string_view text, std::size_t pos, bool allow_t) {
    // The tail is only checked for its shape, not read as a time, so "2025-03-05 noon" still
    // counts as a date. This test also guards the text[pos] access below.
    if (pos == text.size()) return true;
    std::size_t lead = white_space_length(text, pos);
    if (lead == 0 && allow_t && text[pos] == 'T') lead = 1;
    if (lead == 0) return false;
    const std::string_view rest = text.substr(pos + lead);
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '\n' || rest[i] == '\r') return false;
        // U+2028 and U+2029 end a line as well.
        if (rest.substr(i, 2) == "\xE2\x80" && i + 2 < rest.size() &&
            (rest[i + 2] == '\xA8' || rest[i + 2] == '\xA9'))
            return false;
    }
    return true;
}

// Three numbers separated by one of `separators` each, then a date tail.
std::optional<std::array<int, 3>> match_date(std::string_view text, const std::array<Group, 3>& groups,
                                             std::string_view separators, bool allow_t) {
    std::array<int, 3> numbers{};
    std::size_t pos = 0;
    for (std::size_t g = 0; g < 3; ++g) {
        const std::size_t run = digit_run(text, pos);
        // The run is measured in full before it is compared, so "2025" does not match a group of
        // one or two digits by its first two.
        if (run < groups[g].min_digits || run > groups[g].max_digits) return std::nullopt;
        numbers[g] = small_number(text.substr(pos, run));
        pos += run;
        if (g < 2) {
            // Each separator is checked on its own, so the two may differ: "5/3-2025" matches when
            // both characters are allowed.
            if (pos >= text.size() || separators.find(text[pos]) == std::string_view::npos)
                return std::nullopt;
            ++pos;
        }
    }
    if (!is_date_tail(text, pos, allow_t)) return std::nullopt;
    return numbers;
}

// Expects lower case. Only the first three letters count, so "sept" and "september" both give 9; 0
// means that the word is no month.
int month_of_word(std::string_view word) {
    static constexpr std::array<std::string_view, 12> months{"jan", "feb", "mar", "apr", "may", "jun",
                                                             "jul", "aug", "sep", "oct", "nov", "dec"};
    if (word.size() < 3) return 0;
    for (std::size_t i = 0; i < months.size(); ++i)
        if (word.substr(0, 3) == months[i]) return static_cast<int>(i) + 1;
    return 0;
}

// "5", "05", "1st", "2025": the digits of a number word, or an empty view.
std::string_view number_word_digits(std::string_view word) {
    const std::size_t run = digit_run(word, 0);
    if (run < 1 || run > 4) return {};
    const std::string_view suffix = word.substr(run);
    if (suffix.empty() || suffix == "st" || suffix == "nd" || suffix == "rd" || suffix == "th")
        return word.substr(0, run);
    return {};
}

// A decimal number with an exponent and nothing else: "[+-]digits[.digits]e[+-]digits" (or a
// fraction alone before the "e").
std::optional<double> exponent_form(std::string_view text) {
    std::size_t pos = text.starts_with('+') || text.starts_with('-') ? 1 : 0;
    const std::size_t whole = digit_run(text, pos);
    pos += whole;
    std::size_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        fraction = digit_run(text, pos + 1);
        pos += 1 + fraction;
    }
    if (whole + fraction == 0 || pos >= text.size() || (text[pos] != 'e' && text[pos] != 'E'))
        return std::nullopt;
    ++pos;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
    const std::size_t exponent = digit_run(text, pos);
    if (exponent == 0 || pos + exponent != text.size()) return std::nullopt;
    return read_decimal(text);
}

} // namespace

std::optional<Date> checked_date(int year, int month, int day) {
    // The range test comes before the casts to unsigned, so no negative number reaches them. Days
    // that a month lacks, such as 31 April, pass here and are caught by ok() below.
    if (year < 1000 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    const Date date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                    std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok()) return std::nullopt;
    return date;
}

std::optional<Date> parse_import_date(const ImportValueParser& parser, std::string_view text) {
    text = trim_view(text);
    if (text.empty()) return std::nullopt;

    // A text of this shape is settled here even when the date does not exist: "2025-13-05" gives
    // nothing and is not tried in the other readings.
    if (const auto iso = match_date(text, {{{4, 4}, {1, 2}, {1, 2}}}, "-", true))
        return checked_date((*iso)[0], (*iso)[1], (*iso)[2]);

    if (const auto numeric = match_date(text, {{{1, 2}, {1, 2}, {2, 4}}}, "/-.", false)) {
        const auto [a, b, y] = *numeric;
        // Years below 100 are placed in the 2000s: "5/3/25" means 2025. A three-digit year stays
        // as it is and is then refused by checked_date.
        const int year = y >= 100 ? y : 2000 + y;
        // Day first, unless only the second number can be a day.
        if (b > 12 && a <= 12) return checked_date(year, a, b);
        // "3/4/2025" becomes 3 April, while "3/25/2025" has already been taken as 25 March. With
        // both numbers above 12, the month fails in checked_date.
        return checked_date(year, b, a);
    }

    return parse_import_date_words(parser, text);
}

std::optional<Date> parse_import_date_words(const ImportValueParser&, std::string_view text) {
    text = trim_view(text);
    if (const auto ymd = match_date(text, {{{4, 4}, {1, 2}, {1, 2}}}, "/.", true))
        return checked_date((*ymd)[0], (*ymd)[1], (*ymd)[2]);

    // Only ASCII letters and digits can make a month or a number word, so ASCII lower case will do.
    std::string lower = to_lower_ascii(text);
    // A comma separates words even without a blank after it, so "5th,2025" splits into a day and a
    // year.
    for (char& c : lower)
        if (c == ',') c = ' ';

    // Month and day are never 0 once set; a year may be ("0000"), and is still set then.
    int month = 0, day = 0;
    std::optional<int> year;
    const std::string_view all = lower;
    std::size_t pos = 0;
    while (pos < all.size()) {
        while (const std::size_t n = white_space_length(all, pos))
            pos += n;
        const std::size_t start = pos;
        while (pos < all.size() && white_space_length(all, pos) == 0)
            ++pos;
        const std::string_view word = all.substr(start, pos - start);
        // Happens only after trailing blanks, when pos has reached the end, so the loop stops.
        if (word.empty()) continue;

        // The first month word wins. A later one falls through, yields no digits and is skipped,
        // as are unknown words such as "monday".
        if (const int m = month_of_word(word); m != 0 && month == 0) {
            month = m;
            continue;
        }
        const std::string_view digits = number_word_digits(word);
        if (digits.empty()) continue;
        const int n = small_number(digits);
        // Four digits make the year, and the first other number from 1 to 31 makes the day, in
        // whatever order they come. Two-digit years are not taken here: "March 5, 25" has a day
        // but no year and gives nothing.
        if (digits.size() == 4 && !year)
            year = n;
        else if (n >= 1 && n <= 31 && day == 0)
            day = n;
    }
    if (month == 0 || day == 0 || !year) return std::nullopt;
    return checked_date(*year, month, day);
}

std::optional<double> read_decimal(std::string_view text) {
    std::string_view body = text;
    // from_chars does not accept a leading plus, so it is removed first. The check after it keeps
    // "+-5" from being read as -5.
    if (body.starts_with('+')) {
        body.remove_prefix(1);
        if (body.starts_with('-')) return std::nullopt;
    }
    double value = 0.0;
    const auto result = std::from_chars(body.data(), body.data() + body.size(), value);
    if (result.ptr != body.data() + body.size()) return std::nullopt;
    // Needed for an empty body: from_chars then stops at the end of the text, so the comparison
    // above does not catch it.
    if (result.ec == std::errc::invalid_argument) return std::nullopt;
    if (result.ec != std::errc::result_out_of_range) return value;

    // Out of range: the decimal exponent of the leading digit tells whether it is too large or too small.
    std::size_t i = body.starts_with('-') ? 1 : 0;
    // Power of ten of the first non-zero digit: "123" gives 2 and "0.05" gives -2. Leading zeros
    // do not count.
    long long lead = 0;
    bool nonzero = false;
    for (; i < body.size() && is_digit(body[i]); ++i) {
        if (nonzero)
            ++lead;
        else if (body[i] != '0')
            nonzero = true;
    }
    if (i < body.size() && body[i] == '.') {
        for (long long place = 1; ++i < body.size() && is_digit(body[i]); ++place) {
            if (!nonzero && body[i] != '0') {
                nonzero = true;
                lead = -place;
            }
        }
    }
    long long exponent = 0;
    if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
        const bool minus = ++i < body.size() && body[i] == '-';
        if (i < body.size() && (body[i] == '-' || body[i] == '+')) ++i;
        // The cap keeps a long run of exponent digits from overflowing, and is still far beyond
        // the range of a double.
        for (; i < body.size() && is_digit(body[i]); ++i)
            exponent = std::min(exponent * 10 + (body[i] - '0'), 1'000'000LL);
        if (minus) exponent = -exponent;
    }
    // The sign of the sum is enough, because only values far from 1 get here: "1e400" gives 400
    // and infinity, "0.05e-400" gives -402 and zero.
    const double magnitude = lead + exponent < 0 ? 0.0 : std::numeric_limits<double>::infinity();
    return body.starts_with('-') ? -magnitude : magnitude;
}

// Allows one leading sign and a bare dot on either side of the digits ("5." and ".5"), but not a
// dot alone. Signs further on, as in "5-", give NaN. A value too large for a double comes back as
// infinity, which parse_import_number turns into NaN.
double parse_plain_decimal(std::string_view text) {
    if (text.empty()) return 0.0;
    const bool negative = text.front() == '-';
    std::string_view body = text;
    if (text.front() == '+' || text.front() == '-') body.remove_prefix(1);

    const std::size_t whole = digit_run(body, 0);
    std::size_t pos = whole;
    if (pos < body.size() && body[pos] == '.') ++pos;
    const std::size_t fraction = digit_run(body, pos);
    pos += fraction;
    if (pos != body.size() || (whole == 0 && fraction == 0)) return std::numeric_limits<double>::quiet_NaN();

    const double value = read_decimal(body).value_or(0.0);
    return negative ? -value : value;
}

double parse_import_number(std::string_view text) {
    constexpr double not_a_number = std::numeric_limits<double>::quiet_NaN();
    text = trim_view(text);
    if (text.empty()) return not_a_number;
    // The text is not empty here, and one character cannot be both brackets, so a bracketed text
    // has at least two characters and the size - 2 below cannot wrap.
    const bool bracketed = text.front() == '(' && text.back() == ')';

    // The shortest form in which the export writes very large and very small numbers ("1e+21",
    // "1e-07"), which the steps below would take apart into other digits.
    if (const std::optional<double> value = exponent_form(bracketed ? text.substr(1, text.size() - 2) : text))
        return std::isinf(*value) ? not_a_number : bracketed ? -std::fabs(*value) : *value;

    // Everything else is dropped wherever it stands, currency signs, blanks and letters alike: "€
    // 1 234" becomes "1234".
    std::string kept;
    for (const char c : text)
        if (is_digit(c) || c == '.' || c == ',' || c == '+' || c == '-') kept += c;
    // Without this check a cell such as "n/a" would reach parse_plain_decimal as an empty text and
    // be imported as 0.
    if (kept.empty()) return not_a_number;

    const std::size_t last_comma = kept.rfind(',');
    const std::size_t last_dot = kept.rfind('.');
    std::string plain;
    if (last_comma != std::string::npos && last_dot != std::string::npos) {
        // With both marks present, the one that comes last is the decimal mark: "1,234.56" and
        // "1.234,56" both give 1234.56.
        if (last_comma < last_dot) {
            for (const char c : kept)
                if (c != ',') plain += c;
        } else {
            bool first_comma = true;
            for (const char c : kept) {
                if (c == '.') continue;
                // Only the first comma becomes the dot. Further ones stay in the text, so that
                // "1.234,5,6" fails the strict reading instead of giving a wrong amount.
                if (c == ',' && first_comma) {
                    plain += '.';
                    first_comma = false;
                } else {
                    plain += c;
                }
            }
        }
    } else if (last_comma != std::string::npos) {
        const std::size_t first_comma = kept.find(',');
        // A single comma with at most two digits after it is a decimal mark: "12,5" gives 12.5.
        // "1,234" and "1,234,567" are read as thousands, giving 1234 and 1234567.
        if (first_comma == last_comma && kept.size() - last_comma - 1 <= 2) {
            plain = kept;
            plain[first_comma] = '.';
        } else {
            for (const char c : kept)
                if (c != ',') plain += c;
        }
    } else {
        // Dots without a comma are never taken as thousands separators: "1.234" stays 1.234, and
        // "1.234.567" gives NaN.
        plain = std::move(kept);
    }

    const double value = parse_plain_decimal(plain);
    if (std::isinf(value)) return not_a_number;
    // fabs keeps brackets and a minus from cancelling out: "(5)" and "(-5)" both give -5.
    return bracketed ? -std::fabs(value) : value;
}

std::string normalize_key(std::string_view text) {
    const std::string lower = lower_case_text(trim_view(text));
    std::string key;
    key.reserve(lower.size());
    // Letters outside a to z are left out, not transliterated: "Größe" gives "gre".
    for (const char c : lower)
        if ((c >= 'a' && c <= 'z') || is_digit(c)) key += c;
    return key;
}

std::optional<std::string> find_field_column(std::string_view field_label, std::string_view field_key,
                                             const std::vector<std::string>& headings) {
    const std::string by_label = normalize_key(field_label);
    const std::string by_key = normalize_key(field_key);
    // Column order decides, not label before key: an earlier heading that matches the key wins
    // over a later one that matches the label. The heading is returned as written, not in its key
    // form.
    for (const std::string& heading : headings) {
        const std::string key = normalize_key(heading);
        if (key == by_label || key == by_key) return heading;
    }
    return std::nullopt;
}

bool reference_title_matches(std::string_view record_title, std::string_view cell_text) {
    cell_text = trim_view(cell_text);
    // Importing scans every record of the referenced table for every cell: compare ASCII in place.
    if (is_ascii_text(record_title) && is_ascii_text(cell_text)) {
        // Comparing sizes first is valid only because ASCII case folding never changes the length;
        // other texts take the Unicode path below. Only the cell was trimmed, so blanks around the
        // record title count.
        if (record_title.size() != cell_text.size()) return false;
        for (std::size_t i = 0; i < cell_text.size(); ++i) {
            char a = record_title[i], b = cell_text[i];
            if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
            if (a != b) return false;
        }
        return true;
    }
    return lower_case_text(record_title) == lower_case_text(cell_text);
}

} // namespace tessaly
