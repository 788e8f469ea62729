/*
 * Loads the sample data into a store and checks it against figures worked out by hand: the records
 * themselves, their totals and badges, the dashboard, the numbering of a second load, and a round
 * trip through the data folder. The dates are offsets from the fixture's fixed today, so the
 * badges and the 30-day windows come out the same on each run. Most figures depend on one another:
 * changing a sample booking's guests or rate also moves its total, its payment, its food cost and
 * the tiles.
 */
#include "records/app_controller.h"
#include "records/hall/booking_rules.h"
#include "records/hall/dashboard.h"
#include "records/hall/hall_definition.h"
#include "records/hall/sample_data.h"
#include "records/money_formatter.h"
#include "tests/hall/hall_fixture.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

namespace tessaly {
namespace {

using test::day;
using test::run;

class SampleData : public test::HallTest {
protected:
    // The base SetUp must come first: it fixes the clock, and the sample dates are counted from
    // today. The bookings are a copy taken after loading, so records added later in a test do not
    // appear in it.
    void SetUp() override {
        HallTest::SetUp();
        hall_definition().loadSampleData(store);
        bookings = store.recordsOf("bookings");
    }
    RecordStore store;
    std::vector<Record> bookings;
};

TEST_F(SampleData, FillsAnEmptyStore) {
    std::vector<Record> halls = store.recordsOf("halls"), menus = store.recordsOf("menus");
    ASSERT_EQ(halls.size(), 2u);
    ASSERT_EQ(menus.size(), 2u);
    EXPECT_EQ(halls[1].values,
              (json::object{{"name", "Crystal Hall"}, {"capacity", 300}, {"charge", 60000}}));
    EXPECT_EQ(menus[0].textValue("name"), "Standard");
    EXPECT_EQ(menus[1].textValue("items"), "Mutton qorma, chicken karahi, biryani, BBQ, naan, two desserts");

    ASSERT_EQ(bookings.size(), 6u);
    // Constants are stored as whole numbers, what is read from the menu and the hall as doubles.
    EXPECT_EQ(bookings[0].values, (json::object{{"customer", "Bukhari & Sons (Walima)"},
                                                {"phone", "+92 300 8880010"},
                                                {"hall", halls[0].id},
                                                {"date", day(-20)},
                                                {"slot", "Dinner"},
                                                {"event", "Walima"},
                                                {"guests", 600},
                                                {"menu", menus[1].id},
                                                {"rate", 2600.0},
                                                {"hallcharge", 150000.0},
                                                {"extras", 40000},
                                                {"discount", 0},
                                                {"status", "Completed"},
                                                {"number", "BK-0001"}}));
    // Pins the stored kinds by themselves, so the check does not rest on how a comparison treats
    // 600 and 600.0.
    EXPECT_TRUE(bookings[0].values.at("guests").is_int64());
    EXPECT_TRUE(bookings[0].values.at("rate").is_double());

    // The totals add guests times rate, hall charge and extras, less the discount. For the first
    // booking that is 600 × 2,600 + 150,000 + 40,000 - 0 = 1,750,000.
    struct Expected {
        const char* customer;
        const char* phone;
        int offset;
        const char* slot;
        const char* status;
        double total;
        const char* badge;
    } expected[] = {
        {"Bukhari & Sons (Walima)", "+92 300 8880010", -20, "Dinner", "Completed", 1750000, "Completed"},
        {"Nadia Farooq", "+92 300 8880011", -6, "Lunch", "Completed", 316000, "Balance due"},
        {"Qureshi Wedding", "+92 300 8880012", 3, "Dinner", "Confirmed", 2140000, "In 3 days"},
        {"Orbit Expo House", "+92 300 8880013", 5, "Full day", "Confirmed", 550000, "In 5 days"},
        {"Zoya Mehndi", "+92 300 8880014", 12, "Dinner", "Tentative", 604000, "Tentative"},
        {"Chaudhry Engagement", "+92 300 8880015", 26, "Lunch", "Confirmed", 1230000, "Confirmed"},
    };
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(expected[i].customer);
        const Record& b = bookings[i];
        EXPECT_EQ(b.textValue("number"), "BK-000" + std::to_string(i + 1));
        EXPECT_EQ(b.textValue("customer"), expected[i].customer);
        EXPECT_EQ(b.textValue("phone"), expected[i].phone);
        EXPECT_EQ(b.textValue("date"), day(expected[i].offset));
        EXPECT_EQ(b.textValue("slot"), expected[i].slot);
        EXPECT_EQ(b.textValue("status"), expected[i].status);
        EXPECT_EQ(booking_total(b), expected[i].total);
        // The badge is not just the status: a completed booking with money owing shows "Balance
        // due", and a confirmed one counts the days when it is 3 or 5 days off but not at 26.
        EXPECT_EQ(booking_status_badge(b, store)->label, expected[i].badge);
    }
    EXPECT_EQ(booking_balance(bookings[0], store), 0);
    // The total of 316,000 less the advance of 221,200.
    EXPECT_EQ(booking_balance(bookings[1], store), 94800);
}

TEST_F(SampleData, PaymentsAndCosts) {
    // The booking is an index into the sample bookings; the tentative one, index 4, has no
    // payment. Each payment is dated 30 days before its event: the booking at day 3 was paid at
    // day -27. The amount is a share of the total, such as 40% of 2,140,000 = 856,000.
    struct Payment {
        std::size_t booking;
        double amount;
        const char* kind;
        int offset;
    } expected[] = {
        {0, 1750000, "Final payment", -50}, {1, 221200, "Advance", -36}, {2, 856000, "Advance", -27},
        {3, 275000, "Advance", -25},        {5, 369000, "Advance", -4},
    };
    std::vector<Record> payments = store.recordsOf("payments");
    ASSERT_EQ(payments.size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Record& p = payments[i];
        EXPECT_EQ(p.textValue("number"), "PR-000" + std::to_string(i + 1));
        EXPECT_EQ(p.textValue("booking"), bookings[expected[i].booking].id);
        EXPECT_EQ(p.values.at("amount"), json::value(expected[i].amount)); // a double, rounded to the unit
        EXPECT_EQ(p.textValue("kind"), expected[i].kind);
        EXPECT_EQ(p.textValue("date"), day(expected[i].offset));
        EXPECT_EQ(p.textValue("method"), "Bank transfer");
    }

    // Only the two completed bookings have costs. Food is 55% of guests times rate, and the staff
    // figures come to 120 a guest: 600 × 120 = 72,000 and 120 × 120 = 14,400. The food products
    // are written out because the stored doubles are compared exactly, so a rounded literal would
    // not match.
    struct Cost {
        std::size_t booking;
        const char* category;
        double amount;
        const char* shown;
    } costs[] = {
        {0, "Food and ingredients", 600 * 2600.0 * 0.55, "858,000"},
        {0, "Waiters and staff", 72000, "72,000"},
        {1, "Food and ingredients", 120 * 1800.0 * 0.55, "118,800"},
        {1, "Waiters and staff", 14400, "14,400"},
    };
    std::vector<Record> expenses = store.recordsOf("expenses");
    ASSERT_EQ(expenses.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const Record& e = expenses[i];
        EXPECT_EQ(e.textValue("booking"), bookings[costs[i].booking].id);
        EXPECT_EQ(e.textValue("date"), bookings[costs[i].booking].textValue("date"));
        EXPECT_EQ(e.textValue("category"), costs[i].category);
        EXPECT_EQ(e.values.at("amount"), json::value(costs[i].amount)); // unrounded
        EXPECT_EQ(MoneyFormatter{}.formatNumber(e.numberValue("amount")), costs[i].shown);
        EXPECT_FALSE(e.value("number"));
    }
}

TEST_F(SampleData, Dashboard) {
    MoneyFormatter f;
    // The events at days 3, 5, 12 and 26, the tentative one included.
    EXPECT_EQ(tile_events_next_30_days(store, f), "4");
    // The payments at days -27, -25 and -4: 856,000 + 275,000 + 369,000. Those at days -50 and -36
    // are too old.
    EXPECT_EQ(tile_received_last_30_days(store, f), "Rs 1,500,000");
    // What is still owed on five bookings: 94,800 + 1,284,000 + 275,000 + 604,000 + 861,000. The
    // tentative booking counts with its whole total.
    EXPECT_EQ(tile_balances_to_collect(store, f), "Rs 3,118,800");
    // The totals of the two past events less their costs: 2,066,000 - 1,063,200. The total counts
    // in full even where 94,800 of it is unpaid.
    EXPECT_EQ(tile_profit_last_30_days(store, f), "Rs 1,002,800");
    auto customers = [](const std::vector<const Record*>& rows) {
        std::vector<std::string> out;
        for (const Record* r : rows)
            out.push_back(r->textValue("customer"));
        return out;
    };
    // Day 5 is the Tuesday after the Thursday that is today, so the list runs on past the weekend;
    // day 12 is outside it.
    EXPECT_EQ(customers(dash_list_this_week(store)),
              (std::vector<std::string>{"Qureshi Wedding", "Orbit Expo House"}));
    EXPECT_EQ(customers(dash_list_tentative(store)), (std::vector<std::string>{"Zoya Mehndi"}));
}

TEST_F(SampleData, TheFullDayBookingTakesEverySlotOfItsHallAndDate) {
    const Record& fullDay = bookings[3];
    for (const char* slot : {"Lunch", "Dinner", "Full day"}) {
        SCOPED_TRACE(slot);
        // Ten guests keep the capacity rule out of the way, and validate_booking is called without
        // saving, so no pass of the loop affects the next.
        Record b{"bookings",
                 "new",
                 {{"hall", fullDay.textValue("hall")}, {"date", day(5)}, {"slot", slot}, {"guests", 10}}};
        EXPECT_EQ(validate_booking(b, store),
                  "This hall is already booked for that date and slot (BK-0004 Orbit Expo House).");
    }
}

// Nothing is matched with what is already there: the halls are added again, giving four, while the
// numbering carries on from the highest sample number, BK-0006 to BK-0007.
TEST_F(SampleData, ASecondRunAddsWithTheNextNumbers) {
    load_sample_data(store);
    std::vector<Record> all = store.recordsOf("bookings");
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(all[6].textValue("number"), "BK-0007");
    EXPECT_EQ(store.recordsOf("payments").back().textValue("number"), "PR-0010");
    EXPECT_EQ(store.recordsOf("halls").size(), 4u);
}

TEST_F(SampleData, ReadsBackAsItWasSaved) {
    test::TempDataHome home;
    AppController controller(hall_definition(), home.root());
    run(controller.addSampleData());
    // A second controller on the same folder has only what loadAll reads from it, so the
    // comparison below tests the saved data and not the first controller's memory. Records are
    // compared by position, so their order has to survive as well.
    AppController restarted(hall_definition(), home.root());
    run(restarted.loadAll());
    for (const TableDefinition& t : hall_definition().tables) {
        SCOPED_TRACE(t.key);
        std::vector<Record> saved = controller.store().recordsOf(t.key),
                            read = restarted.store().recordsOf(t.key);
        ASSERT_EQ(read.size(), saved.size());
        for (std::size_t i = 0; i < read.size(); ++i)
            EXPECT_EQ(read[i].values, saved[i].values) << read[i].textValue("number");
    }
    // The food of entry 2 is 120 × 1,800 × 0.55, which is not 118,800 exactly.
    auto food = restarted.store().recordsWhere("expenses", "amount", json::value(120 * 1800 * 0.55));
    // The lookup is by the exact double. Had saving shortened the amount to 118,800, nothing would
    // be found here.
    ASSERT_EQ(food.size(), 1u);
    EXPECT_EQ(food[0]->textValue("category"), "Food and ingredients");
    EXPECT_NE(food[0]->numberValue("amount"), 118800.0);
}

} // namespace
} // namespace tessaly
