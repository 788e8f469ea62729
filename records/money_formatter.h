#pragma once

#include "records/definition.h"

#include <optional>
#include <string>

namespace tessaly {

class AppController;
class RecordStore;

// Formats numbers and money for display: "," grouping, a fixed number of decimals and the
// currency symbol before amounts. Made afresh from the settings each time something is drawn.
class MoneyFormatter {
public:
    std::string symbol = "Rs";
    int decimals = 0;

    // The screens' formatter: the "currency" setting and the "decimals" setting (2 or none).
    static MoneyFormatter from_settings(const AppController& controller);
    // The printed documents' formatter: the "currency" setting, always whole numbers.
    static MoneyFormatter fromSettings(const RecordStore& store, const std::string& defaultCurrency = "Rs");

    std::string formatNumber(double value, std::optional<int> decimals = std::nullopt) const;
    std::string formatMoney(double value) const;
};

// "05 Mar 2026"; the empty text for nothing.
std::string format_display_date(const MoneyFormatter* formatter, std::optional<Date> date);
std::string format_display_date(std::optional<Date> date);

// The text of a computed value or report cell.
std::string format_display_value(const AppController& controller, const Cell& value, bool money);

} // namespace tessaly
