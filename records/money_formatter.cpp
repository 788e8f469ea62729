#include "records/money_formatter.h"

#include "records/app_controller.h"
#include "records/record.h"
#include "records/translation.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace tessaly {

namespace {
std::string currency_symbol(const json::object& settings, const std::string& fallback) {
    auto it = settings.find("currency");
    if (it == settings.end() || it->value().is_null()) return fallback;
    return value_text_form(it->value());
}
// a in fixed-point notation with exactly d digits after the point, exact digits as far as they go.
std::string fixed_point(double a, int d) {
    std::string text(330 + static_cast<std::size_t>(std::max(d, 0)), '\0');
    auto [end, ec] = std::to_chars(text.data(), text.data() + text.size(), a, std::chars_format::fixed, d);
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
}

// The value with exactly d digits after the point: the nearest decimal of the stored value (1.005,
// stored as 1.00499999999999989..., gives 1.00), and a tie away from zero, as amounts are rounded
// by hand. A tie is a stored value exactly halfway between two such decimals: n + 0.5 units of the
// last digit, which a double can only be when its lowest set bit is worth 2^-(d+1) (0.5, 0.125,
// 50,000,000,000,000.125), whatever its size. (Standard conversion rounds those to even.)
std::string fixed_digits(double a, int d) {
    const double halves = std::ldexp(a, d + 1); // a * 2^(d+1), exact
    if (d < 0 || std::fmod(halves, 2.0) != 1.0) return fixed_point(a, d);
    // The tie's digits are exact with one more place, which is a 5: drop it and count up.
    std::string digits = fixed_point(a, d + 1);
    digits.pop_back();
    if (d == 0) digits.pop_back(); // the point
    for (std::size_t i = digits.size(); i-- > 0;) {
        if (digits[i] == '.') continue;
        if (digits[i] != '9') {
            ++digits[i];
            return digits;
        }
        digits[i] = '0';
    }
    return "1" + digits;
}
} // namespace

MoneyFormatter MoneyFormatter::from_settings(const AppController& controller) {
    const json::object& settings = controller.store().settings;
    MoneyFormatter f;
    f.symbol = currency_symbol(settings, controller.definition().defaultCurrency);
    auto it = settings.find("decimals");
    f.decimals =
        (it != settings.end() && it->value().is_number() && it->value().to_number<double>() == 2) ? 2 : 0;
    return f;
}

MoneyFormatter MoneyFormatter::fromSettings(const RecordStore& store, const std::string& defaultCurrency) {
    MoneyFormatter f;
    f.symbol = currency_symbol(store.settings, defaultCurrency);
    f.decimals = 0;
    return f;
}

std::string MoneyFormatter::formatNumber(double value, std::optional<int> wanted) const {
    int d = wanted.value_or(decimals);
    if (std::isnan(value)) return "NaN";
    double a = value == 0 ? 0.0 : std::fabs(value);
    if (std::isinf(a)) return value < 0 ? "-Infinity" : "Infinity";
    std::string fixed = fixed_digits(a, d);
    std::string whole = fixed, fraction;
    if (auto dot = fixed.find('.'); dot != std::string::npos) {
        whole = fixed.substr(0, dot);
        fraction = fixed.substr(dot + 1);
    }
    std::string grouped;
    grouped.reserve(whole.size() + whole.size() / 3);
    for (std::size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0) grouped.push_back(',');
        grouped.push_back(whole[i]);
    }
    std::string out;
    if (value < 0) out.push_back('-');
    out.append(grouped);
    if (!fraction.empty()) out.append(".").append(fraction);
    return out;
}

std::string MoneyFormatter::formatMoney(double value) const {
    std::string out = symbol;
    out.push_back(' ');
    return out.append(formatNumber(value));
}

std::string format_display_date(const MoneyFormatter*, std::optional<Date> date) {
    return format_display_date(date);
}

std::string format_display_date(std::optional<Date> date) {
    if (!date) return {};
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u %s %d", unsigned(date->day()), months[unsigned(date->month()) - 1],
                  int(date->year()));
    return buf;
}

std::string format_display_value(const AppController& controller, const Cell& value, bool money) {
    if (std::holds_alternative<std::monostate>(value)) return {};
    if (auto d = std::get_if<Date>(&value)) return format_display_date(*d);
    if (auto s = std::get_if<std::string>(&value)) return translate(*s);
    double n = std::get<double>(value);
    MoneyFormatter f = MoneyFormatter::from_settings(controller);
    if (money) return f.formatMoney(n);
    return f.formatNumber(n, std::trunc(n) == n ? 0 : 2);
}

} // namespace tessaly
