/*
 * Exercises the hall definition through a real AppController: the defaults of new records, the
 * refusals on saving, the titles, and what a deletion blocks or takes along. Each test makes
 * records with newRecord, saves them with saveRecord into a temporary data folder, then compares
 * the store or the text of the ValidationError. Halls have to be saved before the bookings that
 * name them, and bookings before their payments and costs, because the link between records is the
 * id of one already saved.
 */
#include "records/app_controller.h"
#include "records/errors.h"
#include "records/hall/dashboard.h"
#include "records/hall/hall_definition.h"
#include "records/money_formatter.h"
#include "tests/hall/hall_fixture.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

namespace tessaly {
namespace {

using test::day;
using test::run;

class HallDefinition : public test::HallTest {
protected:
    const TableDefinition& table(const char* key) { return *controller.definition().table(key); }
    // The values given lie over the table's defaults: a booking made without a slot gets Lunch,
    // while an explicit empty slot stays empty.
    Record make(const char* key, json::object values = {}) {
        return controller.newRecord(table(key), values);
    }
    // Hands back the record that saveRecord returns, not the one passed in, because saving adds to
    // it, for example the number PR-0001 of a payment.
    Record saved(const char* key, json::object values) {
        Record r = make(key, std::move(values));
        return run(controller.saveRecord(r));
    }
    // Leaves out the slot, which make fills with Lunch. A second booking of the same hall from
    // these values needs another slot or date, or the double-booking check refuses it.
    json::object completeBooking(const std::string& hall) {
        return {{"customer", "Amna"}, {"phone", "0300"}, {"hall", hall}, {"date", day(2)}, {"guests", 50}};
    }

    test::TempDataHome home;
    // Has to stay below home: it is built from home's folder, and members are destroyed in reverse
    // order, so the controller goes before the folder's owner does.
    AppController controller{hall_definition(), home.root()};
};

TEST_F(HallDefinition, NewRecordsStartWithTheirDefaults) {
    Record b = make("bookings");
    EXPECT_EQ(b.values, (json::object{{"slot", "Lunch"}, {"event", "Wedding"}, {"status", "Tentative"}}));
    EXPECT_EQ(make("payments").values,
              (json::object{{"date", day(0)}, {"kind", "Advance"}, {"method", "Cash"}}));
    EXPECT_EQ(make("expenses").values,
              (json::object{{"date", day(0)}, {"category", "Food and ingredients"}}));
    EXPECT_TRUE(make("halls").values.empty());
    EXPECT_TRUE(make("menus").values.empty());
}

// A case may lack several required fields, and the message must name the first of them in field
// order. The first case has no hall, date or guests either, yet the customer is reported, and its
// two blanks count as empty.
TEST_F(HallDefinition, RequiredFieldsAreRefusedInFieldOrder) {
    std::string hall = saved("halls", {{"name", "Crystal Hall"}}).id;
    std::string booking = saved("bookings", completeBooking(hall)).id;
    EXPECT_EQ(controller.store().recordById("bookings", booking)->textValue("number"), "BK-0001");

    struct Case {
        const char* table;
        json::object values;
        const char* message;
    } cases[] = {
        {"bookings", {{"phone", "0300"}, {"customer", "  "}}, "Customer name is required."},
        {"bookings", {{"customer", "Amna"}}, "Phone is required."},
        {"bookings", {{"customer", "Amna"}, {"phone", "1"}}, "Hall is required."},
        {"bookings", {{"customer", "Amna"}, {"phone", "1"}, {"hall", hall}}, "Event date is required."},
        {"bookings",
         {{"customer", "Amna"}, {"phone", "1"}, {"hall", hall}, {"date", day(3)}, {"slot", ""}},
         "Slot is required."},
        {"bookings",
         {{"customer", "Amna"}, {"phone", "1"}, {"hall", hall}, {"date", day(3)}},
         "Guests is required."},
        {"payments", {{"date", day(0)}}, "Booking is required."},
        {"payments", {{"booking", booking}}, "Amount is required."},
        {"expenses", {{"amount", 5}}, "Booking is required."},
        {"expenses", {{"booking", booking}, {"date", ""}}, "Date is required."},
        {"halls", {}, "Name is required."},
        {"menus", {{"name", "Standard"}}, "Per head rate is required."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        Record r = make(c.table, c.values);
        EXPECT_EQ(test::error_of<ValidationError>(controller.saveRecord(r)), c.message);
    }
    // Only the required fields: everything else may stay empty.
    json::object minimal = completeBooking(hall);
    minimal["date"] = day(9);
    // Built directly instead of with make, so no defaults are filled in. The slot is required and
    // has to be set by hand, while event and status stay absent.
    Record r{"bookings", controller.store().newId(), minimal};
    r.values["slot"] = "Dinner";
    EXPECT_NO_THROW(run(controller.saveRecord(r)));
}

TEST_F(HallDefinition, SavingABookingRunsTheDoubleBookingCheck) {
    std::string hall = saved("halls", {{"name", "Crystal Hall"}, {"capacity", 300}}).id;
    json::object values = completeBooking(hall);
    values["slot"] = "Full day";
    saved("bookings", values);
    // Gets Lunch from the defaults, which clashes with the Full day already saved although the two
    // slots have different names.
    Record lunch = make("bookings", completeBooking(hall));
    EXPECT_EQ(test::error_of<ValidationError>(controller.saveRecord(lunch)),
              "This hall is already booked for that date and slot (BK-0001 Amna).");
    // The new date is free, so the double-booking check passes and only the capacity is left to
    // refuse: 301 guests against 300 seats.
    values["date"] = day(3);
    values["guests"] = 301;
    Record crowded = make("bookings", values);
    EXPECT_EQ(test::error_of<ValidationError>(controller.saveRecord(crowded)),
              "Crystal Hall seats up to 300 guests.");
}

TEST_F(HallDefinition, TitlesAndRelations) {
    std::string hall = saved("halls", {{"name", "Royal Marquee"}}).id;
    std::string menu = saved("menus", {{"name", "Standard"}, {"rate", 1800}}).id;
    json::object values = completeBooking(hall);
    values["menu"] = menu;
    Record b1 = saved("bookings", values);
    // The first booking took Lunch by default, so Dinner lets the second share its hall and date.
    values["slot"] = "Dinner";
    Record b2 = saved("bookings", values);
    Record pay = saved("payments", {{"booking", b1.id}, {"amount", 100}, {"date", "2026-03-05"}});
    Record cost = saved("expenses", {{"booking", b1.id}, {"amount", 100}, {"category", "Cleaning"}});
    EXPECT_EQ(controller.recordTitle(&b1), "BK-0001");
    EXPECT_EQ(controller.recordTitle(&pay), "05 Mar 2026");
    EXPECT_EQ(pay.textValue("number"), "PR-0001");
    EXPECT_EQ(controller.recordTitle(&cost), "Cleaning");
    EXPECT_EQ(controller.formatFieldValue(b1, "hall"), "Royal Marquee");

    // The menu is named by two bookings and blocks; a booking takes its payments and costs along.
    EXPECT_EQ(test::error_of<ValidationError>(
                  controller.deleteRecord(*controller.store().recordById("menus", menu))),
              "This record is used by 2 other records (booking BK-0001). Delete or change those first.");
    run(controller.deleteRecord(b1));
    EXPECT_TRUE(controller.store().recordsOf("payments").empty());
    EXPECT_TRUE(controller.store().recordsOf("expenses").empty());
    // The second booking still names this hall. Unlike a menu, a hall is not held back by its
    // bookings but takes them along.
    run(controller.deleteRecord(*controller.store().recordById("halls", hall)));
    EXPECT_EQ(controller.store().recordById("bookings", b2.id), nullptr);
}

// The payments and costs of a hall's bookings go with the hall: left behind, they would still
// count in the dashboard while no booking reaches them.
TEST_F(HallDefinition, DeletingAHallTakesItsBookingsWithTheirPaymentsAndCosts) {
    std::string hall = saved("halls", {{"name", "Royal Marquee"}}).id;
    std::string other = saved("halls", {{"name", "Crystal Hall"}}).id;
    json::object values = completeBooking(hall);
    Record b1 = saved("bookings", values);
    values["slot"] = "Dinner";
    Record b2 = saved("bookings", values);
    // Same date and slot as the first booking, accepted because the check looks at one hall at a
    // time.
    Record kept = saved("bookings", completeBooking(other));
    for (const Record* b : {&b1, &b2, &kept})
        saved("payments", {{"booking", b->id}, {"amount", 1000}, {"date", day(-1)}});
    saved("expenses", {{"booking", b2.id}, {"amount", 300}, {"category", "Cleaning"}});
    MoneyFormatter formatter;
    // Three payments of 1,000, dated yesterday, fall inside the window. The cost of 300 is not
    // taken off what was received.
    EXPECT_EQ(tile_received_last_30_days(controller.store(), formatter), "Rs 3,000");

    run(controller.deleteRecord(*controller.store().recordById("halls", hall)));
    EXPECT_EQ(controller.store().recordsOf("bookings").size(), 1u);
    // Stops the test on a wrong count, since the next line reads the first element.
    ASSERT_EQ(controller.store().recordsOf("payments").size(), 1u);
    EXPECT_EQ(controller.store().recordsOf("payments")[0].textValue("booking"), kept.id);
    EXPECT_TRUE(controller.store().recordsOf("expenses").empty());
    EXPECT_EQ(tile_received_last_30_days(controller.store(), formatter), "Rs 1,000");
}

} // namespace
} // namespace tessaly
