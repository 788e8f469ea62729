/*
 * Edits a date field through a box that shows the date and opens the picker when clicked. The
 * stored field value is what counts: the box holds just its formatted text, so showStored() has to
 * follow a change. A click runs pick() as a coroutine, which waits for the picker without
 * blocking, stores the chosen date and refreshes the box.
 */
#include "ui/editor/date_field_editor.h"

#include "records/money_formatter.h"
#include "records/record.h"
#include "ui/dialogs/date_picker_dialog.h"
#include "ui/editor/editor_values.h"
#include "ui/editor/field_frame.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/widgets/wrapped_text.h"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tessaly {

namespace {
constexpr int calendarIconSize = 20;

QDate to_qdate(Date d) {
    // Month and day convert to unsigned and not directly to int, hence the two casts.
    return QDate(int(d.year()), int(unsigned(d.month())), int(unsigned(d.day())));
}

// Needs a valid date, since an invalid QDate yields 0 for its parts; the picker hands over valid
// ones.
Date from_qdate(QDate d) {
    return Date{std::chrono::year{d.year()}, std::chrono::month{unsigned(d.month())},
                std::chrono::day{unsigned(d.day())}};
}
} // namespace

DateBox::DateBox(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

QSize DateBox::sizeHint() const {
    return {120, field_entry_height(fontMetrics())};
}

void DateBox::paintEvent(QPaintEvent*) {
    const AppTheme& theme = theme_of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The icon sits 2 from the end edge. In a box 120 wide it covers 98 to 118 and the text gets
    // 92, which leaves 6 between them; right to left, the text starts at 28 for the same gap.
    QRectF icon(rtl ? 2 : width() - calendarIconSize - 2, (height() - calendarIconSize) / 2.0,
                calendarIconSize, calendarIconSize);
    paint_icon(painter, icon, "calendar_today", theme.scheme.onSurfaceVariant);
    // Keeps the text width positive when the box is narrower than 28.
    qreal room = std::max<qreal>(1, width() - calendarIconSize - 8);
    WrappedText text(this->text(), font(), room, 1, Qt::AlignLeading, layoutDirection());
    painter.setPen(theme.scheme.onSurface);
    text.draw(painter, QPointF(rtl ? calendarIconSize + 8 : 0, (height() - text.size().height()) / 2));
}

DateFieldEditor::DateFieldEditor(const FieldDefinition& field, json::object& values, QWidget* parent)
    : FieldEditor(field, values, parent)
    , frame_(new FieldFrame(field_label(field), this))
    , box_(new DateBox(frame_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    // Holds the editor at its preferred width instead of letting a form stretch it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    box_->setAccessibleName(frame_->label());
    box_->setObjectName(QString::fromStdString("field-" + field.key));
    frame_->row()->addWidget(box_, 1);
    frame_->watch(box_);
    setFocusProxy(box_);
    // The returned task is not kept: a QCoro task starts at once and runs on without being
    // awaited.
    connect(box_, &QAbstractButton::clicked, this, [this] { pick(); });
    showStored();
}

void DateFieldEditor::showStored() {
    box_->setText(QString::fromStdString(format_display_date(coerce_to_date(stored()))));
    box_->update();
}

// A missing or unreadable date starts the picker at today; one outside the pickable range moves to
// its nearest end.
QDate DateFieldEditor::pickerStart() const {
    std::optional<Date> date = coerce_to_date(stored());
    return date_inside_range(to_qdate(date ? *date : today_date()));
}

QCoro::Task<void> DateFieldEditor::pick() {
    QPointer<DateFieldEditor> self(this);
    auto picking = show_date_picker(this, pickerStart());
    std::optional<QDate> chosen = co_await std::move(picking);
    // The editor may be destroyed while the picker is open, so this check comes before any use of
    // its members. Leaving the picker without a date keeps the stored value.
    if (!self || !chosen) co_return;
    // Stored first, because showStored() reads the value back.
    store(json::string(date_key(from_qdate(*chosen))));
    showStored();
    box_->setFocus(Qt::OtherFocusReason);
}

QWidget* DateFieldEditor::focusTarget() const {
    return box_;
}

void DateFieldEditor::showMessage(const QString& message) {
    frame_->setMessage(message);
}

} // namespace tessaly
