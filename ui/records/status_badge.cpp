/*
 * Measures and paints a small rounded label, either as a widget or straight onto another painter.
 * The static measure() and paint() do the work from an already translated label, and the widget's
 * own methods pass them its label, font and direction. Both wrap the text with the same padding
 * and line limit, so a rect sized by measure() fits what paint() draws.
 */
#include "ui/records/status_badge.h"

#include "records/translation.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/wrapped_text.h"

#include <QPainter>
#include <cmath>

namespace tessaly {

namespace {
constexpr qreal padAcross = 10;
constexpr qreal padDown = 4;
constexpr qreal radius = 8;
constexpr int maxLines = 2;

// Leaves 130 - 2 * 10 = 110 for the text.
qreal text_width_limit() {
    return StatusBadge::maxWidth - 2 * padAcross;
}
} // namespace

StatusBadge::StatusBadge(const QString& label, const QColor& colour, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , colour_(colour) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont StatusBadge::font(const QWidget* context) {
    QFont f = text_font(theme_of(context), TextStyle::small, QFont::DemiBold);
    // Replaces the size that came with the theme's font; weight and family stay.
    f.setPixelSize(12);
    return f;
}

// The English label is translated at each call, so a repaint picks up a changed language.
QString StatusBadge::shownLabel() const {
    return QString::fromStdString(translate(label_.toStdString()));
}

QSizeF StatusBadge::measure(const QString& shownLabel, const QFont& font, Qt::LayoutDirection direction) {
    // A text 63.4 wide gives 64 + 20 = 84; one 240 wide is held to 110, giving the full 130, and
    // wraps. Rounding up keeps the text from wrapping for want of a fraction of a pixel.
    qreal natural = std::min(natural_text_width(shownLabel, font), text_width_limit());
    WrappedText text(shownLabel, font, text_width_limit(), maxLines, Qt::AlignHCenter, direction);
    return {std::ceil(natural) + 2 * padAcross, std::ceil(text.size().height()) + 2 * padDown};
}

void StatusBadge::paint(QPainter& painter, const QRectF& rect, const QString& shownLabel,
                        const QColor& colour, const QFont& font, Qt::LayoutDirection direction) {
    // The painter may belong to a caller that goes on drawing, so its pen, brush and hints are put
    // back at the end.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(with_opacity(colour, 0.55), 1));
    painter.setBrush(with_opacity(colour, 0.12));
    // A pen 1 wide is centred on its path, so the half-pixel inset keeps the outline inside the
    // rect and on whole pixels.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    qreal width = rect.width() - 2 * padAcross;
    WrappedText text(shownLabel, font, width, maxLines, Qt::AlignHCenter, direction);
    painter.setPen(colour);
    text.draw(painter,
              QPointF(rect.left() + padAcross, rect.top() + (rect.height() - text.size().height()) / 2));
    painter.restore();
}

QSize StatusBadge::sizeHint() const {
    // Both sides are whole numbers already, so toSize() loses nothing.
    return measure(shownLabel(), font(this), layoutDirection()).toSize();
}

void StatusBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint(painter, rect(), shownLabel(), colour_, font(this), layoutDirection());
}

} // namespace tessaly
