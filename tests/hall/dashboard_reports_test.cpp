#include "records/hall/dashboard.h"
#include "records/hall/hall_definition.h"
#include "records/hall/reports.h"
#include "records/money_formatter.h"
#include "tests/hall/hall_fixture.h"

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
        std::optional<CellRow> totalRow;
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
        auto add = [&](const char* letter, const std::string& hall, int offset, json::object values = {}) {
            values["customer"] = letter;
            return h.booking(hall, offset, values);
        };
        std::string a = add("A", royal, 30);
        std::string b = add("B", royal, 31);
        add("C", royal, 3, {{"status", "Completed"}});
        std::string d = add("D", royal, -10, {{"status", "Tentative"}, {"event", "Birthday"}});
        std::string e = add("E", royal, -5, {{"status", "Cancelled"}});
        add("G", crystal, 2, {{"slot", "Lunch"}, {"event", "Mehndi"}});
        add("F", crystal, 2, {{"slot", "Dinner"}, {"event", "Walima"}, {"guests", 250}, {"rate", 1200}});
        std::string hOver = add("H", royal, -2);
        add("I", royal, 365);
        add("J", royal, 366);
        add("K", royal, 0, {{"date", ""}});
        add("L", royal, 1);
        add("N", royal, 40, {{"status", "Tentative"}});

        h.payment(e, 50000, -1); // a cancelled booking's payment still counts as received
        h.payment(a, 1000, 0);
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

TEST_F(Windows, ProfitPerEventListsPastEventsLatestFirst) {
    ReportResult r = report_profit_per_event(h.store);
    ASSERT_EQ(r.rows.size(), 2u);
    EXPECT_EQ(r.rows[0], (CellRow{date_cell(-2), std::string("H"), 100.0, 100000.0, 0.0, 100000.0}));
    EXPECT_EQ(r.rows[1], (CellRow{date_cell(-10), std::string("D"), 100.0, 100000.0, 30000.0, 70000.0}));
    EXPECT_EQ(r.totalRow,
              (CellRow{std::string("Total"), std::string(), std::string(), 200000.0, 30000.0, 170000.0}));
}

TEST_F(Windows, EqualDatesKeepTheStoresOrder) {
    HallStore s;
    for (const char* name : {"P", "Q", "R"})
        s.booking("x", name[0] == 'Q' ? -1 : -3, {{"customer", name}});
    s.booking("x", -3, {{"customer", "S"}, {"slot", "Dinner"}});
    EXPECT_EQ(column(report_profit_per_event(s.store), 1), (std::vector<std::string>{"Q", "P", "R", "S"}));
    EXPECT_EQ(column(report_balances_to_collect(s.store), 2), (std::vector<std::string>{"P", "R", "S", "Q"}));
}

} // namespace
} // namespace tessaly
