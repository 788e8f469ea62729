#include "ui/records/record_list_search.h"

#include "records/app_controller.h"

#include <QElapsedTimer>
#include <algorithm>

namespace tessaly {

RecordListSearch::RecordListSearch(const AppController& controller, const TableDefinition& table)
    : controller_(controller)
    , table_(table)
    , texts_(table.fields.size() + 1) {
    for (const FieldDefinition& f : table.fields)
        if (f.kind == FieldKind::choice) {
            filterField_ = &f;
            break;
        }
    // A reference shows the referenced record's title, which may itself be a reference.
    std::vector<const TableDefinition*> open = {&table};
    while (!open.empty()) {
        const TableDefinition* t = open.back();
        open.pop_back();
        if (std::find(shownTables_.begin(), shownTables_.end(), t->key) != shownTables_.end()) continue;
        shownTables_.push_back(t->key);
        for (const FieldDefinition& f : t->fields)
            if (f.kind == FieldKind::ref && f.refTable)
                if (const TableDefinition* target = controller.definition().table(*f.refTable))
                    open.push_back(target);
    }
    shownTables_.push_back(RecordStore::settingsName);
}

bool RecordListSearch::dependsOn(const DataChange& change) const {
    return std::any_of(shownTables_.begin(), shownTables_.end(),
                       [&](const std::string& name) { return change.touches(name); });
}

void RecordListSearch::invalidate() {
    entries_.clear();
    ends_.clear();
    prepared_ = 0;
}

const RecordTable* RecordListSearch::sizedTable() {
    const RecordTable* records = controller_.store().findTable(table_.key);
    const std::size_t size = records ? records->size() : 0;
    if (entries_.size() != size) {
        invalidate();
        entries_.resize(size);
        ends_.resize(size * texts_);
    }
    return records;
}

RecordListSearch::Entry& RecordListSearch::entryOf(std::size_t position, const Record& record) {
    Entry& entry = entries_[position];
    // Another record in this place (the table changed and the change is still to be told).
    if (entry.record != &record) entry = Entry{&record};
    return entry;
}

void RecordListSearch::addText(std::size_t position, Entry& entry) const {
    const int k = entry.made;
    const std::string text = k == 0 ? controller_.recordTitle(entry.record)
                                    : controller_.formatFieldValue(*entry.record, table_.fields[k - 1].key);
    entry.lower += QString::fromStdString(text).toLower();
    ends_[position * texts_ + k] = int(entry.lower.size());
    ++entry.made;
}

bool RecordListSearch::matches(std::size_t position, const Record& record, const QString& needle) {
    Entry& entry = entryOf(position, record);
    const int* ends = &ends_[position * texts_];
    if (entry.made == int(texts_)) {
        // Every text is made: look through them all at once, and take an occurrence only when it
        // lies within one text. Later occurrences that start in the same text end beyond it too.
        const QStringView all(entry.lower);
        for (qsizetype at = all.indexOf(needle); at >= 0; at = all.indexOf(needle, at)) {
            const int* end = std::upper_bound(ends, ends + texts_, int(at));
            if (at + needle.size() <= *end) return true;
            at = *end;
        }
        return false;
    }
    for (int k = 0; k < int(texts_); ++k) {
        if (k == entry.made) addText(position, entry);
        const int begin = k == 0 ? 0 : ends[k - 1];
        if (QStringView(entry.lower).sliced(begin, ends[k] - begin).contains(needle))
            return true; // the first match is enough
    }
    return false;
}

std::vector<std::string> RecordListSearch::visibleIds(const QString& searchText,
                                                      const std::string& filterValue) {
    std::vector<std::string> ids;
    const RecordTable* records = sizedTable();
    if (!records) return ids;
    const bool filtering = filterField_ && !filterValue.empty();
    const QString needle = searchText.toLower(); // once per search, not once per record
    auto consider = [&](std::size_t position, const Record& r) {
        if (filtering && r.textValue(filterField_->key) != filterValue) return;
        if (!needle.isEmpty() && !matches(position, r, needle)) return;
        ids.push_back(r.id);
    };
    if (table_.newestFirst) {
        std::size_t position = records->size();
        for (auto it = records->end(); it != records->begin();)
            consider(--position, *--it);
    } else {
        std::size_t position = 0;
        for (const Record& r : *records)
            consider(position++, r);
    }
    return ids;
}

bool RecordListSearch::prepare(std::chrono::microseconds budget) {
    const RecordTable* records = sizedTable();
    if (!records || prepared_ >= entries_.size()) return true;
    QElapsedTimer clock;
    clock.start();
    // Walks to the first entry not yet prepared; the list's iterators don't index.
    auto it = records->begin();
    std::advance(it, prepared_);
    for (; it != records->end(); ++it) {
        Entry& entry = entryOf(prepared_, *it);
        while (entry.made < int(texts_))
            addText(prepared_, entry);
        ++prepared_;
        if ((prepared_ & 31) == 0 && clock.nsecsElapsed() / 1000 >= budget.count()) break;
    }
    return prepared_ >= entries_.size();
}

} // namespace tessaly
