#pragma once

#include <QCoroTask>

class QDialog;
class QWidget;

namespace tessaly {

// Opens a dialog (open(), not exec()) and completes when it has finished, with its result code,
// or when it is destroyed before that, with QDialog::Rejected. The wait is in place before the
// dialog opens, so a dialog that runs modally inside open() and has finished when open() returns
// (the print dialog of Windows) is answered too. The wait resumes from the event loop, never
// inside the dialog's own signal.
QCoro::Task<int> open_and_wait(QDialog* dialog);

// The window that a dialog opened now belongs over: the active window, or the window under the
// popup that is active (a menu whose entry opened the dialog is about to close), else the
// program's first visible window; null when there is none.
QWidget* dialog_owner();

} // namespace tessaly
