#pragma once

#include "records/printable_document.h"

#include <QCoroTask>
#include <string>

namespace tessaly {

class AppController;

// The print job's name: the title, a blank and the number, without blanks at either end.
std::string print_job_name(const PrintableDocument& document);

// Lays the document out with the business details of the settings, makes its PDF and hands
// both to the print service; completes when the print service's dialog has closed. Failures of
// the PDF or of the print service reach the caller.
QCoro::Task<void> print_record_document(AppController& controller, PrintableDocument document);

} // namespace tessaly
