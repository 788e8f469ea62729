#include "records/hall/booking_rules.h"

#include "records/record_store.h"
#include "records/translation.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tessaly {

namespace {
double sum_of_amounts(const RecordStore& store, std::string_view tableKey, const Record& booking) {
    double sum = 0;
    for (const Record* r : store.recordsWhere(tableKey, "booking", json::value(booking.id)))
        sum += r->numberValue("amount");
    return sum;
}

// A number rounded half away from zero and written without grouping or decimals.
std::string whole_number_text(double value) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.0f", std::round(value));
    return buf;
}
} // namespace

double booking_total(const Record& b) {
    return b.numberValue("guests") * b.numberValue("rate") + b.numberValue("hallcharge") +
           b.numberValue("extras") - b.numberValue("discount");
}

double booking_paid_total(const Record& booking, const RecordStore& store) {
    return sum_of_amounts(store, "payments", booking);
}

double booking_balance(const Record& booking, const RecordStore& store) {
    return booking_total(booking) - booking_paid_total(booking, store);
}

double event_costs_of_booking(const Record& booking, const RecordStore& store) {
    return sum_of_amounts(store, "expenses", booking);
}

double booking_profit(const Record& booking, const RecordStore& store) {
    return booking_total(booking) - event_costs_of_booking(booking, store);
}

// Counted in calendar days rather than in 24-hour spans, so that a daylight-saving change
// never turns tomorrow into today.
std::optional<long long> days_until_event(const Record& record) {
    std::optional<Date> date = record.dateValue("date");
    if (!date) return std::nullopt;
    return days_between(today_date(), *date);
}

bool is_not_cancelled(const Record& booking) {
    return booking.textValue("status") != "Cancelled";
}

bool is_upcoming_within_days(const Record& booking, int days) {
    if (!is_not_cancelled(booking) || booking.textValue("status") == "Completed") return false;
    std::optional<long long> until = days_until_event(booking);
    return until && *until >= 0 && *until <= days;
}

bool is_today_or_past(const Record& record) {
    std::optional<long long> until = days_until_event(record);
    return until && *until <= 0;
}

bool is_date_in_last_30_days(const Record& record) {
    std::optional<long long> until = days_until_event(record);
    return until && *until <= 0 && -*until < 30;
}

std::optional<std::string> validate_booking(const Record& b, const RecordStore& store) {
    if (b.textValue("status") == "Cancelled") return std::nullopt;
    const std::string hall = b.textValue("hall"), date = b.textValue("date"), slot = b.textValue("slot");
    if (const RecordTable* bookings = store.findTable("bookings")) {
        for (const Record& o : *bookings) {
            if (o.id == b.id || !is_not_cancelled(o)) continue;
            if (o.textValue("hall") != hall || o.textValue("date") != date) continue;
            const std::string otherSlot = o.textValue("slot");
            if (otherSlot != slot && otherSlot != "Full day" && slot != "Full day") continue;
            return translate("This hall is already booked for that date and slot ({who}).",
                             {{"who", json::string(o.textValue("number") + " " + o.textValue("customer"))}});
        }
    }
    if (const Record* h = store.recordById("halls", hall)) {
        double capacity = h->numberValue("capacity");
        if (capacity > 0 && b.numberValue("guests") > capacity)
            return translate("{hall} seats up to {n} guests.",
                             {{"hall", json::string(h->textValue("name"))},
                              {"n", json::string(whole_number_text(capacity))}});
    }
    return std::nullopt;
}

std::optional<Badge> booking_status_badge(const Record& b, const RecordStore& store) {
    const std::string status = b.textValue("status");
    if (status == "Cancelled") return Badge{"Cancelled", hall_colours::grey};
    if (status == "Completed") {
        if (booking_balance(b, store) > 0) return Badge{"Balance due", hall_colours::red};
        return Badge{"Completed", hall_colours::green};
    }
    if (status == "Tentative") return Badge{"Tentative", hall_colours::orange};
    if (is_upcoming_within_days(b, 7))
        return Badge{translate("In {n} days", {{"n", json::value(*days_until_event(b))}}),
                     hall_colours::blue};
    return Badge{"Confirmed", hall_colours::teal};
}

Record& seed_insert_record(RecordStore& store, std::string_view tableKey, const json::object& values,
                           std::optional<std::string_view> numberPrefix) {
    Record record{std::string(tableKey), store.newId(), values};
    if (numberPrefix && record.textValue("number").empty())
        record.values["number"] = store.nextNumber(tableKey, *numberPrefix);
    std::string key = record.table, id = record.id;
    store.putRecord(std::move(record));
    return *store.recordById(key, id);
}

std::vector<const Record*> records_matching(const RecordStore& store, std::string_view tableKey,
                                            const std::function<bool(const Record&)>& accept) {
    std::vector<const Record*> out;
    if (const RecordTable* table = store.findTable(tableKey))
        for (const Record& r : *table)
            if (accept(r)) out.push_back(&r);
    return out;
}

void sort_by_date(std::vector<const Record*>& records, bool latestFirst) {
    std::stable_sort(records.begin(), records.end(), [latestFirst](const Record* a, const Record* b) {
        return latestFirst ? compare_by_date(*b, *a) < 0 : compare_by_date(*a, *b) < 0;
    });
}

} // namespace tessaly
