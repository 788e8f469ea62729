/*
 * Lays items out in rows that wrap at the available width. heightForWidth and setGeometry run the
 * same arrange pass, the first only to measure and the second to move the items, so the height
 * announced matches the height used. The layout owns the items it was given until takeAt hands one
 * out. Empty items, such as hidden widgets, get neither a place nor a gap in a row.
 */
#include "ui/widgets/flow_layout.h"

#include <QWidget>
#include <algorithm>

namespace tessaly {

FlowLayout::FlowLayout(QWidget* parent, int spacingAcross, int spacingBetweenRows)
    : QLayout(parent)
    , across_(spacingAcross)
    , between_(spacingBetweenRows) {
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout() {
    // takeAt returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item) {
    items_.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
    // Qt walks a layout by counting up until it gets null, so an index past the end is a normal
    // call.
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const {
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
    QSize size;
    // Wrapping can give each item a row of its own, so the widest item sets the minimum: widths of
    // 80, 120 and 60 give 120.
    for (const QLayoutItem* item : items_)
        size = size.expandedTo(item->minimumSize());
    QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const {
    int w = 0;
    int h = 0;
    // The preferred size is everything in a single row: widths of 50 and 70 with a gap of 8 make
    // 128.
    for (const QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        w += (w ? across_ : 0) + item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    QMargins m = contentsMargins();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const {
    QRect area = rect.marginsRemoved(contentsMargins());
    bool rtl = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
    struct Placed {
        QLayoutItem* item;
        QSize size;
    };
    // Starts with one empty row so that rows.back() is valid; without visible items it stays
    // empty, and the height is just the margins.
    std::vector<std::vector<Placed>> rows(1);
    int rowWidth = 0;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty()) continue;
        QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        // Asked after the width was limited, since an item squeezed narrower may need more height.
        if (item->hasHeightForWidth()) size.setHeight(item->heightForWidth(size.width()));
        int needed = rowWidth + (rows.back().empty() ? 0 : across_) + size.width();
        // The first item of a row never wraps, however wide. In an area of 200 with gaps of 8,
        // widths 90 and 80 reach 178; a third of 60 would reach 246 and opens a new row.
        if (!rows.back().empty() && needed > area.width()) {
            rows.emplace_back();
            rowWidth = 0;
            needed = size.width();
        }
        rows.back().push_back({item, size});
        rowWidth = needed;
    }
    int y = area.y();
    bool first = true;
    for (const auto& row : rows) {
        if (row.empty()) continue;
        if (!first) y += between_;
        first = false;
        int rowHeight = 0;
        int width = 0;
        for (const Placed& p : row) {
            rowHeight = std::max(rowHeight, p.size.height());
            width += (width ? across_ : 0) + p.size.width();
        }
        int x = centred_ ? area.x() + (area.width() - width) / 2 : area.x();
        for (const Placed& p : row) {
            if (apply) {
                QRect r(x, atTop_ ? y : y + (rowHeight - p.size.height()) / 2, p.size.width(),
                        p.size.height());
                // Mirrors the finished position within the area: in one from 0 to 199, an item 50
                // wide at 0 moves to 150.
                if (rtl) r.moveLeft(area.x() + area.right() - r.right());
                p.item->setGeometry(r);
            }
            x += p.size.width() + across_;
        }
        y += rowHeight;
    }
    // Measured from the area's top, so the result does not depend on where the rect lies; the
    // margins removed at the start are added back.
    return y - area.y() + contentsMargins().top() + contentsMargins().bottom();
}

} // namespace tessaly
