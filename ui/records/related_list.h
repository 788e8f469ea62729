#pragma once

#include "ui/records/record_list_view.h"
#include "ui/records/record_rows_model.h"

#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class AppController;

// The records of one table that belong to a record, as its detail page lists them. The page is
// drawn afresh at every change, and this model with it; a row's texts are made when it is drawn.
class RelatedRecordsModel : public RecordRowsModel {
public:
    RelatedRecordsModel(const AppController& controller, const TableDefinition& table,
                        std::vector<std::string> ids, QObject* parent = nullptr);

    const TableDefinition& table() const override { return table_; }
    const std::string& recordId(int row) const override { return ids_[std::size_t(row)]; }
    const RecordRow& rowAt(int row) const override;
    // The row of a record, or -1.
    int rowOf(const std::string& recordId) const;

    int rowCount(const QModelIndex& parent = {}) const override;

private:
    const AppController& controller_;
    const TableDefinition& table_;
    std::vector<std::string> ids_;
    mutable std::vector<std::optional<RecordRow>> rows_;
};

// A related list on a detail page: every row at its full height in the page's column, so the page
// scrolls them with everything else, while only the rows in view are drawn. It is one Tab stop;
// the arrows, Page Up and Page Down, Home and End move between rows and the page follows the
// current one; Enter or a click opens it.
class RelatedListView : public RecordListView {
public:
    explicit RelatedListView(QWidget* parent = nullptr);

    void setRelatedModel(RelatedRecordsModel* model);
    RelatedRecordsModel* relatedModel() const { return model_; }
    // The record of the current row, when there is one.
    std::optional<std::string> currentRecordId() const;
    void setCurrentRecord(const std::string& recordId);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void focusInEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The rows the page shows now, first and last; nothing when none is in view.
    std::optional<std::pair<int, int>> rowsInView() const;
    void fitHeight();

    RelatedRecordsModel* model_ = nullptr;
};

} // namespace tessaly
