/*
 * Keeps the rows in step with what the search finds and tells the views exactly what moved. A new
 * search text, a new filter value or a relevant change of data goes through refresh() to apply(),
 * which turns the difference into runs of insertions and removals, or into a reset. Row texts are
 * cached with the generation they were made in, so redrawAll() makes them all stale by raising one
 * number. Meanwhile a timer prepares the search texts in short steps.
 */
#include "ui/records/record_list_model.h"

#include "records/app_controller.h"
#include "records/translation.h"

#include <algorithm>
#include <unordered_set>

namespace tessaly {

namespace {
// Past this many separate runs of rows coming and going (a new search text), one reset is
// cheaper for the view than the runs one by one.
constexpr std::size_t maxChangeRuns = 64;
// How long one idle step may spend making search texts before the window draws again.
constexpr std::chrono::microseconds prepareStep{4000};
} // namespace

RecordListModel::RecordListModel(AppController& controller, const TableDefinition& table, QObject* parent)
    : RecordRowsModel(parent)
    , controller_(controller)
    , table_(table)
    , search_(controller, table) {
    // An interval of zero fires whenever the event loop has nothing else waiting, so the
    // preparation goes on between input and painting until prepare() reports that it is done.
    prepareTimer_.setInterval(0);
    connect(&prepareTimer_, &QTimer::timeout, this, [this] {
        if (search_.prepare(prepareStep)) prepareTimer_.stop();
    });
    controllerListener_ = controller_.addListener([this](const DataChange& change) { changed(change); });
    languageListener_ = Translations::instance().currentLanguage.addListener([this] { languageChanged(); });
    // The rows are filled without model signals, since no view can be connected to a model still
    // under construction.
    VisibleRecords first = search_.visible(searchText_, filterValue_);
    for (std::size_t i = 0; i < first.ids.size(); ++i)
        rows_.push_back({std::move(first.ids[i]), first.places[i]});
    startPreparing();
}

// Both callbacks capture this, so they must be removed before the object goes; a later change
// would otherwise call into a destroyed model.
RecordListModel::~RecordListModel() {
    controller_.removeListener(controllerListener_);
    Translations::instance().currentLanguage.removeListener(languageListener_);
}

void RecordListModel::setSearchText(const QString& text) {
    if (text == searchText_) return;
    searchText_ = text;
    refresh();
}

void RecordListModel::setFilterValue(const std::string& value) {
    if (value == filterValue_) return;
    filterValue_ = value;
    refresh();
}

std::size_t RecordListModel::tableSize() const {
    const RecordTable* records = controller_.store().findTable(table_.key);
    return records ? records->size() : 0;
}

int RecordListModel::rowOf(const std::string& recordId) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].id == recordId) return int(i);
    return -1;
}

// The row must lie within 0 and rowCount() - 1; it is not checked here. The reference points into
// the row's cache, so it holds only until the rows change or the text is worked out again.
const RecordRow& RecordListModel::rowAt(int row) const {
    const Row& r = rows_[std::size_t(row)];
    if (!r.shown || r.generation != generation_) {
        const Record* record = controller_.store().recordById(table_.key, r.id);
        if (record)
            r.shown = record_row_of(controller_, *record);
        else if (!r.shown) // gone from the store, not yet from the list: the last texts are drawn
            r.shown = RecordRow{table_.key, r.id};
        // Set even when the record was not found, so the store is not asked again at each paint of
        // the same generation.
        r.generation = generation_;
    }
    return *r.shown;
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

void RecordListModel::refresh() {
    apply(search_.visible(searchText_, filterValue_));
}

// A merge of two lists sorted by place. With rows at places 0, 1, 4, 5 and next places 1, 2, 5 it
// gives: remove one row at 0, insert one at 1, remove one at 2. The position `at` counts the rows
// as they are once the earlier runs are applied, so a removal leaves it alone and an insertion
// moves it on.
std::optional<std::vector<RecordListModel::Run>>
RecordListModel::runsByPlace(const VisibleRecords& next) const {
    std::vector<Run> runs;
    const std::vector<std::uint32_t>& places = next.places;
    std::size_t i = 0, j = 0;
    int at = 0;
    // The walk stops one run past the limit; apply() sees the larger count and resets instead of
    // using the incomplete list.
    while ((i < rows_.size() || j < places.size()) && runs.size() <= maxChangeRuns) {
        if (i < rows_.size() && j < places.size() && rows_[i].place == places[j]) {
            // The table changed and the change is still to be told: go by the ids then.
            if (rows_[i].id != next.ids[j]) return std::nullopt;
            ++i, ++j, ++at;
        } else if (j == places.size() || (i < rows_.size() && rows_[i].place < places[j])) {
            std::size_t k = i;
            while (k < rows_.size() && (j == places.size() || rows_[k].place < places[j]))
                ++k;
            runs.push_back({false, at, i, k});
            i = k;
        } else {
            std::size_t k = j;
            while (k < places.size() && (i == rows_.size() || places[k] < rows_[i].place))
                ++k;
            runs.push_back({true, at, j, k});
            at += int(k - j);
            j = k;
        }
    }
    return runs;
}

std::optional<std::vector<RecordListModel::Run>> RecordListModel::runsById(const VisibleRecords& next) const {
    const std::vector<std::string>& ids = next.ids;
    // Both sets hold views into the strings of `next` and rows_, so neither may be changed while
    // this method runs. apply() moves the ids out only after it has returned.
    std::unordered_set<std::string_view> coming(ids.begin(), ids.end());
    std::unordered_set<std::string_view> current;
    current.reserve(rows_.size());
    for (const Row& r : rows_)
        current.insert(r.id);
    std::vector<Run> runs;
    std::size_t i = 0, j = 0;
    int at = 0;
    while ((i < rows_.size() || j < ids.size()) && runs.size() <= maxChangeRuns) {
        // Equal ids step both sides on, a row that is not coming starts a removal, and an id that
        // is not there yet starts an insertion. What remains is two different ids that both lists
        // hold, such as rows a, b against ids b, a: the order has changed, and runs cannot express
        // that.
        if (i < rows_.size() && j < ids.size() && rows_[i].id == ids[j]) {
            ++i, ++j, ++at;
        } else if (i < rows_.size() && !coming.contains(rows_[i].id)) {
            std::size_t k = i;
            while (k < rows_.size() && !coming.contains(rows_[k].id))
                ++k;
            runs.push_back({false, at, i, k});
            i = k;
        } else if (j < ids.size() && !current.contains(ids[j])) {
            std::size_t k = j;
            while (k < ids.size() && !current.contains(ids[k]))
                ++k;
            runs.push_back({true, at, j, k});
            at += int(k - j);
            j = k;
        } else {
            return std::nullopt; // a store put in place whole (a restore) may order them anew
        }
    }
    return runs;
}

void RecordListModel::apply(VisibleRecords next) {
    const bool sameRows = next.ids.size() == rows_.size() &&
                          std::equal(next.ids.begin(), next.ids.end(), rows_.begin(),
                                     [](const std::string& id, const Row& r) { return id == r.id; });
    if (!sameRows) {
        // While the table is unchanged (a new search or filter) places say it all; after a
        // change of the table the ids do.
        std::optional<std::vector<Run>> runs = placesHold_ ? runsByPlace(next) : std::nullopt;
        if (!runs) runs = runsById(next);
        if (!runs || runs->size() > maxChangeRuns) {
            beginResetModel();
            rows_.clear();
            rows_.reserve(next.ids.size());
            for (std::size_t k = 0; k < next.ids.size(); ++k)
                rows_.push_back({std::move(next.ids[k]), next.places[k]});
            endResetModel();
            placesHold_ = true;
            return;
        }
        // The runs must be applied in this order, because each position assumes that the runs
        // before it are done. A run is never empty, so the last row given to Qt is not before the
        // first.
        for (const Run& run : *runs) {
            const int count = int(run.to - run.from);
            if (run.insert) {
                beginInsertRows({}, run.at, run.at + count - 1);
                std::vector<Row> added;
                added.reserve(std::size_t(count));
                // Moves the ids out of `next`; the runs do not overlap, so each is taken once.
                // After this loop only next.places may still be read.
                for (std::size_t k = run.from; k < run.to; ++k)
                    added.push_back({std::move(next.ids[k]), next.places[k]});
                rows_.insert(rows_.begin() + run.at, std::make_move_iterator(added.begin()),
                             std::make_move_iterator(added.end()));
                endInsertRows();
            } else {
                beginRemoveRows({}, run.at, run.at + count - 1);
                rows_.erase(rows_.begin() + run.at, rows_.begin() + run.at + count);
                endRemoveRows();
            }
        }
    }
    // Needed even when the ids are unchanged: a new record that the filter hides still shifts the
    // places of the records after it, and the next runsByPlace() compares these numbers.
    for (std::size_t k = 0; k < rows_.size(); ++k)
        rows_[k].place = next.places[k];
    placesHold_ = true;
}

void RecordListModel::redrawAll() {
    ++generation_;
    // An empty list has no first and last row to name.
    if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

void RecordListModel::startPreparing() {
    prepareTimer_.start();
}

void RecordListModel::changed(const DataChange& change) {
    if (change.kind == DataChange::Kind::SyncStarted) return;
    // Must come before refresh(), so that apply() compares by id; the old places no longer match
    // the table's order. The flag stays down until the next apply() has stored new places.
    if (change.touches(table_.key)) placesHold_ = false;
    if (search_.dependsOn(change)) {
        // The search has to drop its prepared state before refresh() asks it for the visible
        // records. redrawAll() comes last, so that its range covers the rows as they are after the
        // refresh.
        search_.invalidate();
        startPreparing();
        refresh();
    }
    // Summaries and badges may show figures of other tables (a hall's upcoming bookings).
    redrawAll();
}

void RecordListModel::languageChanged() {
    changed({DataChange::Kind::Language});
}

} // namespace tessaly
