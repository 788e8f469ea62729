#include "records/hall/computed_values.h"

#include "records/hall/booking_rules.h"
#include "records/record_store.h"

namespace tessaly {

namespace {
std::vector<const Record*> bookings_of_hall(const Record& hall, const RecordStore& store) {
    return store.recordsWhere("bookings", "hall", json::value(hall.id));
}
} // namespace

std::vector<ComputedValue> booking_computed_values() {
    return {
        {"Total", [](const Record& b, const RecordStore&) { return booking_total(b); }, true},
        {"Received", booking_paid_total},
        {"Balance", booking_balance, false, true,
         [](const Record& b, const RecordStore& s) {
             return booking_balance(b, s) > 0 ? hall_colours::red : hall_colours::green;
         }},
        {"Event costs", event_costs_of_booking},
        {"Profit", booking_profit, false, true,
         [](const Record& b, const RecordStore& s) {
             return booking_profit(b, s) < 0 ? hall_colours::red : hall_colours::green;
         }},
    };
}

std::vector<ComputedValue> hall_computed_values() {
    return {
        {"Upcoming bookings",
         [](const Record& h, const RecordStore& s) {
             double n = 0;
             for (const Record* b : bookings_of_hall(h, s))
                 if (is_upcoming_within_days(*b, 365)) ++n;
             return n;
         },
         true, false},
        {"Revenue last 30 days",
         [](const Record& h, const RecordStore& s) {
             double sum = 0;
             for (const Record* b : bookings_of_hall(h, s))
                 if (is_not_cancelled(*b) && is_date_in_last_30_days(*b)) sum += booking_total(*b);
             return sum;
         }},
    };
}

} // namespace tessaly
