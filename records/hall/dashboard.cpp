/*
 * Works out the dashboard's tiles and lists from the bookings, payments and expenses tables. Each
 * tile or list function runs a RecordScan over one table, naming fields for it, and counts, sums
 * or collects the records that pass its test. Where a booking's payments or costs matter too,
 * AmountsByBooking supplies them by booking. Scans and sums are local to a call, so nothing
 * carries over from one draw to the next. The two functions at the end tie titles to these
 * functions.
 */
#include "records/hall/dashboard.h"

#include "records/hall/booking_rules.h"
#include "records/hall/record_scan.h"
#include "records/money_formatter.h"
#include "records/record_store.h"

#include <algorithm>

namespace tessaly {

namespace {
const RecordTable* bookings_of(const RecordStore& store) {
    return store.findTable("bookings");
}
} // namespace

std::string tile_events_next_30_days(const RecordStore& store, const MoneyFormatter&) {
    RecordScan scan;
    // The test's bool is added as 0 or 1.
    std::size_t n = 0;
    scan.each(bookings_of(store), {RecordScan::date},
              [&](const Record& b) { n += scan.isUpcomingWithinDays(b, 30); });
    return std::to_string(n);
}

std::string tile_received_last_30_days(const RecordStore& store, const MoneyFormatter& formatter) {
    RecordScan scan;
    double sum = 0;
    // Payments count whatever became of their booking.
    scan.each(store.findTable("payments"), {RecordScan::date}, [&](const Record& p) {
        // Kept finite after every addition, since a sum that ran to infinity would stay there
        // whatever followed.
        if (scan.isDateInLast30Days(p)) sum = finite_money(sum + scan.numberOf(p, RecordScan::amount));
    });
    return formatter.formatMoney(sum);
}

std::string tile_balances_to_collect(const RecordStore& store, const MoneyFormatter& formatter) {
    // Summed before the scan, so that each booking costs one lookup and not a search through the
    // payments.
    const AmountsByBooking paid(store, "payments");
    RecordScan scan;
    double sum = 0;
    // The fields named are the status tested first and the five amounts that make up a total. The
    // second callback only readies memory for the lookup in paid and has no effect on the result.
    scan.each(
        bookings_of(store),
        {RecordScan::status, RecordScan::guests, RecordScan::rate, RecordScan::hallcharge, RecordScan::extras,
         RecordScan::discount},
        [&](const Record& b) {
            if (!scan.isNotCancelled(b)) return;
            double balance = finite_money(scan.bookingTotal(b) - paid.of(b));
            // Overpaid bookings are skipped, not set off against the others: balances of 300, -100
            // and 50 give 350, not 250.
            if (balance > 0) sum = finite_money(sum + balance);
        },
        [&](const Record& b) { paid.prefetch(b); });
    return formatter.formatMoney(sum);
}

std::string tile_profit_last_30_days(const RecordStore& store, const MoneyFormatter& formatter) {
    RecordScan scan;
    // The bookings are picked first because the costs below are then summed for these alone. The
    // pointers refer to the store's own records.
    std::vector<const Record*> recent;
    scan.each(bookings_of(store), {RecordScan::date}, [&](const Record& b) {
        if (scan.isDateInLast30Days(b) && scan.isNotCancelled(b)) recent.push_back(&b);
    });
    const AmountsByBooking costs(store, "expenses", recent);
    // Losses count here, unlike overpayments in the balances tile: profits of 400 and -150 give
    // 250.
    double sum = 0;
    for (const Record* b : recent)
        sum = finite_money(sum + finite_money(scan.bookingTotal(*b) - costs.of(*b)));
    return formatter.formatMoney(sum);
}

std::vector<const Record*> dash_list_this_week(const RecordStore& store) {
    RecordScan scan;
    // Each row holds its date text beside the record, so the sort compares texts without reading
    // the records again. The texts are views and must stay valid until the sort is done.
    std::vector<std::pair<std::string_view, const Record*>> rows;
    scan.each(bookings_of(store), {RecordScan::date}, [&](const Record& b) {
        if (scan.isUpcomingWithinDays(b, 7)) rows.emplace_back(scan.dateText(b), &b);
    });
    // By the "date" text; equal dates keep the store's order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<const Record*> out;
    out.reserve(rows.size());
    for (const auto& row : rows)
        out.push_back(row.second);
    return out;
}

std::vector<const Record*> dash_list_tentative(const RecordStore& store) {
    RecordScan scan;
    std::vector<const Record*> out;
    scan.each(bookings_of(store), {RecordScan::status}, [&](const Record& b) {
        // Only the status is tested, so tentative bookings with a past date are listed too, in the
        // order the scan meets them.
        if (scan.hasStatus(b, "Tentative")) out.push_back(&b);
    });
    return out;
}

// Profit alone is given no fixed colour, as it can fall on either side of 0.
std::vector<DashboardTile> hall_dashboard_tiles() {
    return {
        {"Events in the next 30 days", tile_events_next_30_days, hall_colours::blue},
        {"Received last 30 days", tile_received_last_30_days, hall_colours::green},
        {"Balances to collect", tile_balances_to_collect, hall_colours::red},
        {"Profit last 30 days", tile_profit_last_30_days, std::nullopt},
    };
}

// Each entry holds a title, the text for an empty list and the function that gathers the records.
std::vector<DashboardList> hall_dashboard_lists() {
    return {
        {"This week", "No events in the next 7 days.", dash_list_this_week},
        {"Tentative: follow up for advance", "No tentative bookings.", dash_list_tentative},
    };
}

} // namespace tessaly
