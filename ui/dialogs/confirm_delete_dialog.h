#pragma once

#include <QCoroTask>
#include <QString>

class QWidget;

namespace tessaly {

// Asks before a record is deleted: the title and text given (already translated), "Cancel" and
// "Delete". True only for Delete; Cancel, Esc and closing the dialog give false.
QCoro::Task<bool> confirm_delete_dialog(QWidget* from, QString title, QString text);

} // namespace tessaly
