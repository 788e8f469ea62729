#pragma once

#include "records/listeners.h"
#include "ui/records/record_list_search.h"
#include "ui/records/record_rows_model.h"

#include <QTimer>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class AppController;

// The visible records of one table as a list model: one row per record, in the list's order,
// narrowed by the search text and the filter value. It follows the controller: a save changes
// the rows that came or went (insertions and removals, not a reset, so a view keeps its
// selection and scroll position) and has the rest drawn afresh. A row's texts are worked out
// from the store only when the row is drawn.
class RecordListModel : public RecordRowsModel {
public:
    RecordListModel(AppController& controller, const TableDefinition& table, QObject* parent = nullptr);
    ~RecordListModel() override;

    AppController& controller() const { return controller_; }
    const TableDefinition& table() const override { return table_; }
    const FieldDefinition* filterField() const { return search_.filterField(); }

    const QString& searchText() const { return searchText_; }
    const std::string& filterValue() const { return filterValue_; }
    void setSearchText(const QString& text);
    // Empty for "All"; ignored by a table without a filter field.
    void setFilterValue(const std::string& value);

    // How many records the table holds at all, visible or not.
    std::size_t tableSize() const;
    const std::string& recordId(int row) const override { return rows_[std::size_t(row)].id; }
    // The row of a record, or -1 when it is not visible.
    int rowOf(const std::string& recordId) const;
    // What the row shows, worked out the first time it is asked for after a change.
    const RecordRow& rowAt(int row) const override;

    int rowCount(const QModelIndex& parent = {}) const override;

    // Works out the visible records again and applies the difference to the rows.
    void refresh();

private:
    struct Row {
        std::string id;
        std::uint32_t place = 0; // among the table's records in the list's order
        mutable std::optional<RecordRow> shown;
        mutable unsigned generation = 0; // `shown` holds for this generation of the data
    };
    struct Run {
        bool insert;
        int at;               // row where the run starts, in the rows as they are by then
        std::size_t from, to; // old rows [from, to) removed, or new records [from, to) inserted
    };

    void changed(const DataChange& change);
    void languageChanged();
    // Row insertions and removals from the current rows to these; a reset when they are too
    // scattered to be worth it, or no longer in the same order.
    void apply(VisibleRecords next);
    // The runs between the rows and the next ones, walking both in the list's order: by place
    // while the table is as it was, else by id. Nothing when they are not in the same order.
    std::optional<std::vector<Run>> runsByPlace(const VisibleRecords& next) const;
    std::optional<std::vector<Run>> runsById(const VisibleRecords& next) const;
    void redrawAll();
    void startPreparing();

    AppController& controller_;
    const TableDefinition& table_;
    RecordListSearch search_;
    QString searchText_;
    std::string filterValue_;
    std::vector<Row> rows_;
    bool placesHold_ = true; // the rows' places are those of the table as it is
    unsigned generation_ = 1;
    QTimer prepareTimer_;
    Listeners::Id controllerListener_ = 0;
    Listeners::Id languageListener_ = 0;
};

} // namespace tessaly
