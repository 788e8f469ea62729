#pragma once

#include "records/record.h"

#include <list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly {

// A set of names that keeps the order of first insertion.
class OrderedNameSet {
public:
    bool insert(const std::string& name);
    bool contains(std::string_view name) const;
    void clear() { names_.clear(); }
    bool empty() const { return names_.empty(); }
    std::size_t size() const { return names_.size(); }
    const std::vector<std::string>& names() const { return names_; }
    auto begin() const { return names_.begin(); }
    auto end() const { return names_.end(); }

private:
    std::vector<std::string> names_;
};

// The records of one table by id, in insertion order. Putting a record under an id that is
// present replaces it in its old place. References to records stay valid until they are removed.
class RecordTable {
public:
    RecordTable() = default;
    RecordTable(const RecordTable& other);
    RecordTable& operator=(const RecordTable& other);
    RecordTable(RecordTable&&) noexcept = default;
    RecordTable& operator=(RecordTable&&) noexcept = default;

    Record& put(Record record);
    bool remove(std::string_view id);
    // Room for this many records, so that filling a table from a file does not rehash its index.
    void reserve(std::size_t count);
    Record* find(std::string_view id);
    const Record* find(std::string_view id) const;
    bool contains(std::string_view id) const { return find(id) != nullptr; }
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }

    auto begin() { return records_.begin(); }
    auto end() { return records_.end(); }
    auto begin() const { return records_.begin(); }
    auto end() const { return records_.end(); }

    // The records in table order as one array, so that a pass over a large table can read ahead
    // (walking the list waits on memory at every step). Rebuilt on first use after a removal.
    const std::vector<const Record*>& inOrder() const;

    // The highest record number of the form prefix + digits ("BK-0042", "BK-10000") among the
    // table's records, or 0. Found in one pass when first asked, then kept up to date as records
    // are added, so that drawing many numbers (an import) stays linear in the table's size.
    long long highestNumber(std::string_view prefix) const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    using NumberMap = std::unordered_map<std::string, long long, Hash, std::equal_to<>>;
    static void note_number(NumberMap& numbers, const Record& record);
    std::list<Record> records_;
    std::unordered_map<std::string, std::list<Record>::iterator, Hash, std::equal_to<>> index_;
    // The text before a number's last run of digits → the highest value of that run; nothing
    // until asked, and again after a record that carried a number was removed or renumbered.
    mutable std::optional<NumberMap> highestNumbers_;
    mutable std::vector<const Record*> order_;
    mutable bool orderValid_ = true;
};

// The largest counter the store keeps: a number drawn after it still fits (18 digits).
inline constexpr long long maxRecordCounter = 999'999'999'999'999'999;

// A value of the counters file or of a backup's counters, read as a counter: its whole part
// (a decimal truncated toward zero), or why it is none.
struct CounterReading {
    enum class Fault { none, notANumber, outOfRange };
    Fault fault = Fault::none;
    long long value = 0;
};
CounterReading read_counter(const json::value& value);

// All data of the business in memory: records, settings and counters, and the names of
// what changed since the last save ("_settings" and "_counters" for those two maps).
class RecordStore {
public:
    static constexpr const char* settingsName = "_settings";
    static constexpr const char* countersName = "_counters";

    // Table key → records; both keep insertion order.
    std::vector<std::pair<std::string, RecordTable>> tables;
    json::object settings;
    // Table key → the last record number drawn (kept in insertion order).
    std::vector<std::pair<std::string, long long>> counters;
    long long idSequence = 0;
    OrderedNameSet dirtyTables;

    // The table's records; adds an empty table under the key when there is none.
    RecordTable& tableRecords(std::string_view tableKey);
    // The table, or nullptr when the store has none under the key (never adds one).
    const RecordTable* findTable(std::string_view tableKey) const;
    const Record* recordById(std::string_view tableKey, std::string_view id) const;
    Record* recordById(std::string_view tableKey, std::string_view id);
    std::vector<Record> recordsOf(std::string_view tableKey) const;
    // Records whose value under the field equals the given one: numbers by value, texts exactly,
    // a text never equals a number, an absent value equals only nothing.
    std::vector<const Record*> recordsWhere(std::string_view tableKey, std::string_view fieldKey,
                                            const json::value& value) const;
    void putRecord(Record record);
    void deleteRecord(const Record& record);
    // Continues after the table's counter, or after the highest number its records carry when
    // that is higher (a counters file lost or behind the tables): numbers never repeat.
    std::string nextNumber(std::string_view tableKey, std::string_view prefix);
    std::string newId();

    long long counter(std::string_view tableKey) const;
    void setCounter(std::string_view tableKey, long long value);
    json::object countersJson() const;

private:
    friend class RememberedQueries;
    // The answers of recordsWhere while a RememberedQueries lives; a copy of the store starts
    // without any.
    struct QueryMemo {
        std::unordered_map<std::string, std::vector<const Record*>> answers;
        int scopes = 0;
        QueryMemo() = default;
        QueryMemo(const QueryMemo&) {}
        QueryMemo& operator=(const QueryMemo&) { return *this; }
    };
    mutable QueryMemo memo_;
};

// While one lives, the store answers a recordsWhere question asked before from memory: for one
// drawing that asks the same questions many times (a booking's page sums its payments for each of
// its figures, its badge and its actions) and changes nothing meanwhile. Adding, replacing or
// deleting records through the store forgets the answers. Scopes may nest.
class RememberedQueries {
public:
    explicit RememberedQueries(const RecordStore& store);
    ~RememberedQueries();
    RememberedQueries(const RememberedQueries&) = delete;
    RememberedQueries& operator=(const RememberedQueries&) = delete;

private:
    const RecordStore& store_;
};

// The whole part of a counter value (a decimal truncated toward zero), or nothing when the value
// is not a number or its whole part is no usable record number.
std::optional<long long> counter_whole_part(const json::value& value);

// Puts the objects of a table file's (or a backup's) array into the table, in order: the id is the
// text form of "id" ("null" when missing), the values the rest in their order; a later object with
// the same id replaces the earlier one in its place; elements that are not objects are skipped.
// The array's objects are moved from.
void put_table_rows(RecordTable& records, const std::string& tableKey, json::array& rows);

// Equality of stored values as the lookups use it.
bool values_equal(const json::value* stored, const json::value& wanted);

std::string to_base36(unsigned long long value);

} // namespace tessaly
