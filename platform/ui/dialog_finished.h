#pragma once

#include <QCoroTask>

class QDialog;
class QWidget;

namespace tessaly {

// Completes when a dialog that was opened (not exec'd) has finished, with its result code, or
// when it is destroyed before that, with QDialog::Rejected. The wait resumes from the event
// loop, never inside the dialog's own signal.
QCoro::Task<int> dialog_finished(QDialog* dialog);

// The window that a dialog opened now belongs over: the active window, or the window under the
// popup that is active (a menu whose entry opened the dialog is about to close), else the
// program's first visible window; null when there is none.
QWidget* dialog_owner();

} // namespace tessaly
