#pragma once

#include <QWidget>

class QScrollArea;

namespace tessaly {

// A frameless area that scrolls its widget up and down and never sideways, sized to the area's
// width. It is no Tab stop: the controls inside it are.
QScrollArea* make_vertical_scroll_area(QWidget* parent = nullptr);

// The area that scrolls the widget up and down (a page's body): the nearest scrolling area around
// it that holds it and scrolls vertically, passing over one that only scrolls it sideways; null
// when there is none.
QScrollArea* vertical_scroll_area_of(const QWidget* widget);

// The column that such an area holds. Its height is the height its parts take at the area's
// width, which the area works out from the column's height for that width. The column claims
// no minimum height beside it: one summed from its parts' minimums, each worked out for some
// other width, would make the page scroll (and narrow it by the scroll bar) when all of it fits.
class ScrollColumn : public QWidget {
public:
    using QWidget::QWidget;
    QSize minimumSizeHint() const override;
};

} // namespace tessaly
