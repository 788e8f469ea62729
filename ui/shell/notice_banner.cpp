/*
 * Paints a tinted, outlined box with a symbol beside a wrapping message. The symbol is no widget
 * of its own: an empty slot holds its place in the layout, and paintEvent draws it at the slot's
 * geometry, in the same colour as the tint.
 */
#include "ui/shell/notice_banner.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/widgets/text_view.h"

#include <QHBoxLayout>
#include <QPainter>

namespace tessaly {

NoticeBanner::NoticeBanner(const QString& message, bool isError, QWidget* parent)
    : QWidget(parent)
    , isError_(isError)
    , iconSlot_(new QWidget(this))
    , message_(new TextView(message, TextStyle::body, this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    iconSlot_->setFixedSize(24, 24);
    layout->addWidget(iconSlot_, 0, Qt::AlignVCenter);
    layout->addWidget(message_, 1, Qt::AlignVCenter);
}

QColor NoticeBanner::statusColour() const {
    // Looked up at each call, so a repaint picks up the colours then in force.
    AppColors colours = app_colors_of(this);
    return isError_ ? colours.red : colours.amber;
}

void NoticeBanner::paintEvent(QPaintEvent*) {
    QColor colour = statusColour();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(with_opacity(colour, 0.4), 1));
    painter.setBrush(with_opacity(colour, 0.08));
    // Half a pixel of inset keeps the 1-wide outline inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9.5, 9.5);
    paint_icon(painter, iconSlot_->geometry(), iconName(), colour);
}

} // namespace tessaly
