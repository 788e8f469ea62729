#pragma once

#include "records/definition.h"
#include "records/record.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class RecordStore;

// The fixed colours of badges, computed values and dashboard tiles.
namespace hall_colours {
inline constexpr Colour grey{0x9E9E9E};
inline constexpr Colour red{0xF44336};
inline constexpr Colour green{0x4CAF50};
inline constexpr Colour orange{0xFF9800};
inline constexpr Colour blue{0x2196F3};
inline constexpr Colour teal{0x009688};
} // namespace hall_colours

// Money of a booking. Nothing here rounds: only display does. Sums and products stay finite: a
// result beyond the double range is the largest finite double of its sign (as such a number
// reads from a file), so no total shows as infinity; finite results are the plain ones.
// guests × rate + hall charges + extras − discount.
double booking_total(const Record& booking);
// The sum of the booking's payments.
double booking_paid_total(const Record& booking, const RecordStore& store);
// Total − received; negative when overpaid.
double booking_balance(const Record& booking, const RecordStore& store);
double event_costs_of_booking(const Record& booking, const RecordStore& store);
// Total − event costs.
double booking_profit(const Record& booking, const RecordStore& store);

// x kept finite: beyond the range the largest finite double of its sign; NaN, which no stored
// number gives, counts as 0 like any value that is not a number.
double finite_money(double x);

// The received amounts or the event costs of every booking, summed per booking id in one pass
// over the payments or the event costs ("payments", "expenses"), each booking's in the store's
// order as booking_paid_total and event_costs_of_booking sum them, so the sums are the same.
// Made afresh for each draw of a tile, list or report; it refers into the store's records.
class AmountsByBooking {
public:
    AmountsByBooking(const RecordStore& store, std::string_view tableKey);
    // Only the sums of the bookings given: a report that needs a few of them adds up the amounts
    // of no other booking.
    AmountsByBooking(const RecordStore& store, std::string_view tableKey,
                     const std::vector<const Record*>& bookings);
    // 0 for a booking that has none (or that was not asked for).
    double of(const Record& booking) const;
    // Asks the memory for what of(booking) will read, a few bookings before it is asked.
    void prefetch(const Record& booking) const;

private:
    // Open addressing in one small array; the ids that slots stand for are kept together in one
    // text, so that finding a booking reads no record's memory.
    struct Slot {
        std::size_t hash = 0; // never 0 once used
        double sum = 0;
        std::uint32_t idStart = 0;
        std::uint32_t idSize = 0;
    };
    void rehash(std::size_t capacity);
    // The slot that holds the id, or the free slot where it belongs.
    Slot& slotFor(std::string_view id, std::size_t hash);
    const Slot* find(std::string_view id) const;
    Slot& insert(Slot& free, std::string_view id, std::size_t hash);
    void add(const RecordStore& store, std::string_view tableKey, bool onlyKnownBookings);
    std::vector<Slot> slots_;
    std::string ids_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
};

// Calendar days from today to the record's "date" (0 today, -1 yesterday); nothing without a date.
std::optional<long long> days_until_event(const Record& record);
bool is_not_cancelled(const Record& booking);
// Neither cancelled nor completed, and dated from today to `days` days ahead, both ends included.
bool is_upcoming_within_days(const Record& booking, int days);
// Dated today or earlier: the event has come.
bool is_today_or_past(const Record& record);
// Dated today or in the 29 days before.
bool is_date_in_last_30_days(const Record& record);

// The bookings table's rule: no second booking of a hall's date and slot ("Full day" takes
// every slot), and no more guests than the hall seats. A translated message, or nothing.
std::optional<std::string> validate_booking(const Record& booking, const RecordStore& store);
// The same rule between two stored bookings, as another device's changes can break it: bookings
// that may double-book share a key (their hall and date; nothing for a cancelled one), and two
// of one key double-book when their slots are the same or either is "Full day".
std::optional<std::string> booking_clash_key(const Record& booking);
bool bookings_double_book(const Record& a, const Record& b);
// The same rule for the many new bookings of an import, grouped by hall, date and slot.
std::unique_ptr<NewRecordsCheck> new_bookings_check(const RecordStore& store);
std::optional<Badge> booking_status_badge(const Record& booking, const RecordStore& store);

// Puts a new record straight into the store, unchecked and unwritten, drawing a number when a
// prefix is given and the values bring none. The reference stays valid until the record is removed.
Record& seed_insert_record(RecordStore& store, std::string_view tableKey, const json::object& values,
                           std::optional<std::string_view> numberPrefix);

// The records of a table that the filter accepts, in the store's order.
std::vector<const Record*> records_matching(const RecordStore& store, std::string_view tableKey,
                                            const std::function<bool(const Record&)>& accept);
// Sorts by the "date" texts; records with equal dates keep their order.
void sort_by_date(std::vector<const Record*>& records, bool latestFirst = false);

} // namespace tessaly
