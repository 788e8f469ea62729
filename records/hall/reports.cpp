/*
 * Turns bookings, with their payments or costs, into three tables of cells. Each report scans the
 * bookings in the store's order, makes a Row for those that qualify, sorts the rows by a text key
 * and moves the cells into a ReportResult. Sums per booking come from AmountsByBooking, built
 * before the scan when they decide which bookings qualify and after it otherwise. Cells are
 * addressed by position, so a new or moved column means changing the header, the money columns,
 * the first summed column and the indexes used to patch cells.
 */
#include "records/hall/reports.h"

#include "records/hall/booking_rules.h"
#include "records/hall/record_scan.h"
#include "records/record_store.h"

#include <algorithm>

namespace tessaly {

namespace {
// A booking that makes a row: its sort key and its cells, made while the bookings are read in
// the store's order (reading them again in the sorted order would wait on memory at each one).
struct Row {
    // Points into the store, so it stays good when the vector of rows grows or is sorted.
    const Record* booking;
    // Compared as text, which orders date keys by their dates.
    std::string key;
    CellRow cells;
};

// Rows with equal keys keep the store's order.
void sort_rows(std::vector<Row>& rows, bool descending = false) {
    std::stable_sort(rows.begin(), rows.end(), [descending](const Row& a, const Row& b) {
        // The operands are swapped instead of the result negated: a negated "less" would be true
        // for equal keys, which breaks the ordering stable_sort requires.
        return descending ? b.key < a.key : a.key < b.key;
    });
}

// "Total", empty texts up to the first summed column, then each column's sum over the rows in
// their order.
CellRow total_row(const std::vector<CellRow>& rows, std::size_t width, std::size_t firstSummed) {
    CellRow total(width, std::string());
    total[0] = std::string("Total");
    // Every cell from firstSummed to the last column must hold a double, or std::get throws. With
    // width 7 and firstSummed 4, columns 4 to 6 are summed and 1 to 3 stay empty. Without rows the
    // sums are 0.
    for (std::size_t col = firstSummed; col < width; ++col) {
        double sum = 0;
        for (const CellRow& row : rows)
            sum = finite_money(sum + std::get<double>(row[col]));
        total[col] = sum;
    }
    return total;
}

// Empties the cells of the rows it is given, so it has to come last, after patching and sorting.
ReportResult result_of(std::vector<Row>& rows, std::vector<std::string> header, std::set<int> moneyColumns,
                       std::optional<std::size_t> firstSummed) {
    ReportResult result;
    result.header = std::move(header);
    result.moneyColumns = std::move(moneyColumns);
    result.rows.reserve(rows.size());
    for (Row& row : rows)
        result.rows.push_back(std::move(row.cells));
    // Sums result.rows, so it must follow the move above. Without a firstSummed there is no total
    // row.
    if (firstSummed) result.totalRow = total_row(result.rows, result.header.size(), *firstSummed);
    return result;
}

// A missing or unreadable date gives an empty cell instead of dropping the row.
Cell date_cell(RecordScan& scan, const Record& b) {
    if (std::optional<Date> d = scan.dateOf(b)) return *d;
    return std::monostate{};
}

// Lets the sums be asked for just the bookings that made a row; the callers look up no others.
std::vector<const Record*> bookings_of(const std::vector<Row>& rows) {
    std::vector<const Record*> out;
    out.reserve(rows.size());
    for (const Row& row : rows)
        out.push_back(row.booking);
    return out;
}
} // namespace

ReportResult report_event_calendar(const RecordStore& store) {
    RecordScan scan;
    std::vector<Row> rows;
    // The list only says which values to fetch ahead. Most bookings are expected to fail on their
    // date, so the other fields are read without that help, for the few that pass.
    scan.each(store.findTable("bookings"), {RecordScan::date}, [&](const Record& b) {
        // Both ends count, so today's events are in; cancelled and completed ones are out.
        if (!scan.isUpcomingWithinDays(b, 365)) return;
        std::string slot = scan.text(b, RecordScan::slot);
        // May find no hall, in which case the cell is left empty.
        const Record* hall = store.recordById("halls", scan.text(b, RecordScan::hall));
        // On one date the slots sort as texts: "Dinner", "Full day", "Lunch".
        std::string key = std::string(scan.dateText(b)) + slot;
        // The key was built from the slot before the slot is moved into the cells here; the other
        // way round it would lose its second part.
        rows.push_back(
            {&b, std::move(key),
             CellRow{date_cell(scan, b), std::move(slot), hall ? hall->textValue("name") : std::string(),
                     scan.text(b, RecordScan::customer), scan.text(b, RecordScan::event),
                     scan.numberOf(b, RecordScan::guests), scan.bookingTotal(b)}});
    });
    // The balance: the total in the last cell less what was received.
    const AmountsByBooking paid(store, "payments", bookings_of(rows));
    for (Row& row : rows) {
        // A reference, so the cell is changed in place: a total of 2140000 with 856000 received
        // becomes 1284000. An overpaid booking shows a negative balance.
        double& balance = std::get<double>(row.cells[6]);
        balance = finite_money(balance - paid.of(*row.booking));
    }
    sort_rows(rows);
    return result_of(rows, {"Date", "Slot", "Hall", "Customer", "Event", "Guests", "Balance"}, {6},
                     std::nullopt);
}

ReportResult report_balances_to_collect(const RecordStore& store) {
    // Covers all bookings, since the balance itself decides whether a booking makes a row.
    const AmountsByBooking paid(store, "payments");
    RecordScan scan;
    std::vector<Row> rows;
    scan.each(
        store.findTable("bookings"),
        {RecordScan::status, RecordScan::guests, RecordScan::rate, RecordScan::hallcharge, RecordScan::extras,
         RecordScan::discount},
        [&](const Record& b) {
            // Completed bookings stay in: one of 316000 with 221200 received still has 94800 to
            // collect.
            if (!scan.isNotCancelled(b)) return;
            double total = scan.bookingTotal(b), received = paid.of(b),
                   balance = finite_money(total - received);
            // Drops settled bookings, at 0, and overpaid ones, below 0.
            if (!(balance > 0)) return;
            rows.push_back({&b, scan.text(b, RecordScan::date),
                            CellRow{date_cell(scan, b), scan.text(b, RecordScan::number),
                                    scan.text(b, RecordScan::customer), scan.text(b, RecordScan::phone),
                                    total, received, balance}});
        },
        [&](const Record& b) { paid.prefetch(b); });
    sort_rows(rows);
    return result_of(rows, {"Date", "Booking", "Customer", "Phone", "Total", "Received", "Balance"},
                     {4, 5, 6}, 4);
}

ReportResult report_profit_per_event(const RecordStore& store) {
    RecordScan scan;
    std::vector<Row> rows;
    scan.each(store.findTable("bookings"), {RecordScan::date}, [&](const Record& b) {
        // Goes by the date, not by a "Completed" status, so a past event still marked "Confirmed"
        // is listed. An undated booking is not.
        if (!scan.isTodayOrPast(b) || !scan.isNotCancelled(b)) return;
        double total = scan.bookingTotal(b);
        // Costs start at 0.0 and profit at the full revenue, so the summed columns hold doubles
        // from the start; both are replaced below.
        rows.push_back({&b, std::string(scan.dateText(b)),
                        CellRow{date_cell(scan, b), scan.text(b, RecordScan::customer),
                                scan.numberOf(b, RecordScan::guests), total, 0.0, total}});
    });
    const AmountsByBooking costs(store, "expenses", bookings_of(rows));
    for (Row& row : rows) {
        double spent = costs.of(*row.booking);
        row.cells[4] = spent;
        // Revenue is the booking's total, whether or not it has been paid: 316000 less costs of
        // 118800 and 14400 leaves 182800.
        row.cells[5] = finite_money(std::get<double>(row.cells[3]) - spent);
    }
    sort_rows(rows, true);
    return result_of(rows, {"Date", "Customer", "Guests", "Revenue", "Costs", "Profit"}, {3, 4, 5}, 3);
}

// The entries hold the functions themselves, so a report is worked out when it is called, from the
// store as it is then.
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
