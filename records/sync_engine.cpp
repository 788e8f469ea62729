/*
 * Turns the store into a flat list of key and JSON text pairs for sync, takes such pairs from
 * other devices back in, and finds records that contradict each other. The snapshot joins table
 * and id with a slash, and the way back splits the key again, checks its table and only then
 * touches the store. Applied changes stay in memory with their names in the store's dirty set, for
 * a later save. The clash functions only read the store and can be called at any time between
 * changes.
 */
#include "records/sync_engine.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace tessaly {

namespace {

// Both views point into the key given to split_key, so that text must outlive them.
struct KeyParts {
    std::string_view table;
    std::string_view id;
};

// Table and id of a record key; record ids may hold "/" themselves, table keys never do.
std::optional<KeyParts> split_key(std::string_view key) {
    // The first slash decides: "bookings/a/b" gives "bookings" and "a/b". A key with no slash or
    // with nothing before it gives no parts, while an empty id after the slash is let through.
    std::size_t slash = key.find('/');
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    return KeyParts{key.substr(0, slash), key.substr(slash + 1)};
}

std::optional<long long> whole_number(const json::value& v) {
    if (v.is_int64()) return v.get_int64();
    if (v.is_uint64()) {
        // Anything larger would not fit the signed result of the cast below.
        if (v.get_uint64() > std::uint64_t(std::numeric_limits<long long>::max())) return std::nullopt;
        return static_cast<long long>(v.get_uint64());
    }
    if (v.is_double()) {
        double t = std::trunc(v.get_double());
        // Written as a negated range so that NaN, which fails both comparisons, is refused too.
        // The bounds lie just inside the range of a 64-bit integer, so the cast is defined; 7.9
        // gives 7 and -7.9 gives -7.
        if (!(t >= -9.2e18 && t <= 9.2e18)) return std::nullopt;
        return static_cast<long long>(t);
    }
    return std::nullopt;
}

bool numbers_records(const TableDefinition& table) {
    return table.numberPrefix.has_value();
}

// Both halves must be set, because the callers invoke clashKey and clashes without checking them
// again.
bool has_clash_rule(const TableDefinition& table) {
    return table.clashKey && table.clashes;
}

} // namespace

std::vector<RecordClash> find_record_clashes(const AppDefinition& definition, const RecordStore& store) {
    std::vector<RecordClash> out;
    for (const TableDefinition& table : definition.tables) {
        const RecordTable* records = store.findTable(table.key);
        if (!records) continue;
        if (numbers_records(table)) {
            std::unordered_map<std::string, const Record*> byNumber;
            byNumber.reserve(records->size());
            for (const Record& r : *records) {
                std::string number = r.textValue("number");
                if (number.empty()) continue;
                // emplace leaves an existing entry alone, so the map keeps the earliest holder: if
                // a, b and c share a number, the pairs are a-b and a-c, not b-c.
                auto [it, fresh] = byNumber.emplace(std::move(number), &r);
                if (!fresh) out.push_back({RecordClash::Kind::sameNumber, table.key, it->second->id, r.id});
            }
        }
        if (has_clash_rule(table)) {
            // Records that may clash share a key; a key's group is small (one hall on one day).
            // Each record with its place in the store.
            std::unordered_map<std::string, std::vector<std::pair<std::size_t, const Record*>>> groups;
            std::size_t place = 0;
            for (const Record& r : *records) {
                if (std::optional<std::string> key = table.clashKey(r))
                    groups[std::move(*key)].push_back({place, &r});
                ++place;
            }
            // Each pair carries the place of its first record, as the map yields groups in no
            // fixed order. A record sits in one group at most, so pairs with the same first record
            // are found together and the stable sort keeps them ordered by their second.
            std::vector<std::pair<std::size_t, RecordClash>> found;
            for (const auto& [key, group] : groups)
                for (std::size_t i = 0; i < group.size(); ++i)
                    for (std::size_t j = i + 1; j < group.size(); ++j)
                        if (table.clashes(*group[i].second, *group[j].second))
                            found.push_back({group[i].first,
                                             {RecordClash::Kind::doubleBooking, table.key,
                                              group[i].second->id, group[j].second->id}});
            // In the store's order, whatever the order of the groups.
            std::stable_sort(found.begin(), found.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            for (auto& f : found)
                out.push_back(std::move(f.second));
        }
    }
    return out;
}

bool record_clash_holds(const AppDefinition& definition, const RecordStore& store, const RecordClash& clash) {
    const TableDefinition* table = definition.table(clash.table);
    const Record* first = store.recordById(clash.table, clash.first);
    const Record* second = store.recordById(clash.table, clash.second);
    // Records may have been deleted since the clash was found. Two equal ids lead to the same
    // record, which cannot clash with itself.
    if (!table || !first || !second || first == second) return false;
    if (clash.kind == RecordClash::Kind::sameNumber) {
        const std::string number = first->textValue("number");
        return numbers_records(*table) && !number.empty() && number == second->textValue("number");
    }
    if (!has_clash_rule(*table)) return false;
    std::optional<std::string> key = table->clashKey(*first);
    // Repeats the conditions of the search: both records need the same key before clashes is
    // asked, and it gets them in the same order as there.
    return key && key == table->clashKey(*second) && table->clashes(*first, *second);
}

SyncLocalData::SyncLocalData(const AppDefinition& definition, RecordStore& store)
    : definition_(definition)
    , store_(store) {}

std::vector<std::pair<std::string, std::string>> SyncLocalData::build_sync_snapshot() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const TableDefinition& table : definition_.tables) {
        // tableRecords adds an empty table when the store has none, which is why building a
        // snapshot is not const.
        const RecordTable& records = store_.tableRecords(table.key);
        for (const Record& r : records) {
            std::string key;
            key.reserve(table.key.size() + 1 + r.id.size());
            key.append(table.key).push_back('/');
            key.append(r.id);
            out.emplace_back(std::move(key), to_json_text(r.values));
        }
    }
    // Settings and counters travel as one entry each, not one per value.
    out.emplace_back("_settings/all", to_json_text(store_.settings));
    out.emplace_back("_counters/all", to_json_text(store_.countersJson()));
    return out;
}

std::vector<RecordClash> SyncLocalData::find_clashes() const {
    return find_record_clashes(definition_, store_);
}

// Decides by the table part alone, so a record that is not stored here yet also counts as local
// data.
bool SyncLocalData::names_local_data(std::string_view key) const {
    std::optional<KeyParts> parts = split_key(key);
    if (!parts) return false;
    if (parts->table == RecordStore::settingsName || parts->table == RecordStore::countersName) return true;
    return definition_.table(parts->table) != nullptr;
}

bool SyncLocalData::apply_remote_change(std::string_view key, const std::optional<std::string>& json) {
    if (!names_local_data(key)) return false;
    // names_local_data has already split this key, so the optional holds a value here.
    KeyParts parts = *split_key(key);
    std::optional<json::object> values;
    // An absent text leaves values empty, which means a deletion below. A text that cannot be used
    // returns before the store is touched, so it is never mistaken for one.
    if (json) {
        std::optional<json::value> decoded = parse_json_text(*json);
        if (!decoded || !decoded->is_object()) return false;
        values = std::move(decoded->get_object());
    }
    if (parts.table == RecordStore::settingsName) {
        // The incoming object replaces all settings at once; a deletion leaves them as they are.
        if (values) store_.settings = std::move(*values);
        store_.dirtyTables.insert(RecordStore::settingsName);
    } else if (parts.table == RecordStore::countersName) {
        if (values) {
            for (const auto& kv : *values) {
                std::optional<long long> n = whole_number(kv.value());
                // Counters only move up: with 41 here, an incoming 57 is taken and an incoming 12
                // ignored. Lowering one could let numbers already drawn be handed out again.
                if (n && store_.counter(kv.key()) < *n) store_.setCounter(kv.key(), *n);
            }
        }
        store_.dirtyTables.insert(RecordStore::countersName);
    } else {
        std::string table(parts.table);
        RecordTable& records = store_.tableRecords(table);
        if (!values) {
            // The result is not looked at: the table is marked as changed whether or not the
            // record was here.
            records.remove(parts.id);
        } else {
            // A record's values never hold its id.
            if (auto it = values->find("id"); it != values->end()) values->stable_erase(it);
            // The id comes from the key, and the incoming values replace the record's old ones as
            // a whole, with no merging field by field.
            records.put(Record{table, std::string(parts.id), std::move(*values)});
        }
        store_.dirtyTables.insert(table);
    }
    return true;
}

} // namespace tessaly
