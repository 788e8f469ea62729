/*
 * Keeps records in memory by table, finds them by id or field value, and draws new record numbers
 * and ids. Beside its records a table has an id index, a list of pointers in order and the highest
 * number per prefix; the last two are rebuilt on demand after a change that could make them wrong.
 * putRecord and deleteRecord also forget remembered query answers and mark the table dirty.
 */
#include "records/record_store.h"

#include "records/errors.h"
#include "records/translation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace tessaly {

bool OrderedNameSet::insert(const std::string& name) {
    if (contains(name)) return false;
    names_.push_back(name);
    return true;
}

bool OrderedNameSet::contains(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

// The index and the order list point at a table's own records, so they cannot be copied over; put
// builds them anew for the copies.
RecordTable::RecordTable(const RecordTable& other) {
    for (const auto& r : other.records_)
        put(r);
}

RecordTable& RecordTable::operator=(const RecordTable& other) {
    if (this != &other) {
        RecordTable copy(other);
        *this = std::move(copy);
    }
    return *this;
}

namespace {
bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The value of a run of digits with at most 18 significant ones; nothing for longer runs,
// which no counter reaches.
std::optional<long long> digits_value(std::string_view digits) {
    std::size_t first = digits.find_first_not_of('0');
    if (first == std::string_view::npos) return 0;
    // Leading zeros don't count: "0042" is 42. Eighteen digits stay below 10^18 and fit a long
    // long, so the loop cannot overflow.
    if (digits.size() - first > 18) return std::nullopt;
    long long v = 0;
    for (char c : digits.substr(first))
        v = v * 10 + (c - '0');
    return v;
}

// The view points into the record and is good only until that text changes. A "number" stored as a
// JSON number counts as no text.
std::string_view number_text(const Record& record) {
    const json::value* v = record.value("number");
    return v && v->is_string() ? std::string_view(v->get_string()) : std::string_view();
}
} // namespace

// Splits the text before its last run of digits and keeps the highest value per prefix: "INV-0042"
// raises "INV-" to at least 42, and "2026" counts under the empty prefix. Texts that don't end in
// a digit are left out.
void RecordTable::note_number(NumberMap& numbers, const Record& record) {
    std::string_view text = number_text(record);
    std::size_t start = text.size();
    while (start > 0 && is_digit(text[start - 1]))
        --start;
    if (start == text.size()) return;
    std::optional<long long> n = digits_value(text.substr(start));
    if (!n) return;
    std::string_view prefix = text.substr(0, start);
    auto it = numbers.find(prefix);
    if (it == numbers.end())
        numbers.emplace(std::string(prefix), *n);
    else if (*n > it->second)
        it->second = *n;
}

// For the prefix "A1" the number "A10042" means 42, but the map has it as 10042 under "A"; hence
// the separate scan. Without a matching record the result is 0.
long long RecordTable::highestNumber(std::string_view prefix) const {
    if (!prefix.empty() && is_digit(prefix.back())) {
        // Such a prefix is not where a number's last run of digits begins: look at each record.
        long long highest = 0;
        for (const Record& r : records_) {
            std::string_view text = number_text(r);
            if (text.size() <= prefix.size() || text.substr(0, prefix.size()) != prefix) continue;
            std::string_view digits = text.substr(prefix.size());
            if (std::all_of(digits.begin(), digits.end(), is_digit))
                highest = std::max(highest, digits_value(digits).value_or(0));
        }
        return highest;
    }
    if (!highestNumbers_) {
        highestNumbers_.emplace();
        for (const Record& r : records_)
            note_number(*highestNumbers_, r);
    }
    auto it = highestNumbers_->find(prefix);
    return it == highestNumbers_->end() ? 0 : it->second;
}

// Adds the record, or replaces the one with the same id in its old place. Pointers and iterators
// are kept across insertions, which needs a container whose elements never move.
Record& RecordTable::put(Record record) {
    auto it = index_.find(std::string_view(record.id));
    if (it != index_.end()) {
        // The map holds only maxima, so a number that goes away could leave one too high. The old
        // text must be compared before the assignment below overwrites it.
        if (highestNumbers_ && number_text(*it->second) != number_text(record)) highestNumbers_.reset();
        *it->second = std::move(record);
        if (highestNumbers_) note_number(*highestNumbers_, *it->second);
        return *it->second;
    }
    records_.push_back(std::move(record));
    auto last = std::prev(records_.end());
    index_.emplace(last->id, last);
    // An invalid order list stays empty until inOrder fills it; adding here would put this record
    // in twice.
    if (orderValid_) order_.push_back(&*last);
    if (highestNumbers_) note_number(*highestNumbers_, *last);
    return *last;
}

bool RecordTable::remove(std::string_view id) {
    auto it = index_.find(id);
    if (it == index_.end()) return false;
    if (!number_text(*it->second).empty()) highestNumbers_.reset();
    orderValid_ = false;
    order_.clear();
    records_.erase(it->second);
    index_.erase(it);
    return true;
}

void RecordTable::reserve(std::size_t count) {
    index_.reserve(count);
    if (orderValid_) order_.reserve(count);
}

const std::vector<const Record*>& RecordTable::inOrder() const {
    if (!orderValid_) {
        order_.reserve(records_.size());
        for (const Record& r : records_)
            order_.push_back(&r);
        orderValid_ = true;
    }
    return order_;
}

Record* RecordTable::find(std::string_view id) {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &*it->second;
}

const Record* RecordTable::find(std::string_view id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &*it->second;
}

// A missing table is created empty at the end; findTable and recordById look without adding one.
RecordTable& RecordStore::tableRecords(std::string_view tableKey) {
    memo_.answers.clear(); // the caller may change the table
    for (auto& [key, table] : tables)
        if (key == tableKey) return table;
    tables.emplace_back(std::string(tableKey), RecordTable{});
    return tables.back().second;
}

const RecordTable* RecordStore::findTable(std::string_view tableKey) const {
    for (const auto& [key, table] : tables)
        if (key == tableKey) return &table;
    return nullptr;
}

const Record* RecordStore::recordById(std::string_view tableKey, std::string_view id) const {
    const RecordTable* t = findTable(tableKey);
    return t ? t->find(id) : nullptr;
}

Record* RecordStore::recordById(std::string_view tableKey, std::string_view id) {
    return const_cast<Record*>(std::as_const(*this).recordById(tableKey, id));
}

std::vector<Record> RecordStore::recordsOf(std::string_view tableKey) const {
    std::vector<Record> out;
    if (const RecordTable* t = findTable(tableKey)) out.assign(t->begin(), t->end());
    return out;
}

// An absent field equals a wanted null. If either number is a double, both are compared as
// doubles, so 1 equals 1.0.
bool values_equal(const json::value* stored, const json::value& wanted) {
    if (!stored) return wanted.is_null();
    if (stored->is_number() && wanted.is_number()) {
        if (stored->is_double() || wanted.is_double())
            return stored->to_number<double>() == wanted.to_number<double>();
        if (stored->is_int64() && wanted.is_int64()) return stored->get_int64() == wanted.get_int64();
        if (stored->is_uint64() && wanted.is_uint64()) return stored->get_uint64() == wanted.get_uint64();
        // One signed, one unsigned: equal only when both are non-negative and the same.
        std::int64_t s = stored->is_int64() ? stored->get_int64() : wanted.get_int64();
        std::uint64_t u = stored->is_uint64() ? stored->get_uint64() : wanted.get_uint64();
        // Without the sign test, -1 would turn into 18446744073709551615 and equal that unsigned
        // value.
        return s >= 0 && std::uint64_t(s) == u;
    }
    return *stored == wanted;
}

// Scans the whole table, unless a RememberedQueries object is alive and the same question is still
// remembered. The pointers are good only while their records remain in the table.
std::vector<const Record*> RecordStore::recordsWhere(std::string_view tableKey, std::string_view fieldKey,
                                                     const json::value& value) const {
    std::string question;
    // The zero bytes keep the parts apart, so table "ab" with field "c" and table "a" with field
    // "bc" are different questions.
    if (memo_.scopes > 0) {
        // Values that are equal but written differently (1 and 1.0) are only asked twice.
        question.append(tableKey).append(1, '\0').append(fieldKey).append(1, '\0').append(
            json::serialize(value));
        if (auto it = memo_.answers.find(question); it != memo_.answers.end()) return it->second;
    }
    std::vector<const Record*> out;
    if (const RecordTable* t = findTable(tableKey))
        for (const Record& r : *t)
            if (values_equal(r.value(fieldKey), value)) out.push_back(&r);
    if (memo_.scopes > 0) memo_.answers.emplace(std::move(question), out);
    return out;
}

RememberedQueries::RememberedQueries(const RecordStore& store)
    : store_(store) {
    ++store_.memo_.scopes;
}

RememberedQueries::~RememberedQueries() {
    // Scopes may nest; only the last one to end clears the answers, so an inner one doesn't take
    // them from an outer one.
    if (--store_.memo_.scopes == 0) store_.memo_.answers.clear();
}

void RecordStore::putRecord(Record record) {
    memo_.answers.clear();
    std::string key = record.table;
    tableRecords(key).put(std::move(record));
    dirtyTables.insert(key);
}

void RecordStore::deleteRecord(const Record& record) {
    memo_.answers.clear();
    std::string key = record.table, id = record.id; // the record may live in the table itself
    tableRecords(key).remove(id);
    dirtyTables.insert(key);
}

long long RecordStore::counter(std::string_view tableKey) const {
    for (const auto& [key, value] : counters)
        if (key == tableKey) return value;
    return 0;
}

void RecordStore::setCounter(std::string_view tableKey, long long value) {
    for (auto& [key, v] : counters)
        if (key == tableKey) {
            v = value;
            return;
        }
    counters.emplace_back(std::string(tableKey), value);
}

json::object RecordStore::countersJson() const {
    json::object out;
    for (const auto& [key, value] : counters)
        out.emplace(key, value);
    return out;
}

CounterReading read_counter(const json::value& v) {
    using Fault = CounterReading::Fault;
    if (v.is_int64()) {
        std::int64_t n = v.get_int64();
        if (n > maxRecordCounter || n < -maxRecordCounter) return {Fault::outOfRange};
        return {Fault::none, n};
    }
    if (v.is_uint64()) {
        if (v.get_uint64() > std::uint64_t(maxRecordCounter)) return {Fault::outOfRange};
        return {Fault::none, static_cast<long long>(v.get_uint64())};
    }
    if (v.is_double()) {
        // The fraction is dropped toward zero: 12.9 gives 12, -3.7 gives -3.
        double whole = std::trunc(v.get_double());
        // Written as a negated <= so that NaN, for which the comparison is false, is refused as
        // well.
        if (!(std::fabs(whole) <= double(maxRecordCounter))) return {Fault::outOfRange};
        // 999,999,999,999,999,999 rounds up to 1e18 as a double: the one whole double just above.
        if (std::fabs(whole) == 1e18) return {Fault::outOfRange};
        return {Fault::none, static_cast<long long>(whole)};
    }
    return {Fault::notANumber};
}

// Continues from the larger of the counter and the highest stored number: counter 7 and a stored
// "INV-0012" give "INV-0013". The counter belongs to the table, not the prefix, so a new prefix
// goes on from it.
std::string RecordStore::nextNumber(std::string_view tableKey, std::string_view prefix) {
    long long last = counter(tableKey);
    if (const RecordTable* t = findTable(tableKey)) last = std::max(last, t->highestNumber(prefix));
    if (last >= maxRecordCounter)
        throw StateError(translate("No further record numbers can be drawn for this table."));
    long long n = last + 1;
    setCounter(tableKey, n);
    dirtyTables.insert(countersName);
    std::string digits = std::to_string(n);
    // Four digits are a minimum: 13 becomes "0013", 12345 stays whole.
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return std::string(prefix) + digits;
}

std::string to_base36(unsigned long long value) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    // The loop runs at least once so that zero gives "0" and not an empty text. Digits come out
    // lowest first, hence the reverse: 36 is "10".
    do {
        out.push_back(digits[value % 36]);
        value /= 36;
    } while (value);
    std::reverse(out.begin(), out.end());
    return out;
}

// The sequence part tells apart ids drawn within the same microsecond.
std::string RecordStore::newId() {
    long long t = now_microseconds();
    long long s = idSequence++;
    return to_base36(static_cast<unsigned long long>(t)) + to_base36(static_cast<unsigned long long>(s));
}

std::optional<long long> counter_whole_part(const json::value& v) {
    CounterReading n = read_counter(v);
    if (n.fault != CounterReading::Fault::none) return std::nullopt;
    return n.value;
}

// Moves the objects out of the rows, so the caller must not read them afterwards. Elements that
// are no objects are skipped, and a row whose id is already there replaces that record. Rows
// without an id all get "null" and so replace one another.
void put_table_rows(RecordTable& records, const std::string& tableKey, json::array& rows) {
    records.reserve(records.size() + rows.size());
    for (json::value& element : rows) {
        if (!element.is_object()) continue;
        json::object& object = element.get_object();
        auto idIt = object.find("id");
        std::string id = idIt == object.end() ? "null" : value_text_form(idIt->value());
        if (idIt != object.end()) object.stable_erase(idIt); // erase() would reorder the values
        records.put(Record{tableKey, std::move(id), std::move(object)});
    }
}

} // namespace tessaly
