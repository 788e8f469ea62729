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

QSize ScrollColumn::minimumSizeHint() const {
    QSize size = QWidget::minimumSizeHint();
    if (layout() && layout()->hasHeightForWidth()) size.setHeight(0);
    return size;
}

} // namespace tessaly
