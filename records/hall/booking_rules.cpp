#include "records/hall/booking_rules.h"

#include "records/hall/record_scan.h"
#include "records/record_store.h"
#include "records/translation.h"

#include <QHashFunctions>
#include <algorithm>
#include <array>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory_resource>
#include <utility>

namespace tessaly {

double finite_money(double x) {
    if (std::isnan(x)) return 0;
    if (std::isinf(x)) return std::copysign(std::numeric_limits<double>::max(), x);
    return x;
}

namespace {
double number_of(const Record& r, std::string_view key) {
    return finite_money(r.numberValue(key));
}

double sum_of_amounts(const RecordStore& store, std::string_view tableKey, const Record& booking) {
    double sum = 0;
    for (const Record* r : store.recordsWhere(tableKey, "booking", json::value(booking.id)))
        sum = finite_money(sum + number_of(*r, "amount"));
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
    double total = finite_money(number_of(b, "guests") * number_of(b, "rate"));
    total = finite_money(total + number_of(b, "hallcharge"));
    total = finite_money(total + number_of(b, "extras"));
    return finite_money(total - number_of(b, "discount"));
}

namespace {
// Never 0, which marks a free slot.
std::size_t hash_of(std::string_view id) {
    return std::hash<std::string_view>{}(id) | 1;
}

// Room for the count at a load of at most two thirds.
std::size_t capacity_for(std::size_t count) {
    std::size_t capacity = 16;
    while (2 * capacity < 3 * count)
        capacity *= 2;
    return capacity;
}
} // namespace

void AmountsByBooking::rehash(std::size_t capacity) {
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(capacity));
    mask_ = capacity - 1;
    for (const Slot& slot : old)
        if (slot.hash) {
            std::size_t i = slot.hash & mask_;
            while (slots_[i].hash)
                i = (i + 1) & mask_;
            slots_[i] = slot;
        }
}

AmountsByBooking::Slot& AmountsByBooking::slotFor(std::string_view id, std::size_t hash) {
    std::size_t i = hash & mask_;
    while (slots_[i].hash &&
           (slots_[i].hash != hash ||
            !same_text(std::string_view(ids_).substr(slots_[i].idStart, slots_[i].idSize), id)))
        i = (i + 1) & mask_;
    return slots_[i];
}

AmountsByBooking::Slot& AmountsByBooking::insert(Slot& free, std::string_view id, std::size_t hash) {
    Slot* slot = &free;
    if (3 * (used_ + 1) > 2 * slots_.size()) {
        rehash(2 * slots_.size());
        slot = &slotFor(id, hash);
    }
    *slot = {hash, 0.0, std::uint32_t(ids_.size()), std::uint32_t(id.size())};
    ids_.append(id);
    ++used_;
    return *slot;
}

const AmountsByBooking::Slot* AmountsByBooking::find(std::string_view id) const {
    if (slots_.empty()) return nullptr;
    std::size_t hash = hash_of(id);
    for (std::size_t i = hash & mask_; slots_[i].hash; i = (i + 1) & mask_)
        if (slots_[i].hash == hash &&
            same_text(std::string_view(ids_).substr(slots_[i].idStart, slots_[i].idSize), id))
            return &slots_[i];
    return nullptr;
}

void AmountsByBooking::add(const RecordStore& store, std::string_view tableKey, bool onlyKnownBookings) {
    // Each payment is read a few records before its turn, when its values have arrived, and its
    // slot asked for; at its turn only the sum is added. The first and last few are read at their
    // turn.
    struct Read {
        const Record* record = nullptr;
        std::string_view id;
        std::size_t hash = 0; // 0: no reference to a booking
        double amount = 0;
    };
    RecordScan scan;
    auto read = [&scan](const Record& r) {
        Read out{&r};
        // Only a text equals a booking's id, as in RecordStore::recordsWhere.
        const json::value* ref = scan.value(r, RecordScan::booking);
        if (!ref || !ref->is_string()) return out;
        out.id = ref->get_string();
        out.hash = hash_of(out.id);
        out.amount = scan.numberOf(r, RecordScan::amount);
        return out;
    };
    constexpr std::size_t ringSize = 16; // more than RecordScan reads ahead
    Read ring[ringSize];
    std::size_t readCount = 0, addCount = 0;
    scan.each(
        store.findTable(tableKey), {RecordScan::booking, RecordScan::amount},
        [&](const Record& r) {
            // The first few records were not read ahead.
            bool early = addCount < readCount && ring[addCount % ringSize].record == &r;
            Read now = early ? ring[addCount++ % ringSize] : read(r);
            if (!now.hash) return;
            Slot* slot = &slotFor(now.id, now.hash);
            if (!slot->hash) {
                if (onlyKnownBookings) return;
                slot = &insert(*slot, now.id, now.hash);
            }
            slot->sum = finite_money(slot->sum + now.amount);
        },
        [&](const Record& r) {
            Read& next = ring[readCount++ % ringSize];
            next = read(r);
            if (next.hash) prefetch_address(&slots_[next.hash & mask_]);
        });
}

AmountsByBooking::AmountsByBooking(const RecordStore& store, std::string_view tableKey) {
    const RecordTable* bookings = store.findTable("bookings");
    rehash(capacity_for(bookings ? bookings->size() : 0));
    add(store, tableKey, false);
}

AmountsByBooking::AmountsByBooking(const RecordStore& store, std::string_view tableKey,
                                   const std::vector<const Record*>& bookings) {
    rehash(capacity_for(bookings.size()));
    for (const Record* b : bookings) {
        std::size_t hash = hash_of(b->id);
        Slot& slot = slotFor(b->id, hash);
        if (!slot.hash) insert(slot, b->id, hash);
    }
    add(store, tableKey, true);
}

double AmountsByBooking::of(const Record& booking) const {
    const Slot* slot = find(booking.id);
    return slot ? slot->sum : 0.0;
}

void AmountsByBooking::prefetch(const Record& booking) const {
    if (!slots_.empty()) prefetch_address(&slots_[hash_of(booking.id) & mask_]);
}

double booking_paid_total(const Record& booking, const RecordStore& store) {
    return sum_of_amounts(store, "payments", booking);
}

double booking_balance(const Record& booking, const RecordStore& store) {
    return finite_money(booking_total(booking) - booking_paid_total(booking, store));
}

double event_costs_of_booking(const Record& booking, const RecordStore& store) {
    return sum_of_amounts(store, "expenses", booking);
}

double booking_profit(const Record& booking, const RecordStore& store) {
    return finite_money(booking_total(booking) - event_costs_of_booking(booking, store));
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

namespace {
// Two bookings of one hall and date collide in these slots: "Full day" takes every slot.
bool slots_collide(std::string_view a, std::string_view b) {
    return a == b || a == "Full day" || b == "Full day";
}

// The booking's hall when it seats fewer guests than the booking brings.
const Record* hall_over_capacity(const Record& b, const RecordStore& store) {
    const Record* h = store.recordById("halls", b.textValue("hall"));
    if (!h) return nullptr;
    const double capacity = h->numberValue("capacity");
    return capacity > 0 && b.numberValue("guests") > capacity ? h : nullptr;
}

// Texts of a file being imported are hashed with a seed of this process, so that texts made to
// collide cannot turn each lookup into a walk.
struct SeededHash {
    using is_transparent = void;
    SeededHash()
        : seed(QHashSeed::globalSeed()) {}
    std::size_t operator()(std::string_view text) const noexcept {
        return qHash(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())), seed);
    }
    std::size_t seed;
};

// The bookings that are not cancelled, by hall and date and by hall, date and slot, and the halls
// that limit their guests, for judging many new bookings in turn.
class NewBookingsCheck final : public NewRecordsCheck {
public:
    enum Reason { doubleBooked, overCapacity };

    explicit NewBookingsCheck(const RecordStore& store) {
        if (const RecordTable* halls = store.findTable("halls"))
            for (const Record& h : *halls)
                if (const double capacity = h.numberValue("capacity"); capacity > 0)
                    capacities_.emplace(kept(h.id), capacity);
        if (const RecordTable* bookings = store.findTable("bookings")) {
            days_.reserve(bookings->size());
            slots_.reserve(bookings->size());
            for (const Record& b : *bookings) {
                const Fields f = fields(b);
                if (f.status != "Cancelled") take(f, days_.find(day_key(f)));
            }
        }
    }

    std::optional<int> admit(const Record& b) override {
        const Fields f = fields(b);
        if (f.status == "Cancelled") return std::nullopt; // never refused, and it blocks nothing
        const auto day = days_.find(day_key(f));
        // Some booking of that hall and date: it collides when either takes the full day, or both
        // the same slot.
        if (day != days_.end() && (day->second || f.slot == "Full day" || slots_.contains(slot_key(f))))
            return doubleBooked;
        // As hall_over_capacity has it.
        if (const auto hall = capacities_.find(f.hall);
            hall != capacities_.end() && b.numberValue("guests") > hall->second)
            return overCapacity;
        take(f, day);
        return std::nullopt;
    }

    std::string describe(int reason, std::size_t n) const override {
        const TranslateArgs count = {{"n", json::value(static_cast<std::uint64_t>(n))}};
        return reason == doubleBooked ? translate("{n} double-booked", count)
                                      : translate("{n} with more guests than the hall seats", count);
    }

private:
    // The texts that the rule compares, as textValue gives them; viewed where the value is a text.
    struct Fields {
        std::string_view status, hall, date, slot;
    };
    // One pass over the values finds all four.
    Fields fields(const Record& b) {
        Fields f;
        for (const auto& member : b.values) {
            const std::string_view key = member.key();
            if (key == "status")
                f.status = text(member.value(), others_[0]);
            else if (key == "hall")
                f.hall = text(member.value(), others_[1]);
            else if (key == "date")
                f.date = text(member.value(), others_[2]);
            else if (key == "slot")
                f.slot = text(member.value(), others_[3]);
        }
        return f;
    }
    static std::string_view text(const json::value& v, std::string& other) {
        if (v.is_string()) return v.get_string();
        return other = text_of(&v);
    }

    // The parts of a key, each after its length (in four bytes), so that no part's text can pass for
    // a border.
    static void append_part(std::string& key, std::string_view part) {
        const auto size = static_cast<std::uint32_t>(part.size());
        const std::size_t at = key.size();
        key.resize(at + sizeof size + part.size());
        std::memcpy(key.data() + at, &size, sizeof size);
        if (!part.empty())
            std::memcpy(key.data() + at + sizeof size, part.data(), part.size()); // absent: no data
    }
    // The key of the hall and date, and after it that of the hall, date and slot.
    std::string_view day_key(const Fields& f) {
        dayKey_.clear();
        append_part(dayKey_, f.hall);
        append_part(dayKey_, f.date);
        return dayKey_;
    }
    std::string_view slot_key(const Fields& f) {
        slotKey_ = dayKey_;
        append_part(slotKey_, f.slot);
        return slotKey_;
    }

    using Days = boost::unordered_flat_map<std::string_view, bool, SeededHash>;

    // Counts a booking in that is not cancelled, whose day_key was made last; `day` is where days_ has
    // its hall and date, if it does.
    void take(const Fields& f, Days::iterator day) {
        // A booking taken has a free slot (else it would be refused); only stored bookings that already
        // collide bring a slot twice, and then a few bytes of the arena go unused.
        if (day == days_.end()) day = days_.emplace(kept(dayKey_), false).first;
        day->second = day->second || f.slot == "Full day";
        slots_.insert(kept(slot_key(f)));
    }

    // A lasting copy of a key, in one arena: tens of thousands of short keys, freed together.
    std::string_view kept(std::string_view key) {
        char* copy = static_cast<char*>(arena_.allocate(key.size(), 1));
        if (!key.empty()) std::memcpy(copy, key.data(), key.size());
        return {copy, key.size()};
    }

    std::pmr::monotonic_buffer_resource arena_;
    // The keys view the arena, which outlives them.
    Days days_;                                                     // hall and date → a full day is taken
    boost::unordered_flat_set<std::string_view, SeededHash> slots_; // hall, date and slot
    boost::unordered_flat_map<std::string_view, double, SeededHash> capacities_; // hall id → its seats
    std::string dayKey_, slotKey_;                                               // the keys being made
    std::array<std::string, 4> others_; // the texts of values that are no texts
};
} // namespace

std::optional<std::string> booking_clash_key(const Record& booking) {
    if (!is_not_cancelled(booking)) return std::nullopt;
    std::string key = booking.textValue("hall");
    key += '\n';
    key += booking.textValue("date");
    return key;
}

bool bookings_double_book(const Record& a, const Record& b) {
    return a.id != b.id && is_not_cancelled(a) && is_not_cancelled(b) &&
           a.textValue("hall") == b.textValue("hall") && a.textValue("date") == b.textValue("date") &&
           slots_collide(a.textValue("slot"), b.textValue("slot"));
}

std::optional<std::string> validate_booking(const Record& b, const RecordStore& store) {
    if (b.textValue("status") == "Cancelled") return std::nullopt;
    const std::string hall = b.textValue("hall"), date = b.textValue("date"), slot = b.textValue("slot");
    if (const RecordTable* bookings = store.findTable("bookings")) {
        for (const Record& o : *bookings) {
            if (o.id == b.id || !is_not_cancelled(o)) continue;
            if (o.textValue("hall") != hall || o.textValue("date") != date) continue;
            if (!slots_collide(o.textValue("slot"), slot)) continue;
            return translate("This hall is already booked for that date and slot ({who}).",
                             {{"who", json::string(o.textValue("number") + " " + o.textValue("customer"))}});
        }
    }
    if (const Record* h = hall_over_capacity(b, store))
        return translate("{hall} seats up to {n} guests.",
                         {{"hall", json::string(h->textValue("name"))},
                          {"n", json::string(whole_number_text(h->numberValue("capacity")))}});
    return std::nullopt;
}

std::unique_ptr<NewRecordsCheck> new_bookings_check(const RecordStore& store) {
    return std::make_unique<NewBookingsCheck>(store);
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
