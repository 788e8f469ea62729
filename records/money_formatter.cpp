#include "records/money_formatter.h"

#include "records/app_controller.h"
#include "records/record.h"
#include "records/translation.h"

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
// The value with exactly d digits after the point: the nearest decimal of the stored value,
// and an exact tie (2.5, 0.125) away from zero, as amounts are rounded by hand.
std::string fixed_digits(double a, int d) {
    char buf[400];
    if (d >= 0 && d <= 15) {
        double scale = 2 * std::pow(10.0, d);
        double twice = a * scale;
        if (twice < 9007199254740992.0 && std::fma(a, scale, -twice) == 0 && std::fmod(twice, 2.0) == 1.0) {
            // An exact tie: a * 10^d is n + 0.5, so the digits are those of n + 1.
            auto n = static_cast<unsigned long long>((twice + 1) / 2);
            std::string digits = std::to_string(n);
            if (d == 0) return digits;
            if (digits.size() <= std::size_t(d)) digits.insert(0, std::size_t(d) + 1 - digits.size(), '0');
            digits.insert(digits.size() - std::size_t(d), 1, '.');
            return digits;
        }
    }
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, d);
    return std::string(buf, end);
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
