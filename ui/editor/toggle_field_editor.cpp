#include "ui/editor/toggle_field_editor.h"

#include "ui/editor/editor_values.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/wrapped_text.h"

#include <QPainter>
#include <QVBoxLayout>

namespace tessaly {

namespace {
constexpr int trackWidth = 44;
constexpr int trackHeight = 24;
} // namespace

SwitchRow::SwitchRow(const QString& label, QWidget* parent)
    : QAbstractButton(parent) {
    setText(label);
    setCheckable(true);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
}

QSize SwitchRow::sizeHint() const {
    return {200, 48};
}

void SwitchRow::paintEvent(QPaintEvent*) {
    const AppTheme& theme = theme_of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    QRectF track(rtl ? 2 : width() - trackWidth - 2, (height() - trackHeight) / 2.0, trackWidth, trackHeight);
    painter.setPen(isChecked() ? Qt::NoPen : QPen(theme.scheme.outline, 1.5));
    painter.setBrush(isChecked() ? theme.scheme.primary : theme.scheme.surface);
    painter.drawRoundedRect(track, trackHeight / 2.0, trackHeight / 2.0);
    const qreal knob = isChecked() ? 18 : 12;
    // On sits at the end of the track, as the reading direction goes.
    const bool atRight = isChecked() != rtl;
    QPointF centre(atRight ? track.right() - trackHeight / 2.0 : track.left() + trackHeight / 2.0,
                   track.center().y());
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? theme.scheme.onPrimary : theme.scheme.outline);
    painter.drawEllipse(centre, knob / 2, knob / 2);

    qreal room = std::max<qreal>(1, width() - trackWidth - 16);
    WrappedText label(text(), font(), room, 2, Qt::AlignLeading, layoutDirection());
    painter.setPen(theme.scheme.onSurface);
    label.draw(painter, QPointF(rtl ? trackWidth + 16 : 0, (height() - label.size().height()) / 2));
    paint_focus_ring(painter, this, rect(), 8);
}

ToggleFieldEditor::ToggleFieldEditor(const FieldDefinition& field, json::object& values, QWidget* parent)
    : FieldEditor(field, values, parent)
    , row_(new SwitchRow(field_label(field), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(row_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    const json::value* v = stored();
    row_->setChecked(v && v->is_bool() && v->get_bool());
    row_->setObjectName(QString::fromStdString("field-" + field.key));
    connect(row_, &QAbstractButton::toggled, this, [this](bool on) {
        store(on);
        row_->update();
    });
    setFocusProxy(row_);
}

QWidget* ToggleFieldEditor::focusTarget() const {
    return row_;
}

} // namespace tessaly
