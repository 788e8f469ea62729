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
    : QAbstractListModel(parent)
    , controller_(controller)
    , table_(table)
    , search_(controller, table) {
    prepareTimer_.setInterval(0);
    connect(&prepareTimer_, &QTimer::timeout, this, [this] {
        if (search_.prepare(prepareStep)) prepareTimer_.stop();
    });
    controllerListener_ = controller_.addListener([this](const DataChange& change) { changed(change); });
    languageListener_ = Translations::instance().currentLanguage.addListener([this] { languageChanged(); });
    for (std::string& id : search_.visibleIds(searchText_, filterValue_))
        rows_.push_back({std::move(id)});
    startPreparing();
}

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

const RecordRow& RecordListModel::rowAt(int row) const {
    const Row& r = rows_[std::size_t(row)];
    if (!r.shown || r.generation != generation_) {
        const Record* record = controller_.store().recordById(table_.key, r.id);
        if (record)
            r.shown = record_row_of(controller_, *record);
        else if (!r.shown) // gone from the store, not yet from the list: the last texts are drawn
            r.shown = RecordRow{table_.key, r.id};
        r.generation = generation_;
    }
    return *r.shown;
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    switch (role) {
    case Qt::DisplayRole:
        return rowAt(index.row()).title;
    case Qt::AccessibleTextRole: {
        const RecordRow& row = rowAt(index.row());
        QStringList parts = {row.title};
        if (!row.summary.isEmpty()) parts << row.summary;
        if (row.badge) parts << QString::fromStdString(translate(row.badge->label));
        return parts.join(", ");
    }
    case SummaryRole:
        return rowAt(index.row()).summary;
    case RecordIdRole:
        return QString::fromStdString(recordId(index.row()));
    default:
        return {};
    }
}

Qt::ItemFlags RecordListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> RecordListModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(RecordIdRole, "recordId");
    names.insert(SummaryRole, "summary");
    return names;
}

void RecordListModel::refresh() {
    apply(search_.visibleIds(searchText_, filterValue_));
}

void RecordListModel::apply(std::vector<std::string> ids) {
    if (ids.size() == rows_.size() &&
        std::equal(ids.begin(), ids.end(), rows_.begin(),
                   [](const std::string& id, const Row& r) { return id == r.id; }))
        return;

    // The old and the new rows are both in the store's order, so walking them side by side
    // finds the runs of rows that went and those that came.
    struct Run {
        bool insert;
        int at;               // row where the run starts, in the rows as they are by then
        std::size_t from, to; // old rows [from, to) removed, or new ids [from, to) inserted
    };
    std::vector<Run> runs;
    bool inOrder = true;
    {
        std::unordered_set<std::string_view> next(ids.begin(), ids.end());
        std::unordered_set<std::string_view> current;
        current.reserve(rows_.size());
        for (const Row& r : rows_)
            current.insert(r.id);
        std::size_t i = 0, j = 0;
        int at = 0;
        while ((i < rows_.size() || j < ids.size()) && runs.size() <= maxChangeRuns) {
            if (i < rows_.size() && j < ids.size() && rows_[i].id == ids[j]) {
                ++i, ++j, ++at;
            } else if (i < rows_.size() && !next.contains(rows_[i].id)) {
                std::size_t k = i;
                while (k < rows_.size() && !next.contains(rows_[k].id))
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
                inOrder = false; // a store put in place whole (a restore) may order them anew
                break;
            }
        }
    }

    if (!inOrder || runs.size() > maxChangeRuns) {
        beginResetModel();
        rows_.clear();
        rows_.reserve(ids.size());
        for (std::string& id : ids)
            rows_.push_back({std::move(id)});
        endResetModel();
        return;
    }
    for (const Run& run : runs) {
        const int count = int(run.to - run.from);
        if (run.insert) {
            beginInsertRows({}, run.at, run.at + count - 1);
            std::vector<Row> added;
            added.reserve(std::size_t(count));
            for (std::size_t k = run.from; k < run.to; ++k)
                added.push_back({std::move(ids[k])});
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

void RecordListModel::redrawAll() {
    ++generation_;
    if (!rows_.empty()) emit dataChanged(index(0), index(int(rows_.size()) - 1));
}

void RecordListModel::startPreparing() {
    prepareTimer_.start();
}

void RecordListModel::changed(const DataChange& change) {
    if (change.kind == DataChange::Kind::SyncStarted) return;
    if (search_.dependsOn(change)) {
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
