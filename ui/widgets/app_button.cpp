/*
 * Sizes and paints the push buttons, and holds the focus ring, the hover and press veil and the
 * Enter handling that they share. Each paint looks the theme up again through theme_of, so new
 * theme colours need only a repaint. AppButton measures its label with the same font and spacing
 * constants in sizeHint and in paintEvent; the two must change together or the content no longer
 * fits the button.
 */
#include "ui/widgets/app_button.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/widgets/wrapped_text.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {
constexpr int buttonIconSize = 18;
constexpr int iconGap = 8;
constexpr int paddingAcross = 20;
} // namespace

QColor state_layer(const QColor& content, bool hovered, bool pressed) {
    // Pressed is tested first because a pressed button is usually hovered too, and the stronger
    // veil must win.
    if (pressed) return with_opacity(content, 0.12);
    if (hovered) return with_opacity(content, 0.08);
    return Qt::transparent;
}

void paint_focus_ring(QPainter& painter, const QWidget* widget, const QRectF& rect, qreal radius,
                      const QColor& inner) {
    // Qt sets this window attribute when focus moves by keyboard, so a button focused by a mouse
    // click shows no ring.
    if (!widget->hasFocus() || !widget->window()->testAttribute(Qt::WA_KeyboardFocusChange)) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(theme_of(widget).scheme.primary, 2));
    // A pen 2 wide straddles its path, so an inset of 1 puts the ring's outer edge exactly on the
    // rect; the radius shrinks by the same amount to stay concentric.
    painter.drawRoundedRect(rect.adjusted(1, 1, -1, -1), radius - 1, radius - 1);
    if (inner.isValid()) {
        painter.setPen(QPen(inner, 2));
        // An inset of 3 covers the band from 2 to 4 inside the edge, directly against the outer
        // ring. The radius is held at 0 for shapes with corners smaller than 3.
        painter.drawRoundedRect(rect.adjusted(3, 3, -3, -3), std::max<qreal>(radius - 3, 0),
                                std::max<qreal>(radius - 3, 0));
    }
    painter.restore();
}

bool press_on_enter(QAbstractButton& button, QKeyEvent* event) {
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) return false;
    // Holding the key down presses once.
    if (!event->isAutoRepeat() && button.isEnabled()) button.click();
    // The key is consumed even when it pressed nothing, on a repeat or a disabled button, so it
    // does not travel on to the parent widget.
    event->accept();
    return true;
}

AppButton::AppButton(Kind kind, const QString& iconName, const QString& label, QWidget* parent)
    : QAbstractButton(parent)
    , kind_(kind)
    , iconName_(iconName) {
    setText(label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaints on entering and leaving
    setFocusPolicy(Qt::StrongFocus);
    // With a fixed policy, layouts give the button exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont AppButton::labelFont() const {
    // Without a weight of its own, the label keeps the one that the button style brings.
    return text_font(theme_of(this), TextStyle::button,
                     kind_ == Kind::main ? std::optional<int>(QFont::DemiBold) : std::nullopt);
}

QSize AppButton::sizeHint() const {
    // Rounded up, as a width cut to whole pixels could clip the last letter. A label of 61.2
    // counts as 62, and with an icon the button is 40 + 62 + 26 = 128 wide.
    int textWidth = int(std::ceil(natural_text_width(text(), labelFont())));
    int w = paddingAcross * 2 + textWidth + (iconName_.isEmpty() ? 0 : buttonIconSize + iconGap);
    return {std::max(w, buttonMinSize), buttonMinSize};
}

void AppButton::paintEvent(QPaintEvent*) {
    const AppTheme& theme = theme_of(this);
    QColor fill = kind_ == Kind::main ? theme.scheme.primary : theme.scheme.secondaryContainer;
    QColor content = kind_ == Kind::main ? theme.scheme.onPrimary : theme.scheme.onSecondaryContainer;
    // The choices above treat every kind but main as the lesser one, so the text kind is corrected
    // here.
    if (kind_ == Kind::text) {
        fill = Qt::transparent;
        content = theme.scheme.primary;
    }
    // Comes after the choice of kind so that it overrides it; a disabled text button still gets no
    // fill.
    if (!isEnabled()) {
        if (kind_ != Kind::text) fill = with_opacity(theme.scheme.onSurface, 0.12);
        content = with_opacity(theme.scheme.onSurface, 0.38);
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF r = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(r, buttonRadius, buttonRadius);
    // underMouse can hold for a disabled button too, hence the extra test.
    painter.setBrush(state_layer(content, underMouse() && isEnabled(), isDown()));
    painter.drawRoundedRect(r, buttonRadius, buttonRadius);

    QFont font = labelFont();
    qreal textWidth = natural_text_width(text(), font);
    qreal contentWidth = textWidth + (iconName_.isEmpty() ? 0 : buttonIconSize + iconGap);
    bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon, gap and label are centred as one group. With a width of 200 and a content of 88, x is
    // 56: left to right, the icon stands at 56 and the label at 82; right to left, the label at 56
    // and the icon at 126.
    qreal x = (width() - contentWidth) / 2;
    qreal iconX = rtl ? x + contentWidth - buttonIconSize : x;
    qreal textX = iconName_.isEmpty() ? x : (rtl ? x : x + buttonIconSize + iconGap);
    if (!iconName_.isEmpty())
        paint_icon(painter, QRectF(iconX, (height() - buttonIconSize) / 2.0, buttonIconSize, buttonIconSize),
                   iconName_, content, rtl && icon_points(iconName_));
    // The extra unit of width keeps rounding from making the label too wide for its own measured
    // size.
    WrappedText label(text(), font, textWidth + 1, 1, Qt::AlignLeading, layoutDirection());
    painter.setPen(content);
    label.draw(painter, QPointF(textX, (height() - label.size().height()) / 2));
    paint_focus_ring(painter, this, r, buttonRadius, kind_ == Kind::main ? content : QColor());
}

void AppButton::keyPressEvent(QKeyEvent* event) {
    if (!press_on_enter(*this, event)) QAbstractButton::keyPressEvent(event);
}

IconButton::IconButton(const QString& iconName, const QString& hint, QWidget* parent)
    : QAbstractButton(parent)
    , iconName_(iconName) {
    setToolTip(hint);
    // The button shows no text, so this name is what a screen reader can announce.
    setAccessibleName(hint);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaints on entering and leaving
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(40, 40);
}

void IconButton::setHint(const QString& hint) {
    setToolTip(hint);
    setAccessibleName(hint);
}

void IconButton::setIconName(const QString& iconName) {
    iconName_ = iconName;
    // The size is fixed, so a new icon needs a repaint but no new layout.
    update();
}

void IconButton::paintEvent(QPaintEvent*) {
    const AppTheme& theme = theme_of(this);
    QColor content = theme.scheme.onSurface;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(state_layer(content, underMouse(), isDown()));
    painter.drawEllipse(QRectF(rect()));
    // 8 + 24 + 8 fills the fixed size of 40, and the ring's radius of 20 is half of it; these
    // numbers belong together.
    paint_icon(painter, QRectF(8, 8, 24, 24), iconName_, content,
               layoutDirection() == Qt::RightToLeft && icon_points(iconName_));
    paint_focus_ring(painter, this, rect(), 20);
}

void IconButton::keyPressEvent(QKeyEvent* event) {
    if (!press_on_enter(*this, event)) QAbstractButton::keyPressEvent(event);
}

} // namespace tessaly
