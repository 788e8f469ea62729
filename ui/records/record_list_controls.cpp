/*
 * Gives Qt's line edit and combo box one common look. Both widgets paint their outline through
 * paint_field() and take their font from field_font(). The search box then lets Qt draw the text
 * and cursor on top, while the drop-down paints its text and arrow itself. The spacing constants
 * serve both the placing of text and the painting of icons, so a change to one of them moves both
 * together.
 */
#include "ui/records/record_list_controls.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/wrapped_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace tessaly {

namespace {
constexpr int fieldHeight = buttonMinSize;
constexpr int padding = 12;
constexpr int glyphSize = 20;
constexpr int iconGap = 8;

// The rounded field shape of both controls: the surface colour with an outline, thicker and in
// the accent colour while the control has the focus.
void paint_field(QPainter& painter, const QWidget* widget, bool focused) {
    const AppTheme& theme = theme_of(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal line = focused ? 2 : 1;
    // The pen is centred on the path, so the rectangle moves in by half the line: 0.5 for the
    // 1-pixel outline, 1 for the 2-pixel one. The focus thus thickens the outline inwards and
    // nothing is cut off at the widget's edge.
    QRectF r = QRectF(widget->rect()).adjusted(line / 2, line / 2, -line / 2, -line / 2);
    painter.setPen(QPen(focused ? theme.scheme.primary : theme.scheme.outline, line));
    painter.setBrush(widget->isEnabled() ? theme.scheme.surface : with_opacity(theme.scheme.onSurface, 0.04));
    painter.drawRoundedRect(r, textFieldRadius, textFieldRadius);
}

QFont field_font(const QWidget* widget) {
    return text_font(theme_of(widget), TextStyle::body);
}
} // namespace

SearchBox::SearchBox(QWidget* parent)
    : QLineEdit(parent) {
    // The field's shape is ours; Qt draws only the text and the cursor.
    setStyleSheet("QLineEdit { background: transparent; border: none; padding: 0; }");
    setFixedSize(boxWidth, fieldHeight);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    placeText();
}

// Reserves 12 + 20 + 8 = 40 pixels at the start edge for the icon and 12 at the other.
// paintEvent() works out the icon's position from the same constants and the same direction.
void SearchBox::placeText() {
    setFont(field_font(this));
    // The icon stands at the start edge. Text margins are left and right, not start and end.
    const int start = padding + glyphSize + iconGap;
    // Qt aligns an empty or Latin text to the left even in right-to-left windows, which would put
    // the cursor at the far end from the placeholder: align to the start edge outright.
    if (layoutDirection() == Qt::RightToLeft) {
        setTextMargins(padding, 0, start, 0);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    } else {
        setTextMargins(start, 0, padding, 0);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
}

void SearchBox::paintEvent(QPaintEvent* event) {
    {
        // The inner block ends this painter before the base class paints, since Qt allows only one
        // active painter on a widget at a time. The style sheet's transparent background lets the
        // field drawn here show through.
        QPainter painter(this);
        paint_field(painter, this, hasFocus());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const qreal x = rtl ? width() - padding - glyphSize : padding;
        paint_icon(painter, QRectF(x, (height() - glyphSize) / 2.0, glyphSize, glyphSize), "search",
                   theme_of(this).scheme.onSurfaceVariant);
    }
    QLineEdit::paintEvent(event);
}

void SearchBox::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    // placeText() sets the font and so causes a FontChange itself; the comparison stops that from
    // going round in circles. A change of direction passes without it, because the margins and the
    // alignment have to swap sides even when the font stays.
    if ((event->type() == QEvent::FontChange && font() != field_font(this)) ||
        event->type() == QEvent::LayoutDirectionChange)
        placeText();
}

FilterDropDown::FilterDropDown(QWidget* parent)
    : QComboBox(parent) {
    setFixedHeight(fieldHeight);
    setMaximumWidth(maxBoxWidth);
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void FilterDropDown::setEntries(const std::vector<std::pair<QString, std::string>>& entries,
                                const std::string& selected) {
    // Filling the box passes through several current indexes; blocking the signals keeps listeners
    // from taking one of them for a choice by the user.
    const QSignalBlocker quiet(this);
    clear();
    int current = 0;
    for (const auto& [text, value] : entries) {
        // count() is read before the entry is added, so it is the index the entry is about to get.
        // Without a match the first entry stays chosen.
        if (value == selected) current = count();
        addItem(text, QString::fromStdString(value));
    }
    setCurrentIndex(current);
    updateGeometry();
}

std::string FilterDropDown::currentValue() const {
    return currentData().toString().toStdString();
}

QSize FilterDropDown::sizeHint() const {
    const QFont font = field_font(this);
    qreal widest = 0;
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, natural_text_width(itemText(i), font));
    // For a widest text of 90.2 pixels this gives 91 + 24 + 8 + 20 = 143. paintEvent() takes the
    // same 52 pixels off again, so the widest entry fits unless the cap of maxBoxWidth applies.
    const int w = int(std::ceil(widest)) + 2 * padding + iconGap + glyphSize;
    return {std::min(w, maxBoxWidth), fieldHeight};
}

// The same as the hint, so that a layout does not squeeze the box below its widest entry.
QSize FilterDropDown::minimumSizeHint() const {
    return sizeHint();
}

void FilterDropDown::paintEvent(QPaintEvent*) {
    const AppTheme& theme = theme_of(this);
    QPainter painter(this);
    // A mouse click gives the focus too. The window's attribute tells whether the focus last moved
    // by keyboard, and only then is the thick outline drawn.
    const bool keyboardFocus = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    paint_field(painter, this, keyboardFocus);
    if (underMouse()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(state_layer(theme.scheme.onSurface, true, false));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), textFieldRadius, textFieldRadius);
    }
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal textWidth = width() - 2 * padding - iconGap - glyphSize;
    const qreal iconX = rtl ? padding : width() - padding - glyphSize;
    paint_icon(painter, QRectF(iconX, (height() - glyphSize) / 2.0, glyphSize, glyphSize), "expand_more",
               theme.scheme.onSurfaceVariant);
    // The lower bound of 1 keeps the text width positive when the box is narrower than its padding
    // and icon.
    WrappedText label(currentText(), field_font(this), std::max<qreal>(1, textWidth), 1, Qt::AlignLeading,
                      layoutDirection());
    painter.setPen(isEnabled() ? theme.scheme.onSurface : with_opacity(theme.scheme.onSurface, 0.38));
    const qreal textX = rtl ? width() - padding - textWidth : padding;
    label.draw(painter, QPointF(textX, (height() - label.size().height()) / 2));
}

} // namespace tessaly
