#pragma once

#include "records/definition.h"
#include "records/listeners.h"

#include <QString>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace tessaly {

class AppController;
class RecordTable;
struct Record;

// Which records of one table a list shows, in its order: the store's order, reversed for
// tables that list the newest first; only those whose filter field holds the filter value
// exactly; and, with a search text, only those whose title or some field's display text
// contains it, both in lower case.
//
// The lower-case texts of a record are kept from one search to the next, so that a keystroke
// only compares; they are made when a search first reaches them, or beforehand in idle moments
// (prepare), and forgotten when something they show may have changed.
// The records a list shows: their ids, and where each stands among all the table's records in
// the list's order (which holds until the table changes).
struct VisibleRecords {
    std::vector<std::string> ids;
    std::vector<std::uint32_t> places;
};

class RecordListSearch {
public:
    RecordListSearch(const AppController& controller, const TableDefinition& table);

    // The table's first choice field, or nullptr when it has none (and so no filter).
    const FieldDefinition* filterField() const { return filterField_; }

    VisibleRecords visible(const QString& searchText, const std::string& filterValue);

    // Whether a change may alter the texts: the table's own records, a table its references
    // show titles of, the settings (money), or anything that is not a save.
    bool dependsOn(const DataChange& change) const;
    void invalidate();

    // Makes the texts of records that have none yet, for about the given time; true when every
    // record of the table has them.
    bool prepare(std::chrono::microseconds budget);

private:
    // A record's texts in lower case, one after the other: its title, then each field in order,
    // made as far as a search has needed them. Entries follow the table's order, which holds
    // until the next change of the table (and with it an invalidate).
    struct Entry {
        const Record* record = nullptr; // the record the texts are of
        QString lower;                  // empty once the texts have moved into joined_
        int made = 0;                   // how many of the texts are made
    };

    // Makes the entries match the table: one per record, in order.
    const RecordTable* sizedTable();
    Entry& entryOf(std::size_t position, const Record& record);
    QStringView textsOf(std::size_t position) const;
    bool matches(std::size_t position, const Record& record, const QString& needle);
    void addText(std::size_t position, Entry& entry) const;
    // Once every record has its texts: all of them in one string, searched in one pass.
    void join();
    std::vector<char> matchJoined(const QString& needle) const;

    const AppController& controller_;
    const TableDefinition& table_;
    const FieldDefinition* filterField_ = nullptr;
    std::size_t texts_;                    // per record: the title and one per field
    std::vector<std::string> shownTables_; // tables whose changes may alter the texts
    std::vector<Entry> entries_;
    mutable std::vector<int> ends_; // texts_ per entry: where each of its texts ends in its own texts
    std::size_t prepared_ = 0;      // entries before this one have all their texts
    QString joined_;                // every record's texts, in table order, once all are made
    std::vector<qsizetype> starts_; // where each record's texts begin in joined_, and the end
    std::vector<std::string> ids_;  // the records' ids in table order, with joined_
};

} // namespace tessaly
