#include "records/hall/reports.h"

#include "records/hall/booking_rules.h"
#include "records/record_store.h"

#include <algorithm>

namespace tessaly {

namespace {
// What sets one report apart from the others; the building is shared.
struct ReportShape {
    std::vector<std::string> header;
    std::function<bool(const Record&)> accept;
    std::function<void(std::vector<const Record*>&)> order;
    std::function<CellRow(const Record&)> cells;
    // The total row sums every column from this one to the last.
    std::optional<std::size_t> firstSummedColumn;
    std::set<int> moneyColumns;
};

ReportResult build_report(const RecordStore& store, const ReportShape& shape) {
    std::vector<const Record*> bookings = records_matching(store, "bookings", shape.accept);
    shape.order(bookings);
    ReportResult result;
    result.header = shape.header;
    result.moneyColumns = shape.moneyColumns;
    for (const Record* b : bookings)
        result.rows.push_back(shape.cells(*b));
    if (shape.firstSummedColumn) {
        CellRow total(shape.header.size(), std::string());
        total[0] = std::string("Total");
        for (std::size_t col = *shape.firstSummedColumn; col < total.size(); ++col) {
            double sum = 0;
            for (const CellRow& row : result.rows)
                sum += std::get<double>(row[col]);
            total[col] = sum;
        }
        result.totalRow = std::move(total);
    }
    return result;
}

Cell date_cell(const Record& b) {
    if (std::optional<Date> d = b.dateValue("date")) return *d;
    return std::monostate{};
}
} // namespace

ReportResult report_event_calendar(const RecordStore& store) {
    return build_report(store, {
                                   {"Date", "Slot", "Hall", "Customer", "Event", "Guests", "Balance"},
                                   [](const Record& b) { return is_upcoming_within_days(b, 365); },
                                   [](std::vector<const Record*>& rows) {
                                       // On one date the slots sort as texts: "Dinner", "Full day", "Lunch".
                                       std::stable_sort(
                                           rows.begin(), rows.end(), [](const Record* a, const Record* b) {
                                               return a->textValue("date") + a->textValue("slot") <
                                                      b->textValue("date") + b->textValue("slot");
                                           });
                                   },
                                   [&store](const Record& b) -> CellRow {
                                       const Record* hall = store.recordById("halls", b.textValue("hall"));
                                       return {date_cell(b),
                                               b.textValue("slot"),
                                               hall ? hall->textValue("name") : std::string(),
                                               b.textValue("customer"),
                                               b.textValue("event"),
                                               b.numberValue("guests"),
                                               booking_balance(b, store)};
                                   },
                                   std::nullopt,
                                   {6},
                               });
}

ReportResult report_balances_to_collect(const RecordStore& store) {
    return build_report(
        store, {
                   {"Date", "Booking", "Customer", "Phone", "Total", "Received", "Balance"},
                   [&store](const Record& b) { return is_not_cancelled(b) && booking_balance(b, store) > 0; },
                   [](std::vector<const Record*>& rows) { sort_by_date(rows); },
                   [&store](const Record& b) -> CellRow {
                       return {date_cell(b),
                               b.textValue("number"),
                               b.textValue("customer"),
                               b.textValue("phone"),
                               booking_total(b),
                               booking_paid_total(b, store),
                               booking_balance(b, store)};
                   },
                   4,
                   {4, 5, 6},
               });
}

ReportResult report_profit_per_event(const RecordStore& store) {
    return build_report(
        store, {
                   {"Date", "Customer", "Guests", "Revenue", "Costs", "Profit"},
                   [](const Record& b) { return is_not_cancelled(b) && is_today_or_past(b); },
                   [](std::vector<const Record*>& rows) { sort_by_date(rows, true); },
                   [&store](const Record& b) -> CellRow {
                       return {date_cell(b),     b.textValue("customer"),          b.numberValue("guests"),
                               booking_total(b), event_costs_of_booking(b, store), booking_profit(b, store)};
                   },
                   3,
                   {3, 4, 5},
               });
}

std::vector<ReportDefinition> hall_reports() {
    return {
        {"Event calendar", "Every upcoming booking by date, with hall, slot, guests and balance.",
         report_event_calendar},
        {"Balances to collect", "Bookings with money still to receive, nearest event first.",
         report_balances_to_collect},
        {"Profit per event", "Completed and past events: revenue, costs and profit.",
         report_profit_per_event},
    };
}

} // namespace tessaly
