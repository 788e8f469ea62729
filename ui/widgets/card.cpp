/*
 * Small widgets that paint themselves in the colours theme_of gives at each repaint. Only
 * ProgressRing has changing state: showing it starts a timer, each tick advances a step and asks
 * for a repaint, and hiding it stops the timer, so a hidden ring does no work.
 */
#include "ui/widgets/card.h"

#include "ui/theme/app_theme.h"

#include <QPainter>
#include <QTimerEvent>
#include <cmath>

namespace tessaly {

Card::Card(QWidget* parent)
    : QWidget(parent) {}

void Card::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_card(painter, rect(), theme_of(this));
}

ProgressRing::ProgressRing(QWidget* parent)
    : QWidget(parent) {
    setFixedSize(40, 40);
}

void ProgressRing::showEvent(QShowEvent* event) {
    // A show event can arrive again without a hide between; a second timer would overwrite the
    // first one's id, which could then not be stopped.
    if (!timer_) timer_ = startTimer(16);
    QWidget::showEvent(event);
}

void ProgressRing::hideEvent(QHideEvent* event) {
    if (timer_) killTimer(timer_);
    timer_ = 0;
    QWidget::hideEvent(event);
}

void ProgressRing::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_) return QWidget::timerEvent(event);
    // At 16 ms a step, a round takes about 5.8 seconds. The wrap is seamless, as step 360 would
    // give the same angle and span as step 0.
    step_ = (step_ + 1) % 360;
    update();
}

void ProgressRing::paintEvent(QPaintEvent*) {
    const AppTheme& theme = theme_of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF ring = QRectF(rect()).adjusted(4, 4, -4, -4);
    painter.setPen(QPen(with_opacity(theme.scheme.primary, 0.18), 4));
    painter.drawEllipse(ring);
    // The arc turns and breathes, as Material's indeterminate indicator does.
    double phase = step_ / 360.0;
    // Qt counts arcs in sixteenths of a degree, anticlockwise, so the minus sign turns it
    // clockwise: step 10 gives -960, which is 60 degrees.
    int start = -int(step_ * 6 % 360) * 16;
    // The span swings between 60 and 260 degrees twice a round; step 90 reaches 260.
    int span = int((60 + 200 * (0.5 - 0.5 * std::cos(phase * 2 * 3.14159265 * 2))) * 16);
    QPen pen(theme.scheme.primary, 4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    painter.drawArc(ring, start, span);
}

Divider::Divider(Qt::Orientation orientation, QWidget* parent)
    : QWidget(parent) {
    if (orientation == Qt::Horizontal) {
        setFixedHeight(1);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    } else {
        setFixedWidth(1);
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    }
}

void Divider::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme_of(this).scheme.outlineVariant);
}

} // namespace tessaly
