/*
 * Builds the lists of computed columns for bookings and halls, each entry pairing a title with a
 * function that works the value out from a record and the store. Booking entries also carry
 * forMany, which takes the store once and gives back a function of a single booking. For money
 * received or spent, that first call does the summing, so the returned function only looks its
 * booking up. Hall entries have just the per-record way and fetch the hall's bookings afresh at
 * each call.
 */
#include "records/hall/computed_values.h"

#include "records/hall/booking_rules.h"
#include "records/record_store.h"

#include <memory>
#include <string_view>

namespace tessaly {

namespace {
std::vector<const Record*> bookings_of_hall(const Record& hall, const RecordStore& store) {
    return store.recordsWhere("bookings", "hall", json::value(hall.id));
}

using OfRecord = std::function<double(const Record&)>;

// For many bookings: their payments or costs summed per booking in one pass (as the dashboard
// sums them), then the value from the booking and its sum.
std::function<OfRecord(const RecordStore&)> with_sums(std::string_view amounts,
                                                      double (*value)(const Record& booking, double sum)) {
    // The returned function keeps amounts as a view, so the text must outlive it; the string
    // literals passed below do.
    return [amounts, value](const RecordStore& store) -> OfRecord {
        // Built here and not in the inner function, which would otherwise pass over the table
        // again for each booking. Copies of a std::function copy what it captures, so the shared
        // pointer lets them use one set of sums.
        auto sums = std::make_shared<const AmountsByBooking>(store, amounts);
        return [sums, value](const Record& b) { return value(b, sums->of(b)); };
    };
}

double the_sum(const Record&, double sum) {
    return sum;
}

// Serves Balance and Profit alike: a total of 500 less a sum of 200 gives 300, less 650 gives
// -150.
double total_less(const Record& booking, double sum) {
    return finite_money(booking_total(booking) - sum);
}
} // namespace

std::vector<ComputedValue> booking_computed_values() {
    std::vector<ComputedValue> values = {
        {"Total", [](const Record& b, const RecordStore&) { return booking_total(b); }, true},
        {"Received", booking_paid_total},
        {"Balance", booking_balance, false, true,
         [](const Record& b, const RecordStore& s) {
             // A settled booking, with a balance of exactly 0, is green like an overpaid one.
             return booking_balance(b, s) > 0 ? hall_colours::red : hall_colours::green;
         }},
        {"Event costs", event_costs_of_booking},
        {"Profit", booking_profit, false, true,
         [](const Record& b, const RecordStore& s) {
             return booking_profit(b, s) < 0 ? hall_colours::red : hall_colours::green;
         }},
    };
    // These indexes follow the order of the list above: an entry added or moved there must be
    // matched here, or a column would show another's value.
    values[0].forMany = [](const RecordStore&) -> OfRecord { return booking_total; };
    values[1].forMany = with_sums("payments", the_sum);    // booking_paid_total
    values[2].forMany = with_sums("payments", total_less); // booking_balance
    values[3].forMany = with_sums("expenses", the_sum);    // event_costs_of_booking
    values[4].forMany = with_sums("expenses", total_less); // booking_profit
    return values;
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
             // Counts the full total by event date, whether or not it has been paid.
             for (const Record* b : bookings_of_hall(h, s))
                 if (is_not_cancelled(*b) && is_date_in_last_30_days(*b)) sum += booking_total(*b);
             return sum;
         }},
    };
}

} // namespace tessaly
