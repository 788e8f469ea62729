#include "records/hall/dashboard.h"

#include "records/hall/booking_rules.h"
#include "records/money_formatter.h"
#include "records/record_store.h"

namespace tessaly {

namespace {
// The sum of `value` over the bookings that are not cancelled and that `accept` takes.
template <typename Accept, typename Value>
double sum_over_bookings(const RecordStore& store, Accept accept, Value value) {
    double sum = 0;
    for (const Record* b : records_matching(store, "bookings", is_not_cancelled))
        if (accept(*b)) sum += value(*b);
    return sum;
}
} // namespace

std::string tile_events_next_30_days(const RecordStore& store, const MoneyFormatter&) {
    auto upcoming =
        records_matching(store, "bookings", [](const Record& b) { return is_upcoming_within_days(b, 30); });
    return std::to_string(upcoming.size());
}

std::string tile_received_last_30_days(const RecordStore& store, const MoneyFormatter& formatter) {
    double sum = 0;
    // Payments count whatever became of their booking.
    for (const Record* p : records_matching(store, "payments", is_date_in_last_30_days))
        sum += p->numberValue("amount");
    return formatter.formatMoney(sum);
}

std::string tile_balances_to_collect(const RecordStore& store, const MoneyFormatter& formatter) {
    double sum = sum_over_bookings(
        store, [&](const Record& b) { return booking_balance(b, store) > 0; },
        [&](const Record& b) { return booking_balance(b, store); });
    return formatter.formatMoney(sum);
}

std::string tile_profit_last_30_days(const RecordStore& store, const MoneyFormatter& formatter) {
    double sum = sum_over_bookings(store, is_date_in_last_30_days,
                                   [&](const Record& b) { return booking_profit(b, store); });
    return formatter.formatMoney(sum);
}

std::vector<const Record*> dash_list_this_week(const RecordStore& store) {
    auto rows =
        records_matching(store, "bookings", [](const Record& b) { return is_upcoming_within_days(b, 7); });
    sort_by_date(rows);
    return rows;
}

std::vector<const Record*> dash_list_tentative(const RecordStore& store) {
    return records_matching(store, "bookings",
                            [](const Record& b) { return b.textValue("status") == "Tentative"; });
}

std::vector<DashboardTile> hall_dashboard_tiles() {
    return {
        {"Events in the next 30 days", tile_events_next_30_days, hall_colours::blue},
        {"Received last 30 days", tile_received_last_30_days, hall_colours::green},
        {"Balances to collect", tile_balances_to_collect, hall_colours::red},
        {"Profit last 30 days", tile_profit_last_30_days, std::nullopt},
    };
}

std::vector<DashboardList> hall_dashboard_lists() {
    return {
        {"This week", "No events in the next 7 days.", dash_list_this_week},
        {"Tentative: follow up for advance", "No tentative bookings.", dash_list_tentative},
    };
}

} // namespace tessaly
