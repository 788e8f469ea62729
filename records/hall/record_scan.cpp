#include "records/hall/record_scan.h"

#include "records/hall/booking_rules.h"

namespace tessaly {

namespace {
constexpr std::string_view fieldKeys[RecordScan::fieldCount] = {
    "status",  "date", "guests", "rate",     "hallcharge", "extras", "discount", "amount",
    "booking", "slot", "hall",   "customer", "event",      "number", "phone"};
} // namespace

RecordScan::RecordScan()
    : today_(today_date()) {}

const json::value* RecordScan::value(const Record& record, Field field) {
    const json::object& values = record.values;
    const std::string_view key = fieldKeys[field];
    std::size_t& hint = hints_[field];
    const json::key_value_pair* entries = values.begin();
    std::size_t at = hint;
    if (at >= values.size() || !same_text(entries[at].key(), key)) {
        at = 0;
        while (at < values.size() && !same_text(entries[at].key(), key))
            ++at;
        if (at == values.size()) return nullptr;
        hint = at;
    }
    keyOffsets_[field] = entries[at].key().data() - reinterpret_cast<const char*>(entries);
    return &entries[at].value();
}

std::string RecordScan::text(const Record& record, Field field) {
    return text_of(value(record, field));
}

double RecordScan::numberOf(const Record& record, Field field) {
    const json::value* v = value(record, field);
    if (!v) return 0;
    if (v->is_double()) return finite_money(v->get_double());
    if (v->is_int64()) return double(v->get_int64());
    if (v->is_uint64()) return double(v->get_uint64());
    // Only a text can read as a number; the text form of anything else never does.
    if (!v->is_string()) return 0;
    return finite_money(parse_decimal(v->get_string()).value_or(0.0));
}

std::string_view RecordScan::dateText(const Record& record) {
    const json::value* v = value(record, date);
    return v && v->is_string() ? std::string_view(v->get_string()) : std::string_view();
}

std::optional<Date> RecordScan::dateOf(const Record& record) {
    // The first ten characters of a text of at least ten; a date key is ASCII, so counting bytes
    // instead of UTF-16 units changes nothing that reads as a date.
    std::string_view text = dateText(record);
    if (text.size() < 10) return std::nullopt;
    return parse_date_key(text.substr(0, 10));
}

bool RecordScan::hasStatus(const Record& record, std::string_view wanted) {
    const json::value* v = value(record, status);
    return v && v->is_string() && v->get_string() == wanted;
}

double RecordScan::bookingTotal(const Record& b) {
    double total = finite_money(numberOf(b, guests) * numberOf(b, rate));
    total = finite_money(total + numberOf(b, hallcharge));
    total = finite_money(total + numberOf(b, extras));
    return finite_money(total - numberOf(b, discount));
}

std::optional<long long> RecordScan::daysUntilEvent(const Record& record) {
    std::optional<Date> d = dateOf(record);
    if (!d) return std::nullopt;
    return days_between(today_, *d);
}

bool RecordScan::isNotCancelled(const Record& booking) {
    return !hasStatus(booking, "Cancelled");
}

const std::string& RecordScan::dayKey(long long days) {
    for (const auto& [d, key] : dayKeys_)
        if (d == days) return key;
    dayKeys_.emplace_back(days, date_key(add_days(today_, days)));
    return dayKeys_.back().second;
}

bool RecordScan::isDatedWithin(const Record& record, std::optional<long long> from,
                               std::optional<long long> to) {
    // Date keys sort as their dates: a text outside the window's keys is no date inside it, so
    // most records are turned away without reading their date.
    std::string_view text = dateText(record);
    if (text.size() < 10) return false;
    std::string_view key = text.substr(0, 10);
    if ((from && key < dayKey(*from)) || (to && key > dayKey(*to))) return false;
    std::optional<long long> until = daysUntilEvent(record);
    return until && (!from || *until >= *from) && (!to || *until <= *to);
}

bool RecordScan::isUpcomingWithinDays(const Record& booking, int days) {
    // The date first: most bookings fall outside the window, and their status is not read.
    if (!isDatedWithin(booking, 0, days)) return false;
    return !hasStatus(booking, "Cancelled") && !hasStatus(booking, "Completed");
}

bool RecordScan::isTodayOrPast(const Record& record) {
    return isDatedWithin(record, std::nullopt, 0);
}

bool RecordScan::isDateInLast30Days(const Record& record) {
    return isDatedWithin(record, -29, 0);
}

void RecordScan::prefetchRecord(const Record* record) const {
    prefetch_address(&record->values);
}

void RecordScan::prefetchEntries(const Record& record, std::initializer_list<Field> fields) const {
    // Only addresses are computed here: the size lies in the memory being asked for, and asking
    // for an address past the end, or one guessed wrong, does no harm.
    const json::key_value_pair* entries = record.values.begin();
    const char* base = reinterpret_cast<const char*>(entries);
    prefetch_address(entries);
    for (Field f : fields) {
        // An entry may straddle two cache lines: its value at the start, its key at the end.
        const char* entry = reinterpret_cast<const char*>(entries + hints_[f]);
        prefetch_address(entry);
        prefetch_address(entry + sizeof(json::key_value_pair) - 1);
        prefetch_address(base + keyOffsets_[f]);
    }
}

} // namespace tessaly
