#pragma once

#include "ui/records/record_list_tile.h"

#include <QAbstractListModel>
#include <string>

namespace tessaly {

// A list model whose rows are records, each drawn as a list row by RecordListDelegate: a
// table's list, or the records that belong to one record on its detail page. A row's texts
// are worked out only when it is drawn.
class RecordRowsModel : public QAbstractListModel {
public:
    enum Role {
        RecordIdRole = Qt::UserRole + 1, // the record's id, as text
        SummaryRole,                     // the row's summary line
    };

    using QAbstractListModel::QAbstractListModel;

    // The table whose records the rows are.
    virtual const TableDefinition& table() const = 0;
    virtual const std::string& recordId(int row) const = 0;
    // What the row shows.
    virtual const RecordRow& rowAt(int row) const = 0;

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QHash<int, QByteArray> roleNames() const override;
};

} // namespace tessaly
