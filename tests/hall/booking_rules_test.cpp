/*
 * Checks the money, date window, conflict, capacity and badge rules of hall bookings, and the
 * computed values that the bookings and halls tables build on them. Most tests fill a HallStore
 * through its helpers and then call a rule with one record and that store. Such rules look up
 * payments, costs, halls or other bookings when called, so a record inserted between two checks
 * changes the second result. Dates are offsets from the fixture's fixed today, written day(n),
 * which lets the cases sit exactly on the window edges. Where stored records matter, the case
 * loops build a new store per case.
 */
#include "records/hall/booking_rules.h"
#include "records/hall/hall_definition.h"
#include "tests/hall/hall_fixture.h"

#include <cmath>

namespace tessaly {
namespace {

using test::day;
using test::HallStore;
using test::HallTest;

class BookingRules : public HallTest {};

// The total is guests × rate + hall charge + extras − discount, here 100 × 1500 + 50,000 + 10,000
// − 5,000 = 205,000. The fractions used are halves and quarters, which a double holds exactly, so
// EXPECT_EQ needs no tolerance.
TEST_F(BookingRules, MoneyOfABookingIsSummedUnrounded) {
    HallStore h;
    std::string hall = h.hall("Crystal Hall");
    std::string b = h.booking(
        hall, 3,
        {{"guests", 100}, {"rate", 1500}, {"hallcharge", 50000}, {"extras", "10000"}, {"discount", 5000}});
    // This second booking gets its own payment of 99 and cost of 7, so a sum that ignored the
    // booking reference would show in the figures below.
    std::string other = h.booking(hall, 4, {{"guests", 1}, {"rate", 1}});
    const Record& booking = h.get("bookings", b);
    EXPECT_EQ(booking_total(booking), 205000); // texts that are numbers count like numbers
    EXPECT_EQ(booking_paid_total(booking, h.store), 0);

    h.payment(b, 61500.25);
    h.payment(b, " 0.5 ");
    h.payment(b, "12,5"); // not a number: 0
    h.payment(other, 99);
    h.cost(b, 150000.5);
    h.cost(other, 7);
    // 61,500.25 + 0.5 = 61,500.75 is received, which leaves 143,499.25 of 205,000. Profit sets the
    // total against the costs and not against the payments: 205,000 − 150,000.5 = 54,999.5.
    EXPECT_EQ(booking_paid_total(booking, h.store), 61500.75);
    EXPECT_EQ(booking_balance(booking, h.store), 143499.25);
    EXPECT_EQ(event_costs_of_booking(booking, h.store), 150000.5);
    EXPECT_EQ(booking_profit(booking, h.store), 54999.5);

    h.payment(b, 200000);
    EXPECT_EQ(booking_balance(booking, h.store), -56500.75); // overpaid stays negative

    Record empty{"bookings", "e", {}};
    EXPECT_EQ(booking_total(empty), 0);
}

// The forward window of n days runs from 0 to n and leaves out Completed and Cancelled bookings.
// The backward one runs from −29 to 0, which makes 30 days with today counted, so today lies in
// both. A date that cannot be read has no day count and falls in no window.
TEST_F(BookingRules, DayWindowsCountCalendarDaysBothEndsIncluded) {
    struct Case {
        json::value date;
        const char* status;
        std::optional<long long> days;
        bool within7, within30, last30;
    } cases[] = {
        {json::value(day(0)), "Confirmed", 0, true, true, true},
        {json::value(day(7)), "Confirmed", 7, true, true, false},
        {json::value(day(8)), "Tentative", 8, false, true, false},
        {json::value(day(24)), "Confirmed", 24, false, true, false}, // across the clocks going forward
        {json::value(day(30)), "Confirmed", 30, false, true, false},
        {json::value(day(31)), "Confirmed", 31, false, false, false},
        {json::value(day(-1)), "Confirmed", -1, false, false, true},
        {json::value(day(-29)), "Confirmed", -29, false, false, true},
        {json::value(day(-30)), "Confirmed", -30, false, false, false},
        {json::value(day(2) + "T23:59"), "", 2, true, true, false}, // no status is not cancelled
        {json::value(day(2)), "Completed", 2, false, false, false},
        {json::value(day(2)), "Cancelled", 2, false, false, false},
        {json::value("5/3/2026"), "Confirmed", std::nullopt, false, false, false},
        {json::value(nullptr), "Confirmed", std::nullopt, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(json::serialize(c.date) + " " + c.status);
        Record b{"bookings", "x", {{"date", c.date}, {"status", c.status}}};
        EXPECT_EQ(days_until_event(b), c.days);
        EXPECT_EQ(is_upcoming_within_days(b, 7), c.within7);
        EXPECT_EQ(is_upcoming_within_days(b, 30), c.within30);
        EXPECT_EQ(is_date_in_last_30_days(b), c.last30);
    }
    // The status is compared exactly, so a lower-case "cancelled" still counts as a live booking.
    EXPECT_FALSE(is_not_cancelled(Record{"bookings", "x", {{"status", "Cancelled"}}}));
    EXPECT_TRUE(is_not_cancelled(Record{"bookings", "x", {{"status", "cancelled"}}}));
}

// A booking is refused when another one that is not cancelled holds the same hall and date with an
// overlapping slot. Full day overlaps Lunch and Dinner, while those two do not overlap each other.
// Capacity is looked at after conflicts, and a cancelled booking passes without either check.
TEST_F(BookingRules, DoubleBookingAndCapacity) {
    struct Existing {
        const char* slot;
        const char* status;
        const char* customer;
    };
    struct Case {
        const char* name;
        std::vector<Existing> existing;
        // An empty object leaves the default booking as it is; the keys given here replace or
        // extend its values.
        json::object booking; // over hall "Crystal Hall" (capacity 300), day 5, Lunch, 100 guests
        // The exact text expected, or nullopt for an accepted booking. BK-0001 is the first
        // booking stored in the case, so the order of the existing list decides which one is
        // named.
        std::optional<std::string> message;
    } cases[] = {
        {"lunch and dinner share a day",
         {{"Lunch", "Confirmed", "Amna"}},
         {{"slot", "Dinner"}},
         std::nullopt},
        {"full day after lunch and dinner names the first",
         {{"Lunch", "Confirmed", "Amna"}, {"Dinner", "Tentative", "Bilal"}},
         {{"slot", "Full day"}},
         "This hall is already booked for that date and slot (BK-0001 Amna)."},
        {"full day blocks a later lunch",
         {{"Full day", "Tentative", "Amna"}},
         {{"slot", "Lunch"}},
         "This hall is already booked for that date and slot (BK-0001 Amna)."},
        {"same slot",
         {{"Dinner", "Completed", "Amna"}},
         {{"slot", "Dinner"}},
         "This hall is already booked for that date and slot (BK-0001 Amna)."},
        {"a cancelled booking blocks nothing", {{"Lunch", "Cancelled", "Amna"}}, {}, std::nullopt},
        {"a cancelled booking is not checked",
         {{"Lunch", "Confirmed", "Amna"}},
         {{"status", "Cancelled"}, {"guests", 900}},
         std::nullopt},
        {"another date", {{"Lunch", "Confirmed", "Amna"}}, {{"date", day(6)}}, std::nullopt},
        {"another hall", {{"Lunch", "Confirmed", "Amna"}}, {{"hall", "other"}}, std::nullopt},
        {"the slot is compared exactly", {{"full day", "Confirmed", "Amna"}}, {}, std::nullopt},
        {"more guests than seats", {}, {{"guests", 301}}, "Crystal Hall seats up to 300 guests."},
        {"as many guests as seats", {}, {{"guests", "300"}}, std::nullopt},
        {"conflicts come before capacity",
         {{"Lunch", "Confirmed", "Amna"}},
         {{"guests", 301}},
         "This hall is already booked for that date and slot (BK-0001 Amna)."},
        {"a missing hall limits nothing", {}, {{"hall", "gone"}, {"guests", 5000}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HallStore h;
        std::string hall = h.hall("Crystal Hall", 300);
        for (const Existing& e : c.existing)
            h.booking(hall, 5, {{"slot", e.slot}, {"status", e.status}, {"customer", e.customer}});
        Record b{"bookings", "new", {{"hall", hall}, {"date", day(5)}, {"slot", "Lunch"}, {"guests", 100}}};
        // Assigning by key overwrites a default such as the slot, and adds a key the default
        // lacks, such as the status.
        for (const auto& kv : c.booking)
            b.values[kv.key()] = kv.value();
        EXPECT_EQ(validate_booking(b, h.store), c.message);

        // The check of an import's new bookings comes to the same verdict, named in a few words.
        const std::optional<int> reason = new_bookings_check(h.store)->admit(b);
        // This has to stop the test on a mismatch, because the block below dereferences the
        // message whenever there is a reason.
        ASSERT_EQ(reason.has_value(), c.message.has_value());
        if (reason) {
            // The wording is asked of another new check, so it must follow from the reason code
            // and the count, not from what that check has admitted.
            EXPECT_EQ(new_bookings_check(h.store)->describe(*reason, 2),
                      c.message->starts_with("This hall") ? "2 double-booked"
                                                          : "2 with more guests than the hall seats");
        }
    }
}

// The calls below build on each other: a booking that is admitted takes its slot for those after
// it, while a refused or cancelled one takes nothing. Moving or removing a line can change the
// verdicts that follow.
TEST_F(BookingRules, NewBookingsAreJudgedWithTheOnesAdmittedBeforeThem) {
    HallStore h;
    const std::string hall = h.hall("Crystal Hall", 300);
    h.booking(hall, 5, {{"slot", "Lunch"}});
    h.booking(hall, 7, {{"slot", "Full day"}, {"status", "Cancelled"}});
    // One check serves the whole sequence, as a new one would not know the bookings admitted
    // earlier.
    const std::unique_ptr<NewRecordsCheck> check = new_bookings_check(h.store);
    const auto admitted = [&](const char* slot, int offset, const char* status = "Confirmed",
                              int guests = 10) {
        // All candidates share the id "new" and still conflict with each other, as the second
        // Dinner on day 5 shows. Admitted bookings are therefore not skipped for having the same
        // id.
        const Record b{
            "bookings",
            "new",
            {{"hall", hall}, {"date", day(offset)}, {"slot", slot}, {"status", status}, {"guests", guests}}};
        return !check->admit(b).has_value();
    };
    EXPECT_FALSE(admitted("Lunch", 5));
    EXPECT_TRUE(admitted("Dinner", 5));
    EXPECT_FALSE(admitted("Dinner", 5)); // the one admitted above has it
    EXPECT_FALSE(admitted("Full day", 5));

    EXPECT_TRUE(admitted("Full day", 6, "Cancelled")); // blocks nothing
    EXPECT_TRUE(admitted("Dinner", 6));
    EXPECT_FALSE(admitted("Full day", 6));
    EXPECT_TRUE(admitted("Dinner", 6, "Cancelled"));
    EXPECT_TRUE(admitted("Lunch", 7)); // the stored full day is cancelled

    // With 300 seats, 301 guests are refused and Lunch on day 8 stays free. The next call takes it
    // with exactly 300, and the third finds it taken.
    EXPECT_FALSE(admitted("Lunch", 8, "Confirmed", 301)); // refused: it does not count
    EXPECT_TRUE(admitted("Lunch", 8, "Confirmed", 300));
    EXPECT_FALSE(admitted("Lunch", 8));
}

// The record checked is the stored one, so its hall, date and slot all match an existing booking.
// It has to be recognised as itself, or checking an unchanged booking again would report a
// conflict.
TEST_F(BookingRules, ABookingNeverConflictsWithItsStoredSelf) {
    HallStore h;
    std::string hall = h.hall("Royal Marquee", 800);
    std::string id = h.booking(hall, 5, {{"slot", "Full day"}});
    EXPECT_EQ(validate_booking(h.get("bookings", id), h.store), std::nullopt);
}

// Guests are compared with the unrounded capacity, and rounding touches the text alone: 300 guests
// exceed 299.4 and the message says 299. A capacity of 0, an empty one or one that is no number
// sets no limit, so 5,000 guests pass.
TEST_F(BookingRules, CapacityInTheMessageIsRoundedHalfAwayFromZero) {
    struct Case {
        json::value capacity;
        json::value guests;
        std::optional<std::string> message;
    } cases[] = {
        {299.5, 300, "Hall seats up to 300 guests."},
        {299.4, 300, "Hall seats up to 299 guests."},
        {0, 5000, std::nullopt},
        {"", 5000, std::nullopt},
        {"lots", 5000, std::nullopt},
        {1000, 1001, "Hall seats up to 1000 guests."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(json::serialize(c.capacity));
        HallStore h;
        std::string hall = h.hall("Hall", c.capacity);
        // The store has no bookings and this record has no date or slot, so capacity alone
        // decides.
        Record b{"bookings", "new", {{"hall", hall}, {"guests", c.guests}}};
        EXPECT_EQ(validate_booking(b, h.store), c.message);
    }
}

// Cancelled, Completed and Tentative decide the badge before the date is looked at, and Completed
// turns into "Balance due" while anything is owed, even 0.5. Other statuses, including an empty or
// unknown one, show the days left from 0 to 7 and "Confirmed" outside that range.
TEST_F(BookingRules, BadgeFollowsStatusThenDate) {
    struct Case {
        const char* status;
        json::value date;
        double paid; // of a total of 100,000
        const char* label;
        Colour colour;
    } cases[] = {
        {"Cancelled", json::value(day(1)), 0, "Cancelled", hall_colours::grey},
        {"Completed", json::value(day(-1)), 100000, "Completed", hall_colours::green},
        {"Completed", json::value(day(-1)), 120000, "Completed", hall_colours::green},
        {"Completed", json::value(day(-1)), 99999.5, "Balance due", hall_colours::red},
        {"Tentative", json::value(day(1)), 0, "Tentative", hall_colours::orange},
        {"Confirmed", json::value(day(0)), 0, "In 0 days", hall_colours::blue},
        {"Confirmed", json::value(day(7)), 0, "In 7 days", hall_colours::blue},
        {"Confirmed", json::value(day(8)), 0, "Confirmed", hall_colours::teal},
        {"Confirmed", json::value(day(-1)), 0, "Confirmed", hall_colours::teal},
        {"Confirmed", json::value(nullptr), 0, "Confirmed", hall_colours::teal},
        {"", json::value(day(3)), 0, "In 3 days", hall_colours::blue},
        {"Pending", json::value(day(30)), 0, "Confirmed", hall_colours::teal},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.status) + " " + json::serialize(c.date));
        HallStore h;
        // The date of the case replaces offset 0. No hall record exists under this id, and the
        // badge does not need one.
        std::string b = h.booking("hall", 0, {{"status", c.status}, {"date", c.date}});
        // A paid amount of 0 means that no payment record exists, not a payment of 0.
        if (c.paid) h.payment(b, c.paid);
        std::optional<Badge> badge = booking_status_badge(h.get("bookings", b), h.store);
        ASSERT_TRUE(badge);
        EXPECT_EQ(badge->label, c.label);
        EXPECT_EQ(badge->colour, c.colour);
    }
}

// The values are reached by position: 0 total, 1 received, 2 balance, 3 costs, 4 profit.
// Reordering them in the definition means changing the indexes here.
TEST_F(BookingRules, ComputedValuesAndTheirColours) {
    const AppDefinition& def = hall_definition();
    const auto& values = def.table("bookings")->computedValues;
    ASSERT_EQ(values.size(), 5u);
    HallStore h;
    std::string b = h.booking("hall", -2, {{"guests", 10}, {"rate", 100}}); // total 1,000
    // Fetches the record again and computes value i from the store as it is now, so the same call
    // gives new figures after a payment or cost. The colour function is optional and is tested
    // before it is called.
    auto shown = [&](std::size_t i) {
        const Record& r = h.get("bookings", b);
        const ComputedValue& v = values[i];
        return std::pair{v.compute(r, h.store),
                         v.colour ? std::optional(v.colour(r, h.store)) : std::nullopt};
    };
    using Shown = std::pair<double, std::optional<Colour>>;
    EXPECT_EQ(shown(0), (Shown{1000, std::nullopt}));
    EXPECT_EQ(shown(2), (Shown{1000, hall_colours::red}));
    EXPECT_EQ(shown(4), (Shown{1000, hall_colours::green}));

    h.payment(b, 1000);
    h.cost(b, 1000.5);
    EXPECT_EQ(shown(1), (Shown{1000, std::nullopt}));
    EXPECT_EQ(shown(2), (Shown{0, hall_colours::green}));
    EXPECT_EQ(shown(3), (Shown{1000.5, std::nullopt}));
    EXPECT_EQ(shown(4), (Shown{-0.5, hall_colours::red}));
    // The negative cost brings the costs to exactly 1,000 and the profit to 0, which still counts
    // as green.
    h.cost(b, -0.5);
    EXPECT_EQ(shown(4), (Shown{0, hall_colours::green}));
}

TEST_F(BookingRules, HallSummariesCountOnlyItsOwnBookings) {
    const auto& values = hall_definition().table("halls")->computedValues;
    ASSERT_EQ(values.size(), 2u);
    EXPECT_TRUE(values[0].showInList);
    EXPECT_FALSE(values[0].isMoney);
    HallStore h;
    std::string hall = h.hall("Royal Marquee"), other = h.hall("Crystal Hall");
    // The totals given here are 100 times different powers of two, so a sum tells which bookings
    // are in it: 500 can only be 100 + 400.
    h.booking(hall, 0, {{"guests", 1}, {"rate", 100}});
    h.booking(hall, 365, {{"guests", 1}, {"rate", 200}});
    h.booking(hall, 366);
    // Completed bookings count towards the past total, unlike in the forward windows.
    h.booking(hall, -29, {{"guests", 1}, {"rate", 400}, {"status", "Completed"}});
    h.booking(hall, -30, {{"guests", 1}, {"rate", 800}});
    h.booking(hall, -3, {{"guests", 1}, {"rate", 1600}, {"status", "Cancelled"}});
    h.booking(hall, 10, {{"status", "Cancelled"}});
    h.booking(other, 1);
    h.booking(other, -1);
    const Record& r = h.get("halls", hall);
    EXPECT_EQ(values[0].compute(r, h.store), 2);   // today and 365 days ahead
    EXPECT_EQ(values[1].compute(r, h.store), 500); // today and 29 days ago
}

TEST_F(BookingRules, SeedInsertNumbersOnlyWhatBringsNoNumber) {
    RecordStore store;
    const Record& first = seed_insert_record(store, "payments", {{"amount", 5}}, "PR-");
    EXPECT_EQ(first.textValue("number"), "PR-0001");
    EXPECT_EQ(seed_insert_record(store, "payments", {{"number", ""}}, "PR-").textValue("number"), "PR-0002");
    EXPECT_EQ(seed_insert_record(store, "payments", {{"number", "PR-0900"}}, "PR-").textValue("number"),
              "PR-0900");
    EXPECT_FALSE(seed_insert_record(store, "halls", {{"name", "A"}}, std::nullopt).value("number"));
    // The counter moved for the missing and for the empty number. PR-0900 was stored as given and
    // left it alone.
    EXPECT_EQ(store.counter("payments"), 2);
    EXPECT_EQ(store.recordsOf("payments").size(), 3u);
    // Each table is named once however many inserts touched it, and handing out a number marks
    // _counters as well.
    EXPECT_EQ(store.dirtyTables.names(), (std::vector<std::string>{"_counters", "payments", "halls"}));
}

} // namespace
} // namespace tessaly
