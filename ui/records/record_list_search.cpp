/*
 * Answers a list's search in two stages. At first each record's lower-case texts sit in its own
 * Entry, and matches makes them one by one, stopping at the first hit. Once prepare has finished
 * them for the whole table, join moves them into one string, which matchJoined scans in a single
 * pass. A non-empty starts_ marks this second stage. Positions count in the store's order
 * throughout and are turned round only when results are put out. Both visible and prepare begin
 * with sizedTable, so the entries fit the table before one is indexed.
 */
#include "ui/records/record_list_search.h"

#include "records/app_controller.h"

#include <QElapsedTimer>
#include <QStringMatcher>
#include <algorithm>

namespace tessaly {

RecordListSearch::RecordListSearch(const AppController& controller, const TableDefinition& table)
    : controller_(controller)
    , table_(table)
    , texts_(table.fields.size() + 1) {
    // Without a choice field filterField_ stays null, and visible then ignores the filter value.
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
        // Ends the walk when tables refer to each other: with A to B and B to A, the second A is
        // dropped instead of being expanded again.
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

// Clearing starts_ takes the search back to its first stage, and clearing entries_ makes the next
// sizedTable size the vectors anew for a table with records.
void RecordListSearch::invalidate() {
    entries_.clear();
    ends_.clear();
    prepared_ = 0;
    joined_.clear();
    starts_.clear();
    ids_.clear();
}

// A table the store doesn't find counts as empty and comes back as nullptr. Comparing sizes
// notices a changed number of records, but not a change that keeps the number; that relies on
// invalidate or on the record check in entryOf.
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
    if (entry.record != &record) {
        // Another record in this place: the table changed and the change is still to be told.
        if (!joined_.isEmpty() || !starts_.empty()) {
            // Joined texts can't be replaced for one record alone, as they lie between those of
            // its neighbours. Everything is dropped, and the vectors get their size back because
            // invalidate leaves them empty.
            const std::size_t size = entries_.size();
            invalidate();
            entries_.resize(size);
            ends_.resize(size * texts_);
        }
        // The fresh entry has made at 0, so its texts are built again from the title on.
        entries_[position] = Entry{&record};
    }
    // Indexed again, because invalidate may have cleared the element that the reference above was
    // bound to.
    return entries_[position];
}

QStringView RecordListSearch::textsOf(std::size_t position) const {
    if (!starts_.empty())
        return QStringView(joined_).sliced(starts_[position], starts_[position + 1] - starts_[position]);
    return entries_[position].lower;
}

// Appends the next text in order and notes where it ends, counted from the start of the record's
// own texts. A title "Ann" and a first field "Oslo" give "annoslo" with ends 3 and 7. The length
// is taken after lowering, which can change it.
void RecordListSearch::addText(std::size_t position, Entry& entry) const {
    const int k = entry.made;
    const std::string text = k == 0 ? controller_.recordTitle(entry.record)
                                    : controller_.formatFieldValue(*entry.record, table_.fields[k - 1].key);
    entry.lower += QString::fromStdString(text).toLower();
    ends_[position * texts_ + k] = int(entry.lower.size());
    ++entry.made;
}

// The needle must be in lower case and not empty; visible sees to both.
bool RecordListSearch::matches(std::size_t position, const Record& record, const QString& needle) {
    Entry& entry = entryOf(position, record);
    // Taken after entryOf, which may size ends_ anew.
    const int* ends = &ends_[position * texts_];
    if (entry.made == int(texts_)) {
        // Every text is made: look through them all at once, and take an occurrence only when it
        // lies within one text. Later occurrences that start in the same text end beyond it too.
        const QStringView all = textsOf(position);
        for (qsizetype at = all.indexOf(needle); at >= 0; at = all.indexOf(needle, at)) {
            // The first end beyond the occurrence belongs to the text it starts in. In "annoslo"
            // with ends 3 and 7, "no" is found at 2 but would reach 4, past 3, so it spans two
            // texts and the search goes on from 3.
            const int* end = std::upper_bound(ends, ends + texts_, int(at));
            if (at + needle.size() <= *end) return true;
            at = *end;
        }
        return false;
    }
    for (int k = 0; k < int(texts_); ++k) {
        // Texts are made only as far as needed: a hit in the title leaves the fields unformatted
        // until a later search or prepare gets to them.
        if (k == entry.made) addText(position, entry);
        const int begin = k == 0 ? 0 : ends[k - 1];
        if (QStringView(entry.lower).sliced(begin, ends[k] - begin).contains(needle))
            return true; // the first match is enough
    }
    return false;
}

// Needs every entry complete, with its record set. The ends in ends_ stay valid, as they count
// from each record's own start.
void RecordListSearch::join() {
    qsizetype total = 0;
    for (const Entry& e : entries_)
        total += e.lower.size();
    joined_.reserve(total);
    starts_.reserve(entries_.size() + 1);
    ids_.reserve(entries_.size());
    for (Entry& e : entries_) {
        starts_.push_back(joined_.size());
        joined_ += e.lower;
        e.lower = QString();
        ids_.push_back(e.record->id);
    }
    // The extra last start lets the end of any record be read as starts_[p + 1], and makes starts_
    // non-empty even for an empty table.
    starts_.push_back(joined_.size());
}

std::vector<char> RecordListSearch::matchJoined(const QString& needle) const {
    std::vector<char> matched(entries_.size(), 0);
    const QStringMatcher matcher(needle);
    const qsizetype length = needle.size();
    qsizetype at = matcher.indexIn(joined_, 0);
    while (at >= 0) {
        // The last start not beyond the hit names the record. With starts 0, 7 and 12, a hit at 8
        // gives record 1 and lies 1 into its texts.
        const std::size_t p =
            std::size_t(std::upper_bound(starts_.begin(), starts_.end(), at) - starts_.begin()) - 1;
        const int within = int(at - starts_[p]);
        const int* ends = &ends_[p * texts_];
        const int textEnd = *std::upper_bound(ends, ends + texts_, within);
        if (within + length <= textEnd) {
            matched[p] = 1;
            at = matcher.indexIn(joined_, starts_[p + 1]); // on to the next record
        } else {
            // The last text's end is also the record's end, so this rejects a hit that runs into
            // the next record too.
            at = matcher.indexIn(joined_, starts_[p] + textEnd); // it ran into the next text
        }
    }
    return matched;
}

VisibleRecords RecordListSearch::visible(const QString& searchText, const std::string& filterValue) {
    VisibleRecords out;
    const RecordTable* records = sizedTable();
    if (!records) return out;
    const bool filtering = filterField_ && !filterValue.empty();
    const QString needle = searchText.toLower(); // once per search, not once per record
    const std::size_t n = records->size();
    auto placeOf = [&](std::size_t position) {
        // With three records and the newest first, position 2 gets place 0. Places count all
        // records, so they have gaps where a search leaves some out.
        return std::uint32_t(table_.newestFirst ? n - 1 - position : position);
    };

    if (needle.isEmpty() && !filtering && !starts_.empty()) {
        for (std::size_t k = 0; k < n; ++k) {
            out.ids.push_back(ids_[table_.newestFirst ? n - 1 - k : k]);
            out.places.push_back(std::uint32_t(k));
        }
        return out;
    }
    std::vector<char> matched;
    if (!needle.isEmpty() && !starts_.empty()) {
        matched = matchJoined(needle);
        if (!filtering) {
            // Neither the store nor the records need to be looked at.
            for (std::size_t k = 0; k < n; ++k) {
                const std::size_t position = table_.newestFirst ? n - 1 - k : k;
                if (!matched[position]) continue;
                out.ids.push_back(ids_[position]);
                out.places.push_back(std::uint32_t(k));
            }
            return out;
        }
    }
    auto consider = [&](std::size_t position, const Record& r) {
        // The filter comes first, so that no texts are made for records it rules out.
        if (filtering && r.textValue(filterField_->key) != filterValue) return;
        if (!needle.isEmpty()) {
            if (!matched.empty() ? !matched[position] : !matches(position, r, needle)) return;
        }
        out.ids.push_back(r.id);
        out.places.push_back(placeOf(position));
    };
    if (table_.newestFirst) {
        // Counts down in step with the iterator, so that position remains the place in the store's
        // order.
        std::size_t position = n;
        for (auto it = records->end(); it != records->begin();)
            consider(--position, *--it);
    } else {
        std::size_t position = 0;
        for (const Record& r : *records)
            consider(position++, r);
    }
    return out;
}

// Can be called again and again: each call goes on at prepared_, and also completes entries that a
// search has left half made. A missing table counts as done.
bool RecordListSearch::prepare(std::chrono::microseconds budget) {
    const RecordTable* records = sizedTable();
    if (!records || !starts_.empty()) return true;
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
        // The clock is read once in 32 records, so even a tiny budget gets a call 32 records
        // further, or to the end.
        if ((prepared_ & 31) == 0 && clock.nsecsElapsed() / 1000 >= budget.count()) break;
    }
    // Compares the count instead of noting the break, so running out of time on the very last
    // record still leads to join. The joining itself isn't held to the budget.
    if (prepared_ < entries_.size()) return false;
    join();
    return true;
}

} // namespace tessaly
