#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace tessaly {

class AppController;
struct Record;

// Asks before a record is deleted: the title and text given (already translated), "Cancel" and
// "Delete". True only for Delete; Cancel, Esc and closing the dialog give false.
QCoro::Task<bool> confirm_delete_dialog(QWidget* from, QString title, QString text);

// The dialog's text for a stored record: that it will be removed, and what goes with it
// ("Royal Marquee will be removed from this device with its 2 bookings, 2 payments and 1 event
// cost. This cannot be undone.").
QString delete_confirmation_text(const AppController& controller, const Record& record);

} // namespace tessaly
