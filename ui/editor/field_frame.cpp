/*
 * Draws the outlined box around a field's controls, with the label set in the top edge and a
 * message or note below. The controls sit in the row of box_, and watch() makes their focus
 * changes repaint the frame. paintEvent works out colours and line width afresh from the message,
 * the focus and the enabled state, so a change to one of these has to lead to a repaint.
 */
#include "ui/editor/field_frame.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/text_view.h"
#include "ui/widgets/wrapped_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace tessaly {

namespace {
constexpr int labelInset = 12;
constexpr int labelGap = 4;
} // namespace

FieldFrame::FieldFrame(const QString& label, QWidget* parent)
    : QWidget(parent)
    , label_(label)
    , box_(new QWidget(this))
    , row_(new QHBoxLayout(box_))
    , message_(new TextView({}, TextStyle::small, this))
    , note_(new TextView({}, TextStyle::small, this)) {
    QFontMetricsF metrics(labelFont());
    auto* column = new QVBoxLayout(this);
    // The label sits across the top edge of the box, so half of it stands above.
    column->setContentsMargins(0, int(std::ceil(metrics.height() / 2)), 0, 0);
    column->setSpacing(4);
    row_->setContentsMargins(12, 12, 12, 10);
    row_->setSpacing(6);
    column->addWidget(box_);
    message_->setColour(ColourRole::error);
    message_->hide();
    note_->setColour(ColourRole::muted);
    note_->hide();
    message_->setContentsMargins(12, 0, 12, 0);
    note_->setContentsMargins(12, 0, 12, 0);
    column->addWidget(message_);
    column->addWidget(note_);
    // The frame fills the width that the editor is given.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QFont FieldFrame::labelFont() const {
    return text_font(theme_of(this), TextStyle::small);
}

void FieldFrame::watch(QWidget* control) {
    // The first control watched takes the focus when the frame is clicked; later ones only have
    // their focus changes followed.
    if (!focusControl_) focusControl_ = control;
    control->installEventFilter(this);
}

bool FieldFrame::eventFilter(QObject* watched, QEvent* event) {
    // A focus change concerns the control and need not repaint this frame around it, so the border
    // asks for its own update.
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
    return QWidget::eventFilter(watched, event);
}

void FieldFrame::mousePressEvent(QMouseEvent* event) {
    // A click on the border or the label reaches the entry, as in any text box.
    if (focusControl_) focusControl_->setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

bool FieldFrame::focused() const {
    // focusWidget() names the child that last asked for the focus, even when the focus is
    // elsewhere by now, hence the hasFocus() check.
    QWidget* focus = focusWidget();
    return focus && focus->hasFocus() && (focus == box_ || box_->isAncestorOf(focus));
}

void FieldFrame::setMessage(const QString& message) {
    message_->setText(message);
    message_->setVisible(!message.isEmpty());
    // The border's colour and width depend on the message too.
    update();
}

QString FieldFrame::message() const {
    return message_->text();
}

void FieldFrame::setNote(const QString& note) {
    note_->setText(note);
    note_->setVisible(!note.isEmpty());
}

QRect FieldFrame::boxRect() const {
    return box_->geometry();
}

void FieldFrame::paintEvent(QPaintEvent*) {
    const AppTheme& theme = theme_of(this);
    const bool error = !message_->text().isEmpty();
    const bool focus = focused();
    QColor line = error ? theme.scheme.error : focus ? theme.scheme.primary : theme.scheme.outline;
    // An error outranks the focus above; the disabled colour replaces both.
    if (!isEnabled()) line = with_opacity(theme.scheme.onSurface, 0.25);
    const qreal width = focus || error ? 2 : 1;
    // The pen is centred on the path, so the rect moves in by half the line: 0.5 for a width of 1,
    // 1 for a width of 2. The outer edge of the line then stays on the box's geometry.
    QRectF box = QRectF(box_->geometry()).adjusted(width / 2, width / 2, -width / 2, -width / 2);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.surface);
    painter.drawRoundedRect(box, radius, radius);

    // The label interrupts the top edge: clip its place out of the outline.
    QFont font = labelFont();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    qreal room = std::max<qreal>(0, box.width() - 2 * labelInset);
    WrappedText text(label_, font, room, 1, Qt::AlignLeading, layoutDirection());
    qreal textWidth = std::min(room, text.size().width());
    qreal textLeft = rtl ? box.right() - labelInset - textWidth : box.left() + labelInset;
    // The hole runs from the top of the frame to just under the line, with labelGap free on both
    // sides: a label 50 wide leaves a hole 58 wide.
    QRectF gap(textLeft - labelGap, 0, textWidth + 2 * labelGap, box.top() + width + 1);
    painter.save();
    QPainterPath clip;
    clip.addRect(QRectF(rect()));
    QPainterPath hole;
    hole.addRect(gap);
    painter.setClipPath(clip.subtracted(hole));
    painter.setPen(QPen(line, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(box, radius, radius);
    painter.restore();

    QColor labelColour = error   ? theme.scheme.error
                         : focus ? theme.scheme.primary
                                 : theme.scheme.onSurfaceVariant;
    if (!isEnabled()) labelColour = with_opacity(theme.scheme.onSurface, 0.38);
    painter.setPen(labelColour);
    // The text aligns itself to the leading edge of its room.
    text.draw(painter, QPointF(box.left() + labelInset, box.top() - text.size().height() / 2));
}

} // namespace tessaly
