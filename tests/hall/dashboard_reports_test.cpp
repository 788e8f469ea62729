/*
 * Checks the dashboard tiles, the dashboard lists and the three reports drawn from a hall's
 * records. One fixture places bookings on the edges of the date windows and compares the results
 * with figures worked out by hand. A larger generated store is then compared with results put
 * together from the single-booking rules, which ties the grouped sums to those rules. The
 * remaining tests cover an empty store, the order of equal dates and amounts near the limit of a
 * double. Insertion order matters throughout, because it sets the record numbers and settles ties.
 */
#include "records/hall/booking_rules.h"
#include "records/hall/dashboard.h"
#include "records/hall/hall_definition.h"
#include "records/hall/reports.h"
#include "records/money_formatter.h"
#include "tests/hall/hall_fixture.h"

#include <cmath>
#include <limits>
#include <numeric>
#include <random>

namespace tessaly {
namespace {

using test::day;
using test::HallStore;

std::vector<std::string> customers(const std::vector<const Record*>& rows) {
    std::vector<std::string> out;
    for (const Record* r : rows)
        out.push_back(r->textValue("customer"));
    return out;
}

// Reads one column as texts. The column must hold strings: std::get throws on a cell of another
// type, and at() throws on a row that is too short.
std::vector<std::string> column(const ReportResult& result, std::size_t col) {
    std::vector<std::string> out;
    for (const CellRow& row : result.rows)
        out.push_back(std::get<std::string>(row.at(col)));
    return out;
}

Cell date_cell(int offset) {
    return add_days(test::hallToday, offset);
}

class Dashboard : public test::HallTest {};

// The definition's order of tiles, lists and reports is part of what is checked, along with the
// formatter's defaults, "Rs" and no decimals.
TEST_F(Dashboard, AnEmptyStoreShowsZerosAndEmptyTexts) {
    const AppDefinition& def = hall_definition();
    RecordStore store;
    MoneyFormatter f;

    using Tile = std::tuple<std::string, std::string, std::optional<Colour>>;
    std::vector<Tile> tiles;
    for (const DashboardTile& t : def.dashboardTiles)
        tiles.emplace_back(t.title, t.value(store, f), t.colour);
    EXPECT_EQ(tiles, (std::vector<Tile>{{"Events in the next 30 days", "0", Colour{0x2196F3}},
                                        {"Received last 30 days", "Rs 0", Colour{0x4CAF50}},
                                        {"Balances to collect", "Rs 0", Colour{0xF44336}},
                                        {"Profit last 30 days", "Rs 0", std::nullopt}}));

    ASSERT_EQ(def.dashboardLists.size(), 2u);
    EXPECT_EQ(def.dashboardLists[0].title, "This week");
    EXPECT_EQ(def.dashboardLists[0].emptyText, "No events in the next 7 days.");
    EXPECT_EQ(def.dashboardLists[1].title, "Tentative: follow up for advance");
    EXPECT_EQ(def.dashboardLists[1].emptyText, "No tentative bookings.");
    for (const DashboardList& l : def.dashboardLists)
        EXPECT_TRUE(l.rows(store).empty());

    struct Report {
        std::string title;
        std::vector<std::string> header;
        // The calendar has no total row. The other two reports keep theirs even without rows, with
        // 0.0 under the summed columns and empty texts elsewhere.
        std::optional<CellRow> totalRow;
        // Zero-based positions of the money columns, matching the header: 6 is Balance in the
        // calendar.
        std::set<int> money;
    } expected[] = {
        {"Event calendar",
         {"Date", "Slot", "Hall", "Customer", "Event", "Guests", "Balance"},
         std::nullopt,
         {6}},
        {"Balances to collect",
         {"Date", "Booking", "Customer", "Phone", "Total", "Received", "Balance"},
         CellRow{std::string("Total"), std::string(), std::string(), std::string(), 0.0, 0.0, 0.0},
         {4, 5, 6}},
        {"Profit per event",
         {"Date", "Customer", "Guests", "Revenue", "Costs", "Profit"},
         CellRow{std::string("Total"), std::string(), std::string(), 0.0, 0.0, 0.0},
         {3, 4, 5}},
    };
    ASSERT_EQ(def.reports.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(expected[i].title);
        ReportResult r = def.reports[i].build(store);
        EXPECT_EQ(def.reports[i].title, expected[i].title);
        EXPECT_EQ(r.header, expected[i].header);
        EXPECT_TRUE(r.rows.empty());
        EXPECT_EQ(r.totalRow, expected[i].totalRow);
        EXPECT_EQ(r.moneyColumns, expected[i].money);
    }
}

// Bookings around today that sit on the edges of the windows. Each customer is its letter;
// totals are 100,000 (100 guests at 1,000) unless said otherwise.
class Windows : public test::HallTest {
protected:
    void SetUp() override {
        HallTest::SetUp();
        std::string royal = h.hall("Royal Marquee"), crystal = h.hall("Crystal Hall");
        // Adds a booking whose customer is the given letter. Bookings are numbered in the order of
        // these calls, so K, the eleventh, becomes BK-0011; inserting one in between shifts the
        // numbers expected below.
        auto add = [&](const char* letter, const std::string& hall, int offset, json::object values = {}) {
            values["customer"] = letter;
            return h.booking(hall, offset, values);
        };
        std::string a = add("A", royal, 30);
        std::string b = add("B", royal, 31);
        add("C", royal, 3, {{"status", "Completed"}});
        std::string d = add("D", royal, -10, {{"status", "Tentative"}, {"event", "Birthday"}});
        std::string e = add("E", royal, -5, {{"status", "Cancelled"}});
        // G is stored before F on the same day, although Dinner sorts before Lunch as text. Lists
        // ordered by date alone show G first, and the calendar, which also orders by slot, shows F
        // first.
        add("G", crystal, 2, {{"slot", "Lunch"}, {"event", "Mehndi"}});
        add("F", crystal, 2, {{"slot", "Dinner"}, {"event", "Walima"}, {"guests", 250}, {"rate", 1200}});
        // H costs 100,000 and receives 120,000 below, so its balance is −20,000.
        std::string hOver = add("H", royal, -2);
        add("I", royal, 365);
        add("J", royal, 366);
        add("K", royal, 0, {{"date", ""}});
        add("L", royal, 1);
        add("N", royal, 40, {{"status", "Tentative"}});

        h.payment(e, 50000, -1); // a cancelled booking's payment still counts as received
        h.payment(a, 1000, 0);
        // B's four payments... are three here, dated at −29, −30 and tomorrow: the first is inside
        // the last 30 days and the other two are not, but all 14,000 count towards B's balance.
        h.payment(b, 2000, -29);
        h.payment(b, 4000, -30);
        h.payment(b, 8000, 1);
        h.payment(hOver, 120000, -40);
        h.cost(d, 30000);
        h.cost(e, 99999);
    }
    HallStore h;
    MoneyFormatter f;
};

// Received is 50,000 + 1,000 + 2,000 = 53,000. The profit is 100,000 for H, whose payments play no
// part, and 100,000 − 30,000 for D. To collect are ten bookings of 100,000 and F's 300,000, less
// the 15,000 paid by A and B.
TEST_F(Windows, Tiles) {
    EXPECT_EQ(tile_events_next_30_days(h.store, f), "4"); // A (30 days ahead), F, G and L
    EXPECT_EQ(tile_received_last_30_days(h.store, f), "Rs 53,000");
    // Every positive balance except the cancelled E; the overpaid H takes nothing away.
    EXPECT_EQ(tile_balances_to_collect(h.store, f), "Rs 1,285,000");
    EXPECT_EQ(tile_profit_last_30_days(h.store, f), "Rs 170,000"); // D and H
    f.decimals = 2;
    f.symbol = "$";
    EXPECT_EQ(tile_profit_last_30_days(h.store, f), "$ 170,000.00");
}

// The tentative list has no date limit: D is ten days past and N is 40 days ahead.
TEST_F(Windows, Lists) {
    EXPECT_EQ(customers(dash_list_this_week(h.store)), (std::vector<std::string>{"L", "G", "F"}));
    EXPECT_EQ(customers(dash_list_tentative(h.store)), (std::vector<std::string>{"D", "N"}));
}

TEST_F(Windows, EventCalendarListsUpcomingBookingsByDateAndSlot) {
    ReportResult r = report_event_calendar(h.store);
    EXPECT_EQ(column(r, 3), (std::vector<std::string>{"L", "F", "G", "A", "B", "N", "I"}));
    ASSERT_EQ(r.rows.size(), 7u);
    EXPECT_EQ(r.rows[1], (CellRow{date_cell(2), std::string("Dinner"), std::string("Crystal Hall"),
                                  std::string("F"), std::string("Walima"), 250.0, 300000.0}));
    EXPECT_EQ(r.rows[4].back(), Cell(86000.0)); // B's balance
}

// This report has no date window, so the past D and the far J are both listed, and the completed C
// still owes. H, overpaid, and E, cancelled, have no row. K's empty date becomes a monostate cell.
TEST_F(Windows, BalancesToCollectPutsBookingsWithoutDateFirst) {
    ReportResult r = report_balances_to_collect(h.store);
    EXPECT_EQ(column(r, 2),
              (std::vector<std::string>{"K", "D", "L", "G", "F", "C", "A", "B", "N", "I", "J"}));
    EXPECT_EQ(r.rows[0], (CellRow{std::monostate{}, std::string("BK-0011"), std::string("K"),
                                  std::string("0300"), 100000.0, 0.0, 100000.0}));
    EXPECT_EQ(r.rows[6], (CellRow{date_cell(30), std::string("BK-0001"), std::string("A"),
                                  std::string("0300"), 100000.0, 1000.0, 99000.0}));
    EXPECT_EQ(r.totalRow, (CellRow{std::string("Total"), std::string(), std::string(), std::string(),
                                   1300000.0, 15000.0, 1285000.0}));
}

// Past bookings that are not cancelled are listed whatever their age. The guests are not summed,
// so that cell of the total row is an empty text.
TEST_F(Windows, ProfitPerEventListsPastEventsLatestFirst) {
    ReportResult r = report_profit_per_event(h.store);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0], (CellRow{date_cell(-2), std::string("H"), 100.0, 100000.0, 0.0, 100000.0}));
    EXPECT_EQ(r.rows[1], (CellRow{date_cell(-10), std::string("D"), 100.0, 100000.0, 30000.0, 70000.0}));
    EXPECT_EQ(r.totalRow,
              (CellRow{std::string("Total"), std::string(), std::string(), 200000.0, 30000.0, 170000.0}));
}

// P, R and S share a date and stay in the order they were stored, in both directions. Reversing an
// ascending list for "latest first" would give Q, S, R, P instead.
TEST_F(Windows, EqualDatesKeepTheStoresOrder) {
    HallStore s;
    for (const char* name : {"P", "Q", "R"})
        s.booking("x", name[0] == 'Q' ? -1 : -3, {{"customer", name}});
    s.booking("x", -3, {{"customer", "S"}, {"slot", "Dinner"}});
    EXPECT_EQ(column(report_profit_per_event(s.store), 1), (std::vector<std::string>{"Q", "P", "R", "S"}));
    EXPECT_EQ(column(report_balances_to_collect(s.store), 2), (std::vector<std::string>{"P", "R", "S", "Q"}));
}

// The tiles, lists and reports, drawn from sums grouped once per draw, give exactly what the rules
// of each single booking give: totals of guests × rate with hall charges, extras and discounts (as
// numbers and as texts, some larger than the rest of the total), amounts with long fractions in an
// order that mixes bookings, cancelled and completed ones, payments of bookings that are gone,
// references and statuses that are not texts, dates that are not dates, and records whose keys
// come in another order.
TEST_F(Dashboard, EveryDrawGivesWhatTheRulesOfEachBookingGive) {
    HallStore s;
    std::string hall = s.hall("Royal Marquee");
    std::vector<std::string> ids;
    // The fixed seed gives the same records in every run. The standard defines this generator's
    // output exactly, and the code takes remainders of it directly instead of using distributions,
    // whose results may differ between libraries.
    std::mt19937 random(7);
    for (int i = 0; i < 80; ++i) {
        // The dates run from −40 to 39, so they fall on both sides of the 7-day and 30-day
        // windows.
        json::object values{
            {"rate", 1000.10 + i * 0.7}, {"guests", 40 + i}, {"date", day(int(random() % 80) - 40)}};
        if (i % 2) values["hallcharge"] = 50'000.25 + i;
        if (i % 3 == 0) values["extras"] = i % 2 ? json::value(" 7500.75 ") : json::value(12'000);
        // Multiples of 8 get the text "180000", which can exceed the rest: for i = 8, 48 guests ×
        // 1,005.70 = 48,273.60, and the total is −131,726.40.
        if (i % 4 == 0) values["discount"] = i % 8 ? json::value(2'500.5) : json::value("180000");
        // Later lines win where the divisors meet: 35 is set to Cancelled and then to Completed,
        // and 45 to Completed and then to Tentative.
        if (i % 7 == 0) values["status"] = "Cancelled";
        if (i % 5 == 0) values["status"] = "Completed";
        if (i % 9 == 0) values["status"] = "Tentative";
        if (i % 11 == 0) values["date"] = "";
        ids.push_back(s.booking(hall, 0, values));
    }
    const json::value oddDates[] = {json::value("2026-02-30"),   json::string(day(3) + "T10:00"),
                                    json::value("5/3/2026"),     json::value(20260305),
                                    json::string(day(-2) + "x"), json::value("2026-3-05"),
                                    json::value(nullptr)};
    for (const json::value& date : oddDates)
        ids.push_back(s.booking(hall, 0, {{"date", date}, {"status", 5}, {"guests", "12.5"}}));
    // Keys in another order than the others, and a booking with nothing but an id.
    ids.push_back(
        seed_insert_record(s.store, "bookings",
                           {{"status", "Confirmed"}, {"date", day(2)}, {"rate", 900}, {"guests", 3}}, "BK-")
            .id);
    ids.push_back(seed_insert_record(s.store, "bookings", {}, std::nullopt).id);
    for (int i = 0; i < 500; ++i) {
        const std::string& b = ids[random() % ids.size()];
        // The factors 1.1 and 0.55 give sums that depend on the order of addition in their last
        // bits. Grouped sums have to add a booking's amounts in the order the single-booking rule
        // does, because the cells are compared exactly.
        double amount = double(random() % 1000000) / 100.0 * 1.1;
        s.payment(b, amount, int(random() % 60) - 45);
        if (i % 3 == 0) s.cost(b, amount * 0.55);
    }
    // A payment whose booking does not exist, or whose reference is a number, still counts in the
    // received sum below, which goes by the payment's own date.
    s.payment("gone", 5000.5);
    s.payment(ids[0], 7000.25, 0, {{"booking", 12}});
    s.payment(ids[2], " 12.5 ", -3);
    s.cost(ids[1], "1e-400"); // a text too small for a double counts as 0
    MoneyFormatter f;
    // Two decimals let the formatted tiles show differences that whole numbers would hide.
    f.decimals = 2;

    // From here the expected results are put together one booking at a time with the public rules,
    // in the order of the table.
    const RecordTable& bookings = s.store.tableRecords("bookings");
    std::size_t events = 0;
    double received = 0, balances = 0, profit = 0;
    std::vector<const Record*> week, tentative, upcoming, owing, past;
    for (const Record& b : bookings) {
        if (is_upcoming_within_days(b, 30)) ++events;
        if (is_upcoming_within_days(b, 7)) week.push_back(&b);
        if (is_upcoming_within_days(b, 365)) upcoming.push_back(&b);
        if (b.textValue("status") == "Tentative") tentative.push_back(&b);
        // Past this point cancelled bookings are left out, so they add no balance, no profit and
        // no row of a past event.
        if (!is_not_cancelled(b)) continue;
        if (booking_balance(b, s.store) > 0) {
            balances += booking_balance(b, s.store);
            owing.push_back(&b);
        }
        if (is_date_in_last_30_days(b)) profit += booking_profit(b, s.store);
        if (is_today_or_past(b)) past.push_back(&b);
    }
    for (const Record& p : s.store.tableRecords("payments"))
        if (is_date_in_last_30_days(p)) received += p.numberValue("amount");
    // The sorting must keep the table's order for equal dates, as the reports do. The tentative
    // list is left unsorted on purpose, since it is expected in the store's order.
    sort_by_date(week);
    sort_by_date(owing);
    sort_by_date(past, true);
    // Date and slot are joined into one text key, so bookings of one day go by slot name. A date
    // with a time, such as "2026-03-08T10:00", comes after that day's "Dinner", since D sorts
    // before T.
    std::stable_sort(upcoming.begin(), upcoming.end(), [](const Record* a, const Record* b) {
        return a->textValue("date") + a->textValue("slot") < b->textValue("date") + b->textValue("slot");
    });

    // The cases are all there: the comparisons below are not between empty lists.
    for (const auto* list : {&week, &tentative, &upcoming, &owing, &past})
        ASSERT_GT(list->size(), 2u);
    EXPECT_EQ(tile_events_next_30_days(s.store, f), std::to_string(events));
    EXPECT_EQ(tile_received_last_30_days(s.store, f), f.formatMoney(received));
    EXPECT_EQ(tile_balances_to_collect(s.store, f), f.formatMoney(balances));
    EXPECT_EQ(tile_profit_last_30_days(s.store, f), f.formatMoney(profit));
    EXPECT_EQ(dash_list_this_week(s.store), week);
    EXPECT_EQ(dash_list_tentative(s.store), tentative);

    auto date_of = [](const Record& b) -> Cell {
        if (auto d = b.dateValue("date")) return *d;
        return std::monostate{};
    };
    auto rows_of = [](const ReportResult& r) { return r.rows; };
    // A booking whose hall is missing or was never set shows an empty hall name.
    auto hall_name = [&s](const Record& b) {
        const Record* h = s.store.recordById("halls", b.textValue("hall"));
        return h ? h->textValue("name") : std::string();
    };
    std::vector<CellRow> expected;
    for (const Record* b : upcoming)
        expected.push_back({date_of(*b), b->textValue("slot"), hall_name(*b), b->textValue("customer"),
                            b->textValue("event"), b->numberValue("guests"), booking_balance(*b, s.store)});
    EXPECT_EQ(rows_of(report_event_calendar(s.store)), expected);
    expected.clear();
    CellRow owingTotal{std::string("Total"), std::string(), std::string(), std::string(), 0.0, 0.0, 0.0};
    for (const Record* b : owing) {
        expected.push_back({date_of(*b), b->textValue("number"), b->textValue("customer"),
                            b->textValue("phone"), booking_total(*b), booking_paid_total(*b, s.store),
                            booking_balance(*b, s.store)});
        // Columns 4 to 6 are added up in the order of the sorted rows, starting from 0.0. The
        // total row is compared exactly, so adding in the table's order could differ in the last
        // bits.
        for (int c = 4; c < 7; ++c)
            owingTotal[c] = std::get<double>(owingTotal[c]) + std::get<double>(expected.back()[c]);
    }
    ReportResult balanceReport = report_balances_to_collect(s.store);
    EXPECT_EQ(balanceReport.rows, expected);
    EXPECT_EQ(balanceReport.totalRow, owingTotal);
    expected.clear();
    for (const Record* b : past)
        expected.push_back({date_of(*b), b->textValue("customer"), b->numberValue("guests"),
                            booking_total(*b), event_costs_of_booking(*b, s.store),
                            booking_profit(*b, s.store)});
    EXPECT_EQ(rows_of(report_profit_per_event(s.store)), expected);
}

// A number beyond the double range in a file reads as the largest finite double, and totals
// built on it stay finite, however many of them are added.
TEST_F(Dashboard, NoTotalShowsInfinity) {
    auto file = parse_json_text(
        R"([{"guests":100,"rate":1e400,"status":"Confirmed"},{"guests":1,"hallcharge":1e400},)"
        R"({"guests":2,"rate":-1e400,"discount":1e400}])");
    ASSERT_TRUE(file);
    HallStore s;
    std::vector<std::string> ids;
    for (const json::value& v : file->as_array()) {
        json::object values = v.as_object();
        // Yesterday puts these bookings in the last 30 days and among the past events, so their
        // amounts reach the profit tile and report.
        values["date"] = day(-1);
        ids.push_back(s.booking("h", 0, values));
    }
    s.payment(ids[1], 1e308);
    s.payment(ids[1], 1e308);
    s.cost(ids[0], -1e308);
    s.cost(ids[0], -1e308);
    MoneyFormatter f;
    for (const std::string& text :
         {tile_balances_to_collect(s.store, f), tile_profit_last_30_days(s.store, f),
          tile_received_last_30_days(s.store, f)})
        EXPECT_EQ(text.find("Infinity"), std::string::npos) << text;
    const double largest = std::numeric_limits<double>::max();
    EXPECT_EQ(booking_total(s.get("bookings", ids[0])), largest);
    // Here 2 × the lowest rate, less the largest discount, overflows downwards and stops at the
    // negative limit.
    EXPECT_EQ(booking_total(s.get("bookings", ids[2])), -largest);
    EXPECT_EQ(booking_paid_total(s.get("bookings", ids[1]), s.store), largest);
    // Two costs of −1e308 would raise a profit that is already at the limit, and it has to stay
    // there.
    EXPECT_EQ(booking_profit(s.get("bookings", ids[0]), s.store), largest);
    for (const ReportResult& r : {report_balances_to_collect(s.store), report_profit_per_event(s.store),
                                  report_event_calendar(s.store)}) {
        std::vector<CellRow> all = r.rows;
        // The calendar has no total row, so the optional is tested before it is read.
        if (r.totalRow) all.push_back(*r.totalRow);
        for (const CellRow& row : all)
            for (const Cell& c : row) {
                // Dates, texts and empty cells are passed over, since get_if returns null for
                // them.
                if (auto d = std::get_if<double>(&c)) {
                    EXPECT_TRUE(std::isfinite(*d));
                }
            }
    }
}

} // namespace
} // namespace tessaly
