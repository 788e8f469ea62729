/*
 * Shows a calendar inside an AppDialog and turns the way it closes into an optional date. OK and
 * activating a day both finish with 1, and a handler then copies the selected date into the
 * coroutine. Any other ending gives no date.
 */
#include "ui/dialogs/date_picker_dialog.h"

#include "records/translation.h"
#include "ui/dialogs/app_dialog.h"
#include "ui/theme/icons.h"

#include <QCalendarWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace tessaly {

// Expects first not to be after last. An invalid date gives the first one; with the default range,
// 1 May 1900 becomes 1 January 1950.
QDate date_inside_range(QDate date, QDate first, QDate last) {
    if (!date.isValid()) return first;
    if (date < first) return first;
    if (date > last) return last;
    return date;
}

QCoro::Task<std::optional<QDate>> show_date_picker(QWidget* from, QDate initial, QDate first, QDate last) {
    auto* dialog = new AppDialog(from);
    dialog->setObjectName("date-picker");
    auto* calendar = new QCalendarWidget(dialog);
    calendar->setObjectName("calendar");
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(date_inside_range(initial, first, last));
    calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    calendar->setGridVisible(false);
    // The width of the dialog's text column: 400 less two margins of 24.
    calendar->setFixedWidth(352);
    // The month buttons get the program's own chevrons, in the colour of the month's title,
    // pointing back and on in the page's reading direction.
    const bool rtl = calendar->layoutDirection() == Qt::RightToLeft;
    const QColor onBar = calendar->palette().color(QPalette::HighlightedText);
    const std::pair<const char*, bool> months[] = {{"qt_calendar_prevmonth", true},
                                                   {"qt_calendar_nextmonth", false}};
    // The names are those Qt gives the calendar's own buttons; if one is not found, it just keeps
    // its icon. For the previous month, back != rtl gives the left chevron in left-to-right pages
    // and the right one otherwise.
    for (const auto& [name, back] : months)
        if (auto* button = calendar->findChild<QToolButton*>(name))
            button->setIcon(tinted_icon(back != rtl ? "chevron_left" : "chevron_right", onBar, 20));
    dialog->contentLayout()->addWidget(calendar);
    dialog->addButton(AppButton::Kind::text, QString::fromStdString(translate("Cancel")), 0);
    dialog->addButton(AppButton::Kind::main, QString::fromStdString(translate("OK")), 1);
    // A double click or Enter on a day chooses it, as OK does.
    QObject::connect(calendar, &QCalendarWidget::activated, dialog, [dialog] { dialog->done(1); });
    calendar->setFocus();
    QDate chosen;
    // Connected before ask() connects its own handler. Slots run in the order of connection, so
    // the date is stored before the wait ends, and it is read while the calendar still exists.
    QObject::connect(dialog, &QDialog::finished, calendar, [&chosen, calendar](int result) {
        if (result == 1) chosen = calendar->selectedDate();
    });
    auto asking = AppDialog::ask(dialog);
    const int result = co_await std::move(asking);
    if (result != 1 || !chosen.isValid()) co_return std::nullopt;
    co_return std::optional<QDate>(chosen);
}

} // namespace tessaly
