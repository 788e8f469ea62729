#include "records/sync_engine.h"

#include <cmath>
#include <limits>

namespace tessaly {

namespace {

struct KeyParts {
    std::string_view table;
    std::string_view id;
};

// Table and id of a record key; record ids may hold "/" themselves, table keys never do.
std::optional<KeyParts> split_key(std::string_view key) {
    std::size_t slash = key.find('/');
    if (slash == std::string_view::npos || slash == 0) return std::nullopt;
    return KeyParts{key.substr(0, slash), key.substr(slash + 1)};
}

std::optional<long long> whole_number(const json::value& v) {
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

} // namespace

SyncLocalData::SyncLocalData(const AppDefinition& definition, RecordStore& store)
    : definition_(definition)
    , store_(store) {}

std::vector<std::pair<std::string, std::string>> SyncLocalData::build_sync_snapshot() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const TableDefinition& table : definition_.tables) {
        const RecordTable& records = store_.tableRecords(table.key);
        for (const Record& r : records) {
            std::string key;
            key.reserve(table.key.size() + 1 + r.id.size());
            key.append(table.key).push_back('/');
            key.append(r.id);
            out.emplace_back(std::move(key), to_json_text(r.values));
        }
    }
    out.emplace_back("_settings/all", to_json_text(store_.settings));
    out.emplace_back("_counters/all", to_json_text(store_.countersJson()));
    return out;
}

bool SyncLocalData::names_local_data(std::string_view key) const {
    std::optional<KeyParts> parts = split_key(key);
    if (!parts) return false;
    if (parts->table == RecordStore::settingsName || parts->table == RecordStore::countersName) return true;
    return definition_.table(parts->table) != nullptr;
}

bool SyncLocalData::apply_remote_change(std::string_view key, const std::optional<std::string>& json) {
    if (!names_local_data(key)) return false;
    KeyParts parts = *split_key(key);
    std::optional<json::object> values;
    if (json) {
        std::optional<json::value> decoded = parse_json_text(*json);
        if (!decoded || !decoded->is_object()) return false;
        values = std::move(decoded->get_object());
    }
    if (parts.table == RecordStore::settingsName) {
        if (values) store_.settings = std::move(*values);
        store_.dirtyTables.insert(RecordStore::settingsName);
    } else if (parts.table == RecordStore::countersName) {
        if (values) {
            for (const auto& kv : *values) {
                std::optional<long long> n = whole_number(kv.value());
                if (n && store_.counter(kv.key()) < *n) store_.setCounter(kv.key(), *n);
            }
        }
        store_.dirtyTables.insert(RecordStore::countersName);
    } else {
        std::string table(parts.table);
        RecordTable& records = store_.tableRecords(table);
        if (!values) {
            records.remove(parts.id);
        } else {
            // A record's values never hold its id.
            if (auto it = values->find("id"); it != values->end()) values->stable_erase(it);
            records.put(Record{table, std::string(parts.id), std::move(*values)});
        }
        store_.dirtyTables.insert(table);
    }
    return true;
}

} // namespace tessaly
