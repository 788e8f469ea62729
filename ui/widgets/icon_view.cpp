/*
 * Paints one named icon, working out its colour and mirroring anew at each paint, so nothing
 * derived from theme or layout direction is stored. The setters only ask for a repaint, as the
 * size is fixed at construction.
 */
#include "ui/widgets/icon_view.h"

#include "ui/theme/icons.h"

#include <QPainter>

namespace tessaly {

IconView::IconView(const QString& assetName, int size, ColourRole role, QWidget* parent)
    : QWidget(parent)
    , name_(assetName)
    , role_(role) {
    setFixedSize(size, size);
}

void IconView::setIconName(const QString& assetName) {
    name_ = assetName;
    update();
}

void IconView::setColour(ColourRole role, const QColor& fixed) {
    role_ = role;
    fixed_ = fixed;
    update();
}

bool IconView::isMirrored() const {
    return layoutDirection() == Qt::RightToLeft && icon_points(name_);
}

void IconView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_icon(painter, rect(), name_, iconColour(), isMirrored());
}

} // namespace tessaly
