#include "ui/widgets/text_view.h"

#include "ui/widgets/wrapped_text.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tessaly {

TextView::TextView(const QString& text, TextStyle style, QWidget* parent)
    : QWidget(parent)
    , text_(text)
    , style_(style) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void TextView::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    changed();
}

void TextView::setStyle(TextStyle style, std::optional<int> weight) {
    style_ = style;
    weight_ = weight;
    changed();
}

void TextView::setColour(ColourRole role, const QColor& fixed) {
    colourRole_ = role;
    fixed_ = fixed;
    update();
}

void TextView::setMaxLines(int maxLines) {
    maxLines_ = maxLines;
    changed();
}

void TextView::setAlignment(Qt::Alignment alignment) {
    alignment_ = alignment;
    update();
}

void TextView::setNoShrink(bool noShrink) {
    noShrink_ = noShrink;
    changed();
}

QFont TextView::textFont() const {
    return text_font(theme_of(this), style_, weight_);
}

QColor TextView::textColour() const {
    return colour_for(theme_of(this), colourRole_, fixed_);
}

bool TextView::isElided() const {
    return WrappedText(text_, textFont(), width(), maxLines_, alignment_, layoutDirection()).elided();
}

void TextView::changed() {
    cachedWidth_ = -1;
    naturalSize_ = {};
    updateGeometry();
    update();
}

QSize TextView::sizeHint() const {
    // Layouts ask for hints many times per pass; the text is laid out once per change.
    if (!naturalSize_.isValid()) {
        int w = int(std::ceil(natural_text_width(text_, textFont()))) + 1;
        WrappedText laid(text_, textFont(), w, maxLines_, alignment_, layoutDirection());
        naturalSize_ = {w, int(std::ceil(laid.size().height()))};
    }
    return naturalSize_;
}

QSize TextView::minimumSizeHint() const {
    if (noShrink_) return sizeHint();
    // Single lines cut with an ellipsis rather than holding their width.
    int w = maxLines_ == 1 ? std::min(sizeHint().width(), 24) : std::min(sizeHint().width(), 80);
    return {w, sizeHint().height()};
}

int TextView::heightForWidth(int width) const {
    // Layouts ask with the width of the cell, which can be wider than the view may grow; the
    // text is laid out at the width it will be painted at.
    width = std::max(std::min(width, maximumWidth()), minimumWidth());
    if (width == cachedWidth_) return cachedHeight_;
    WrappedText laid(text_, textFont(), width, maxLines_, alignment_, layoutDirection());
    cachedWidth_ = width;
    cachedHeight_ = int(std::ceil(laid.size().height()));
    return cachedHeight_;
}

void TextView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(textColour());
    WrappedText laid(text_, textFont(), width(), maxLines_, alignment_, layoutDirection());
    qreal top = std::max<qreal>(0, (height() - laid.size().height()) / 2);
    laid.draw(painter, QPointF(0, top));
}

void TextView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::FontChange) changed();
    QWidget::changeEvent(event);
}

} // namespace tessaly
