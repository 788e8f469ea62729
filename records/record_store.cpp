#include "records/record_store.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace tessaly {

bool OrderedNameSet::insert(const std::string& name) {
    if (contains(name)) return false;
    names_.push_back(name);
    return true;
}

bool OrderedNameSet::contains(std::string_view name) const {
    return std::find(names_.begin(), names_.end(), name) != names_.end();
}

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

Record& RecordTable::put(Record record) {
    auto it = index_.find(std::string_view(record.id));
    if (it != index_.end()) {
        *it->second = std::move(record);
        return *it->second;
    }
    records_.push_back(std::move(record));
    auto last = std::prev(records_.end());
    index_.emplace(last->id, last);
    return *last;
}

bool RecordTable::remove(std::string_view id) {
    auto it = index_.find(id);
    if (it == index_.end()) return false;
    records_.erase(it->second);
    index_.erase(it);
    return true;
}

Record* RecordTable::find(std::string_view id) {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &*it->second;
}

const Record* RecordTable::find(std::string_view id) const {
    auto it = index_.find(id);
    return it == index_.end() ? nullptr : &*it->second;
}

RecordTable& RecordStore::tableRecords(std::string_view tableKey) {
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
        return s >= 0 && std::uint64_t(s) == u;
    }
    return *stored == wanted;
}

std::vector<const Record*> RecordStore::recordsWhere(std::string_view tableKey, std::string_view fieldKey,
                                                     const json::value& value) const {
    std::vector<const Record*> out;
    if (const RecordTable* t = findTable(tableKey))
        for (const Record& r : *t)
            if (values_equal(r.value(fieldKey), value)) out.push_back(&r);
    return out;
}

void RecordStore::putRecord(Record record) {
    std::string key = record.table;
    tableRecords(key).put(std::move(record));
    dirtyTables.insert(key);
}

void RecordStore::deleteRecord(const Record& record) {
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

std::string RecordStore::nextNumber(std::string_view tableKey, std::string_view prefix) {
    long long n = counter(tableKey) + 1;
    setCounter(tableKey, n);
    dirtyTables.insert(countersName);
    std::string digits = std::to_string(n);
    if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
    return std::string(prefix) + digits;
}

std::string to_base36(unsigned long long value) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out.push_back(digits[value % 36]);
        value /= 36;
    } while (value);
    std::reverse(out.begin(), out.end());
    return out;
}

std::string RecordStore::newId() {
    long long t = now_microseconds();
    long long s = idSequence++;
    return to_base36(static_cast<unsigned long long>(t)) + to_base36(static_cast<unsigned long long>(s));
}

std::optional<long long> counter_whole_part(const json::value& v) {
    if (v.is_int64()) return v.get_int64();
    if (v.is_uint64()) {
        if (v.get_uint64() > std::uint64_t(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(v.get_uint64());
    }
    if (v.is_double()) {
        double t = std::trunc(v.get_double());
        if (!(t >= -9.2e18 && t <= 9.2e18)) return std::nullopt;
        return static_cast<long long>(t);
    }
    return std::nullopt;
}

void put_table_rows(RecordTable& records, const std::string& tableKey, json::array& rows) {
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
