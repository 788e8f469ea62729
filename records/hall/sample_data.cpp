/*
 * Fills a store with linked demonstration records. Halls and menus go in first because bookings
 * hold their ids; each entry of the sample table then becomes a booking, followed by a payment if
 * part of it is paid and two costs if the event is past. Dates are counted from today, so the
 * dashboard and reports have something to show on whatever day it runs. Table keys, field keys and
 * choice texts must match those in the hall definition.
 */
#include "records/hall/sample_data.h"

#include "records/hall/booking_rules.h"
#include "records/record_store.h"

#include <cmath>

namespace tessaly {

namespace {
// Plain literals and numbers, so the whole table can be constexpr. The two indexes are used
// without a bounds check and must fit the arrays in load_sample_data.
struct SampleBooking {
    const char* customer;
    int hall; // index into the halls inserted
    // Days from today; a negative offset is a past event and also brings cost records.
    int dayOffset;
    const char* slot;
    const char* event;
    int guests;
    int menu; // index into the menus inserted
    const char* status;
    // Share of the booking's total already received: 0 makes no payment, and 1 makes a "Final
    // payment" instead of an "Advance".
    double paidFraction;
};

// The offsets are spread over the windows the dashboard and reports use: -20 and -6 are past
// events, 3 and 5 fall within the next 7 days, 12 and 26 only within the next 30. The entry paid
// at 0.7 leaves a past event with a balance to collect.
constexpr SampleBooking sampleBookings[] = {
    {"Bukhari & Sons (Walima)", 0, -20, "Dinner", "Walima", 600, 1, "Completed", 1.0},
    {"Nadia Farooq", 1, -6, "Lunch", "Birthday", 120, 0, "Completed", 0.7},
    {"Qureshi Wedding", 0, 3, "Dinner", "Wedding", 750, 1, "Confirmed", 0.4},
    {"Orbit Expo House", 1, 5, "Full day", "Conference", 250, 0, "Confirmed", 0.5},
    {"Zoya Mehndi", 1, 12, "Dinner", "Mehndi", 280, 0, "Tentative", 0.0},
    {"Chaudhry Engagement", 0, 26, "Lunch", "Engagement", 400, 1, "Confirmed", 0.3},
};
} // namespace

void load_sample_data(RecordStore& store) {
    // Offsets are calendar days, so a daylight-saving change never moves a sample date.
    const Date today = today_date();
    // Uses the one `today` taken above, so the dates agree even if midnight passes during the
    // load.
    auto dayKey = [&](int offset) { return date_key(add_days(today, offset)); };

    // Copies, not references: the records are read after further insertions.
    const Record halls[] = {
        seed_insert_record(store, "halls", {{"name", "Royal Marquee"}, {"capacity", 800}, {"charge", 150000}},
                           std::nullopt),
        seed_insert_record(store, "halls", {{"name", "Crystal Hall"}, {"capacity", 300}, {"charge", 60000}},
                           std::nullopt),
    };
    // The order gives the indexes used by the sample table: 0 is Standard, 1 is Premium. A braced
    // list is evaluated left to right, so the records are also inserted in this order.
    const Record menus[] = {
        seed_insert_record(
            store, "menus",
            {{"name", "Standard"}, {"rate", 1800}, {"items", "Chicken qorma, biryani, naan, salad, kheer"}},
            std::nullopt),
        seed_insert_record(store, "menus",
                           {{"name", "Premium"},
                            {"rate", 2600},
                            {"items", "Mutton qorma, chicken karahi, biryani, BBQ, naan, two desserts"}},
                           std::nullopt),
    };

    // Only makes the phone numbers differ, with endings from 10 to 15.
    int i = 0;
    for (const SampleBooking& s : sampleBookings) {
        const Record& hall = halls[s.hall];
        const Record& menu = menus[s.menu];
        // Kept as a copy too, since it is read after the payment and costs are inserted. The rate
        // and hall charges are copied in as numbers because the total reads the booking alone: 600
        // guests at 2600 plus 150000 and 40000 make 1750000.
        const Record booking = seed_insert_record(store, "bookings",
                                                  {
                                                      {"customer", s.customer},
                                                      {"phone", "+92 300 88800" + std::to_string(10 + i)},
                                                      {"hall", hall.id},
                                                      {"date", dayKey(s.dayOffset)},
                                                      {"slot", s.slot},
                                                      {"event", s.event},
                                                      {"guests", s.guests},
                                                      {"menu", menu.id},
                                                      {"rate", menu.numberValue("rate")},
                                                      {"hallcharge", hall.numberValue("charge")},
                                                      {"extras", 40000},
                                                      {"discount", 0},
                                                      {"status", s.status},
                                                  },
                                                  "BK-");
        // The payment is dated 30 days before the event. As no offset reaches 30, it always lies
        // in the past: the event in 5 days, with a total of 550000 half paid, gets 275000 dated 25
        // days ago. Rounding keeps the amount whole.
        if (s.paidFraction > 0)
            seed_insert_record(store, "payments",
                               {
                                   {"booking", booking.id},
                                   {"date", dayKey(s.dayOffset - 30)},
                                   {"kind", s.paidFraction >= 1 ? "Final payment" : "Advance"},
                                   {"amount", std::round(booking_total(booking) * s.paidFraction)},
                                   {"method", "Bank transfer"},
                               },
                               "PR-");
        if (s.dayOffset < 0) {
            // Both costs are dated on the day of the event, read back from the booking.
            const std::string date = booking.textValue("date");
            // Food is put at 55% of what the guests pay for the menu: 600 guests at 2600 give
            // 858000.
            seed_insert_record(store, "expenses",
                               {{"booking", booking.id},
                                {"date", date},
                                {"category", "Food and ingredients"},
                                {"amount", s.guests * menu.numberValue("rate") * 0.55}},
                               std::nullopt);
            // Staff cost 120 per guest, so 72000 for 600 guests; with the food that leaves a
            // profit of 820000 on the total of 1750000.
            seed_insert_record(store, "expenses",
                               {{"booking", booking.id},
                                {"date", date},
                                {"category", "Waiters and staff"},
                                {"amount", s.guests * 120.0}},
                               std::nullopt);
        }
        ++i;
    }
}

} // namespace tessaly
