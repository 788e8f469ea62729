#pragma once

#include "records/record.h"
#include "records/record_store.h"

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

// Asks the memory for the cache line at the address, without waiting for it.
inline void prefetch_address(const void* address) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(address);
#else
    (void)address;
#endif
}

// Equality of short texts without a call into the C library for each.
inline bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Reads what the dashboard and the reports need from many records in a row, each function giving
// what the booking rule or record accessor of the same name gives: today is taken once, and each
// key is looked for first where the previous record held it (the records of a table hold their
// keys in one order) rather than compared with key after key. For one draw; not to be kept.
class RecordScan {
public:
    enum Field {
        status,
        date,
        guests,
        rate,
        hallcharge,
        extras,
        discount,
        amount,
        booking,
        slot,
        hall,
        customer,
        event,
        number,
        phone,
        fieldCount
    };

    RecordScan();

    // Visits every record of the table in its order. A pass over a large table waits on memory
    // far more than it computes, so the values of the fields named are asked for a few records
    // ahead, and those waits overlap.
    template <typename Visit>
    void each(const RecordTable* table, std::initializer_list<Field> fields, Visit visit) {
        each(table, fields, visit, [](const Record&) {});
    }
    // The same, calling `ahead` with each record a few records before it is visited.
    template <typename Visit, typename Ahead>
    void each(const RecordTable* table, std::initializer_list<Field> fields, Visit visit, Ahead ahead);

    // The record's value under the field's key, or nullptr.
    const json::value* value(const Record& record, Field field);
    // Record::textValue.
    std::string text(const Record& record, Field field);
    // Record::numberValue, kept finite.
    double numberOf(const Record& record, Field field);
    // The "date" text when it is a text (only a text can be a date), else empty.
    std::string_view dateText(const Record& record);
    // Record::dateValue of "date".
    std::optional<Date> dateOf(const Record& record);
    bool hasStatus(const Record& record, std::string_view status);

    double bookingTotal(const Record& booking);
    std::optional<long long> daysUntilEvent(const Record& record);
    bool isNotCancelled(const Record& booking);
    bool isUpcomingWithinDays(const Record& booking, int days);
    bool isTodayOrPast(const Record& record);
    bool isDateInLast30Days(const Record& record);

private:
    // The steps of asking ahead: the record itself, then its values where the fields were found
    // last, with the texts of their keys where they lay from those values in the last record (a
    // table read from a file lays its records out alike). A wrong guess only costs the wait.
    void prefetchRecord(const Record* record) const;
    void prefetchEntries(const Record& record, std::initializer_list<Field> fields) const;
    // The date key of the day `days` from today, made once per scan.
    const std::string& dayKey(long long days);
    // Dated from `from` to `to` days from today, both included; an end not given is open.
    bool isDatedWithin(const Record& record, std::optional<long long> from, std::optional<long long> to);

    Date today_;
    std::size_t hints_[fieldCount] = {};
    std::ptrdiff_t keyOffsets_[fieldCount] = {};
    std::vector<std::pair<long long, std::string>> dayKeys_;
};

template <typename Visit, typename Ahead>
void RecordScan::each(const RecordTable* table, std::initializer_list<Field> fields, Visit visit,
                      Ahead ahead) {
    if (!table) return;
    const std::vector<const Record*>& records = table->inOrder();
    // How many records ahead each step asks: far enough for the memory to answer in time.
    // `ahead` comes last, when the record's values have arrived and can be read.
    constexpr std::size_t recordAhead = 64, entriesAhead = 32, callAhead = 8;
    const std::size_t n = records.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i + recordAhead < n) prefetchRecord(records[i + recordAhead]);
        if (i + entriesAhead < n) prefetchEntries(*records[i + entriesAhead], fields);
        if (i + callAhead < n) ahead(*records[i + callAhead]);
        visit(*records[i]);
    }
}

} // namespace tessaly
