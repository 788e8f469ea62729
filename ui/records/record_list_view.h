#pragma once

#include <QListView>
#include <QStyledItemDelegate>
#include <functional>

namespace tessaly {

class RecordListModel;

// Paints each row of a RecordRowsModel as a list tile, with a divider line under every row but
// the last. All rows take the height of a row with a two-line summary, so that a view over
// thousands of records sizes them without making them.
class RecordListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    static constexpr int dividerHeight = 1;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Laying the sample row out takes a few milliseconds: once per language, font and direction.
    mutable QString heightFor_;
    mutable int height_ = 0;
};

// The scrolling list of a table's records. Tab reaches it, the arrow keys move between rows,
// Enter (or a click) opens the current row.
class RecordListView : public QListView {
public:
    explicit RecordListView(QWidget* parent = nullptr);

    void setRecordModel(RecordListModel* model);
    RecordListModel* recordModel() const { return model_; }
    // Called with the row that the user opened.
    void setOpenHandler(std::function<void(int row)> open) { open_ = std::move(open); }
    // Sizes the rows again (their one height follows the interface language).
    void relayoutRows();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Tab into the list lands on a row in view: the current one when it is shown whole, else the
    // first row in view (the last one with Shift+Tab), so a list scrolled with the mouse keeps
    // its place and the focus ring is where the user looks.
    void focusInEvent(QFocusEvent* event) override;

private:
    void open(const QModelIndex& index);

    RecordListModel* model_ = nullptr;
    std::function<void(int)> open_;
};

} // namespace tessaly
