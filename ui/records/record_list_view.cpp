/*
 * Shows records as a scrolling list in which each row has the same height. The view takes that
 * height from the delegate, which measures it once and caches it, then has the delegate paint the
 * rows in view. A click and the Enter key both end in open(), which passes the row number to the
 * stored handler. Since no event handled here reports a new interface language, the caller has to
 * follow one with relayoutRows().
 */
#include "ui/records/record_list_view.h"

#include "records/translation.h"
#include "ui/records/record_list_model.h"
#include "ui/records/record_list_tile.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_button.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

namespace tessaly {

// An index whose model is not itself a RecordRowsModel, such as one from a proxy model, fails the
// cast and leaves the row blank.
void RecordListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
    const auto* model = dynamic_cast<const RecordRowsModel*>(index.model());
    const QWidget* view = option.widget;
    if (!model || !view) return;
    const bool last = index.row() == model->rowCount() - 1;
    QRect rowRect = option.rect;
    // The item's height includes the divider. In a rect 61 high from y 0, the row gets 0 to 59 and
    // the line is drawn at 60; the last row keeps all 61.
    if (!last) rowRect.setHeight(rowRect.height() - dividerHeight);
    const bool hovered = option.state & QStyle::State_MouseOver;
    const bool selected = option.state & QStyle::State_Selected;
    paint_record_row(*painter, rowRect, model->rowAt(index.row()), view, hovered || selected, false);
    if (option.state & QStyle::State_HasFocus)
        paint_focus_ring(*painter, view, QRectF(rowRect).adjusted(3, 1, -3, -1), buttonRadius);
    if (!last)
        painter->fillRect(QRect(option.rect.left(), rowRect.bottom() + 1, option.rect.width(), dividerHeight),
                          theme_of(view).scheme.outlineVariant);
}

QSize RecordListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* model = dynamic_cast<const RecordRowsModel*>(index.model());
    const QString sample = model ? QString::fromStdString(translate(model->table().pluralLabel)) : QString();
    const QWidget* view = option.widget;
    // The height is measured again when the translated label, one of the two fonts or the
    // direction changes. Anything else that comes to affect the height must join this key, or a
    // stale height stays in use.
    const QString key = QStringList{sample, text_font(theme_of(view), TextStyle::body).key(),
                                    text_font(theme_of(view), TextStyle::label).key(),
                                    view && view->layoutDirection() == Qt::RightToLeft ? "rtl" : "ltr"}
                            .join(u'\n');
    if (key != heightFor_) {
        heightFor_ = key;
        height_ = record_row_full_height(view, sample);
    }
    // The width is the view's: rows stretch across it.
    return {200, height_ + dividerHeight};
}

RecordListView::RecordListView(QWidget* parent)
    : QListView(parent) {
    setItemDelegate(new RecordListDelegate(this));
    // The view asks for one row's size and uses it for the others, so sizeHint() must not depend
    // on the row.
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setResizeMode(QListView::Adjust);
    setFrameShape(QFrame::NoFrame);
    setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    viewport()->setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    verticalScrollBar()->setSingleStep(24);
    connect(this, &QAbstractItemView::clicked, this, &RecordListView::open);
}

void RecordListView::setRecordModel(RecordListModel* model) {
    model_ = model;
    setModel(model);
}

void RecordListView::open(const QModelIndex& index) {
    // Calling an empty std::function throws, so without a handler the row just isn't opened.
    if (index.isValid() && open_) open_(index.row());
}

void RecordListView::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentIndex().isValid()) {
        open(currentIndex());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

void RecordListView::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    if (model_ && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason)) {
        const QRect shown = viewport()->rect();
        const QModelIndex current = currentIndex();
        if (!current.isValid() || !shown.contains(visualRect(current))) {
            // The rows in view: from the one at the top (or the first whole one below it).
            QModelIndex first = indexAt(shown.topLeft());
            // With rows 61 high and the list scrolled by 30, row 0 is cut off at the top and row 1
            // is taken. The final row has no successor, so it stays even when cut off.
            if (first.isValid() && !shown.contains(visualRect(first)) && first.row() + 1 < model_->rowCount())
                first = model_->index(first.row() + 1, 0);
            QModelIndex last = indexAt(QPoint(shown.left(), shown.bottom()));
            if (last.isValid() && !shown.contains(visualRect(last)) && last.row() > first.row())
                last = model_->index(last.row() - 1, 0);
            // Nothing lies at the bottom edge when the rows end above it; the model's final row is
            // then the last in view.
            if (!last.isValid()) last = model_->index(model_->rowCount() - 1, 0);
            QModelIndex row = reason == Qt::BacktabFocusReason ? last : first;
            // NoUpdate moves the current row without selecting it. It is set before the base class
            // runs, which would otherwise choose a row itself when none is current.
            if (row.isValid()) selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
        }
    }
    QListView::focusInEvent(event);
}

void RecordListView::relayoutRows() {
    scheduleDelayedItemsLayout();
}

void RecordListView::changeEvent(QEvent* event) {
    // Fonts and direction decide the one row height: lay the rows out again when they change.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange ||
        event->type() == QEvent::StyleChange)
        scheduleDelayedItemsLayout();
    QListView::changeEvent(event);
}

} // namespace tessaly
