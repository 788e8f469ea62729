/*
 * Lists related records at full height inside a page that does the scrolling. The model holds the
 * ids from the start and makes each row's content on first use, while the view sets its fixed
 * height from the row count and the shared row height. Whatever concerns visibility, namely
 * paging, keyboard focus and bringing a row into view, is therefore worked out against the
 * enclosing scroll area instead of the list's own viewport.
 */
#include "ui/records/related_list.h"

#include "records/app_controller.h"
#include "ui/widgets/scroll_column.h"

#include <QEvent>
#include <QFocusEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>

namespace tessaly {

// The controller and table are held by reference and must outlive the model. The size of rows_ is
// read from ids_ after the move, which relies on ids_ being declared before rows_.
RelatedRecordsModel::RelatedRecordsModel(const AppController& controller, const TableDefinition& table,
                                         std::vector<std::string> ids, QObject* parent)
    : RecordRowsModel(parent)
    , controller_(controller)
    , table_(table)
    , ids_(std::move(ids))
    , rows_(ids_.size()) {}

// The first call for a row looks the record up and keeps the result, so later changes to the
// record don't show in this model. A record that the store no longer has gives a row with just its
// table key and id. The row must be in range, as nothing checks it here.
const RecordRow& RelatedRecordsModel::rowAt(int row) const {
    std::optional<RecordRow>& shown = rows_[std::size_t(row)];
    if (!shown) {
        const Record* record = controller_.store().recordById(table_.key, ids_[std::size_t(row)]);
        shown = record ? record_row_of(controller_, *record) : RecordRow{table_.key, ids_[std::size_t(row)]};
    }
    return *shown;
}

int RelatedRecordsModel::rowOf(const std::string& recordId) const {
    auto it = std::find(ids_.begin(), ids_.end(), recordId);
    // If an id occurs twice, the first row wins.
    return it == ids_.end() ? -1 : int(it - ids_.begin());
}

int RelatedRecordsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(ids_.size());
}

RelatedListView::RelatedListView(QWidget* parent)
    : RecordListView(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void RelatedListView::setRelatedModel(RelatedRecordsModel* model) {
    // This is the class's own pointer. The base class has a separate one that stays null here, so
    // its Tab handling is skipped and the one in this class decides.
    model_ = model;
    setModel(model);
    fitHeight();
}

void RelatedListView::fitHeight() {
    // The rows take one height each (see RecordListDelegate), so the list's height follows
    // from their number without making them.
    const int rows = model_ ? model_->rowCount() : 0;
    // The hint already includes the divider: 12 rows of 61 give a list 732 high. The model must be
    // set on the view before this, since sizeHintForRow() asks it.
    setFixedHeight(rows > 0 ? rows * sizeHintForRow(0) : 0);
}

std::optional<std::string> RelatedListView::currentRecordId() const {
    if (!model_ || !currentIndex().isValid()) return std::nullopt;
    return model_->recordId(currentIndex().row());
}

void RelatedListView::setCurrentRecord(const std::string& recordId) {
    const int row = model_ ? model_->rowOf(recordId) : -1;
    if (row >= 0) setCurrentIndex(model_->index(row));
}

std::optional<std::pair<int, int>> RelatedListView::rowsInView() const {
    QScrollArea* area = vertical_scroll_area_of(this);
    const int rowHeight = model_ && model_->rowCount() > 0 ? sizeHintForRow(0) : 0;
    if (!area || rowHeight <= 0) return std::nullopt;
    // The top of the page's visible part in the list's own coordinates, negative while the list
    // starts further down the page.
    const int top = viewport()->mapFrom(area->viewport(), QPoint(0, 0)).y();
    const int bottom = top + area->viewport()->height() - 1;
    // Rounds up, so that a cut-off row is left out. With rows 61 high, top 100 and 400 visible,
    // first is 160 / 61 = 2, which starts at 122, and last is 500 / 61 - 1 = 7, which ends at 487.
    const int first = std::max(0, (top + rowHeight - 1) / rowHeight);                // wholly in view
    const int last = std::min(model_->rowCount() - 1, (bottom + 1) / rowHeight - 1); // wholly in view
    if (first > last) return std::nullopt;
    return std::pair{first, last};
}

void RelatedListView::scrollTo(const QModelIndex& index, ScrollHint) {
    // The list never scrolls itself: the page brings the row into its view.
    QScrollArea* area = vertical_scroll_area_of(this);
    if (!area || !index.isValid()) return;
    const QRect row = visualRect(index);
    const QPoint centre = viewport()->mapTo(area->widget(), row.center());
    // The margin reaches from the row's centre past its edge: for a row 61 high it is 30 + 8 = 38,
    // which shows the whole row and about 8 pixels beyond it.
    area->ensureVisible(centre.x(), centre.y(), 0, row.height() / 2 + 8);
}

QModelIndex RelatedListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) {
    if ((action == MovePageDown || action == MovePageUp) && model_ && model_->rowCount() > 0) {
        // A page is what the page's area shows, not the whole list.
        QScrollArea* area = vertical_scroll_area_of(this);
        const int rowHeight = sizeHintForRow(0);
        // One row less than fits, so a row of the old page stays in sight: 400 / 61 - 1 = 5. At
        // least one row is moved even when the area is very low.
        const int step = std::max(1, (area ? area->viewport()->height() : height()) / rowHeight - 1);
        const int from = currentIndex().isValid() ? currentIndex().row() : 0;
        const int to = std::clamp(from + (action == MovePageDown ? step : -step), 0, model_->rowCount() - 1);
        return model_->index(to);
    }
    return RecordListView::moveCursor(action, modifiers);
}

void RelatedListView::focusInEvent(QFocusEvent* event) {
    // Coming by the keyboard, the focus lands on a row the user sees, not one scrolled away.
    if (model_ && event->reason() != Qt::MouseFocusReason) {
        if (std::optional<std::pair<int, int>> inView = rowsInView()) {
            const int current = currentIndex().isValid() ? currentIndex().row() : -1;
            if (current < inView->first || current > inView->second)
                selectionModel()->setCurrentIndex(model_->index(inView->first),
                                                  QItemSelectionModel::NoUpdate);
        }
    }
    RecordListView::focusInEvent(event);
}

void RelatedListView::changeEvent(QEvent* event) {
    RecordListView::changeEvent(event);
    // The new font or direction changes the delegate's cache key, so the hint read by fitHeight()
    // is measured afresh.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LayoutDirectionChange ||
        event->type() == QEvent::StyleChange)
        fitHeight();
}

} // namespace tessaly
