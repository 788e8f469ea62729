#pragma once

#include <QCoroTask>

class QDialog;

namespace tessaly {

// Completes when a dialog that was opened (not exec'd) has finished, with its result code, or
// when it is destroyed before that, with QDialog::Rejected. The wait resumes from the event
// loop, never inside the dialog's own signal.
QCoro::Task<int> dialog_finished(QDialog* dialog);

} // namespace tessaly
