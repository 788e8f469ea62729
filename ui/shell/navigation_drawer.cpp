/*
 * Shows the navigation as an overlay that covers its parent: a painted scrim with a panel of rows
 * at the start edge. setEntries fills the rows, open() places and shows the drawer and moves the
 * focus into it, and close() hands the focus back and hides it. A row's click closes the drawer
 * and then reports its index; the highlight moves when setEntries is called with another
 * selection. An event filter on the parent keeps the overlay at the parent's size.
 */
#include "ui/shell/navigation_drawer.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/scroll_column.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace tessaly {

namespace {
// The drawer's own surface, with its end corners rounded.
class DrawerPanel : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = theme_of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF r = rect();
        bool rtl = layoutDirection() == Qt::RightToLeft;
        // Round only the corners away from the window edge.
        QPainterPath path;
        path.addRoundedRect(r, 16, 16);
        // Uniting the rounded shape with a plain rectangle over the half at the window edge fills
        // that half's corners again. For a panel 320 wide it spans 0 to 160 left to right, and 160
        // to 320 right to left.
        QRectF square = rtl ? QRectF(r.center().x(), r.top(), r.width() / 2, r.height())
                            : QRectF(r.left(), r.top(), r.width() / 2, r.height());
        QPainterPath edge;
        edge.addRect(square);
        painter.fillPath(path.united(edge), theme.scheme.surface);
    }
};
} // namespace

NavigationDrawer::NavigationDrawer(std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent)
    , onSelect_(std::move(onSelect))
    , panel_(new DrawerPanel(this)) {
    auto* panelLayout = new QVBoxLayout(panel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = make_vertical_scroll_area(panel_);
    scroll->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    rows_ = new QVBoxLayout(list);
    rows_->setContentsMargins(0, 12, 0, 12);
    rows_->setSpacing(0);
    scroll->setWidget(list);
    panelLayout->addWidget(scroll);
    // Focus can rest on the drawer itself (for Esc) but Tab never stops at it.
    setFocusPolicy(Qt::ClickFocus);
    // A child gets no event when its parent is resized, so the drawer watches the parent itself.
    if (parent) parent->installEventFilter(this);
    hide();
}

void NavigationDrawer::setEntries(std::vector<NavigationEntry> entries, int selected) {
    // Entries count as the same when their number and their icons in order agree; labels may
    // differ. The size test comes first and keeps entries_[i] in range, as items_ and entries_
    // have equal length.
    bool sameItems = entries.size() == items_.size();
    for (std::size_t i = 0; sameItems && i < entries.size(); ++i)
        sameItems = entries[i].icon == entries_[i].icon;
    entries_ = std::move(entries);
    if (sameItems) {
        // Relabelled in place: a row that has the focus keeps it.
        for (std::size_t i = 0; i < items_.size(); ++i) {
            items_[i]->setLabel(entries_[i].label);
            items_[i]->setSelected(int(i) == selected);
        }
        return;
    }
    // takeAt hands over the layout item, which is deleted here, while its widget goes through
    // deleteLater so that a row still delivering its click can finish. The trailing stretch has no
    // widget.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    items_.clear();
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto* item = new NavigationItem(entries_[i], NavigationItem::Shape::drawer, rows_->parentWidget());
        item->setSelected(int(i) == selected);
        item->setFixedHeight(item->sizeHint().height());
        // The index is captured by value and stays right because any change in the number or order
        // of icons rebuilds the rows.
        connect(item, &QAbstractButton::clicked, this, [this, i] {
            close();
            if (onSelect_) onSelect_(int(i));
        });
        items_.push_back(item);
        rows_->addWidget(item);
    }
    rows_->addStretch(1);
}

void NavigationDrawer::open() {
    if (isOpen()) return;
    QWidget* focus = QApplication::focusWidget();
    // Remembers a control of this window only. The QPointer turns null if that control is deleted
    // while the drawer is open.
    returnFocus_ = focus && window()->isAncestorOf(focus) ? focus : nullptr;
    if (parentWidget()) setGeometry(parentWidget()->rect());
    // Placed explicitly, because setGeometry brings no resize event when the size is unchanged and
    // a delayed one while hidden.
    placePanel();
    raise();
    show();
    // Falls back from the selected row to the first row, and to the drawer itself when there are
    // no rows, so that Esc still arrives here.
    QWidget* first = this;
    for (NavigationItem* item : items_)
        if (item->isSelected()) first = item;
    if (first == this && !items_.empty()) first = items_.front();
    first->setFocus(Qt::OtherFocusReason);
}

void NavigationDrawer::close() {
    if (!isOpen()) return;
    // The focus goes back before the drawer hides, or Qt would hand it to the next control.
    QWidget* focus = QApplication::focusWidget();
    // A focus that already lies outside the drawer is left where it is.
    if (focus && (focus == this || isAncestorOf(focus))) {
        if (returnFocus_ && returnFocus_->isVisible() && returnFocus_->isEnabled())
            returnFocus_->setFocus(Qt::OtherFocusReason);
        else
            focus->clearFocus();
    }
    returnFocus_ = nullptr;
    hide();
}

void NavigationDrawer::placePanel() {
    // Leaves at least 56 pixels of scrim to click on: a drawer 360 wide gets a panel of 304, and
    // from 376 the full 320. Below 56 the width is held at 0 instead of going negative.
    int w = std::min(panelWidth, std::max(0, width() - 56));
    bool rtl = layoutDirection() == Qt::RightToLeft;
    panel_->setGeometry(rtl ? width() - w : 0, 0, w, height());
}

void NavigationDrawer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), with_opacity(theme_of(this).scheme.scrim, 0.32));
}

void NavigationDrawer::mousePressEvent(QMouseEvent* event) {
    // Presses that nothing inside the panel accepts travel up to this handler too, so the position
    // decides whether to close.
    if (!panel_->geometry().contains(event->position().toPoint())) close();
}

void NavigationDrawer::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void NavigationDrawer::resizeEvent(QResizeEvent* event) {
    placePanel();
    QWidget::resizeEvent(event);
}

void NavigationDrawer::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange) placePanel();
    QWidget::changeEvent(event);
}

bool NavigationDrawer::eventFilter(QObject* watched, QEvent* event) {
    // Cover the frame whenever it changes size.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

} // namespace tessaly
