/*
 * Answers the view's questions about a row from the RecordRow and record id that a subclass
 * supplies. Texts for display, summary and screen readers go through rowAt(), while the id comes
 * straight from recordId().
 */
#include "ui/records/record_rows_model.h"

#include "records/translation.h"

namespace tessaly {

QVariant RecordRowsModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) return {};
    switch (role) {
    case Qt::DisplayRole:
        return rowAt(index.row()).title;
    // A screen reader gets the row as one text without empty parts: title "Oak", no summary and
    // badge "Open" give "Oak, Open", with the badge label translated.
    case Qt::AccessibleTextRole: {
        const RecordRow& row = rowAt(index.row());
        QStringList parts = {row.title};
        if (!row.summary.isEmpty()) parts << row.summary;
        if (row.badge) parts << QString::fromStdString(translate(row.badge->label));
        return parts.join(", ");
    }
    case SummaryRole:
        return rowAt(index.row()).summary;
    // This doesn't call rowAt(), so looking up an id doesn't cause a row's texts to be made.
    case RecordIdRole:
        return QString::fromStdString(recordId(index.row()));
    default:
        return {};
    }
}

Qt::ItemFlags RecordRowsModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

QHash<int, QByteArray> RecordRowsModel::roleNames() const {
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(RecordIdRole, "recordId");
    names.insert(SummaryRole, "summary");
    return names;
}

} // namespace tessaly
