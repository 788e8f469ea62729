/*
 * Builds the scroll areas pages sit in, finds the one around a widget, and keeps a column's
 * minimum height from forcing a scroll.
 */
#include "ui/widgets/scroll_column.h"

#include <QLayout>
#include <QScrollArea>

namespace tessaly {

QScrollArea* make_vertical_scroll_area(QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setFocusPolicy(Qt::NoFocus);
    return scroll;
}

QScrollArea* vertical_scroll_area_of(const QWidget* widget) {
    for (QWidget* p = widget ? widget->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p);
            area && area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && area->widget() &&
            area->widget()->isAncestorOf(widget))
            return area;
    return nullptr;
}

QSize ScrollColumn::minimumSizeHint() const {
    QSize size = QWidget::minimumSizeHint();
    // Only a layout with some part whose height depends on its width drops to 0; other columns
    // keep the minimum the layout gives.
    if (layout() && layout()->hasHeightForWidth()) size.setHeight(0);
    return size;
}

} // namespace tessaly
