#pragma once

#include <QCoroTask>

class QDialog;

namespace tessaly {

// Opens a dialog (open(), not exec()) and completes when it has finished, with its result code,
// or when it is destroyed before that, with QDialog::Rejected. The wait is in place before the
// dialog opens, so a dialog that runs modally inside open() and has finished when open() returns
// (the print dialog of Windows) is answered too. The wait resumes from the event loop, never
// inside the dialog's own signal.
QCoro::Task<int> open_and_wait(QDialog* dialog);

} // namespace tessaly
