#pragma once

#include "platform/print_service.h"
#include "platform/ui/print_preview_dialog.h"

namespace tessaly {

// The print and share service of the desktop: a dialog over the active window that previews
// the pages and prints them through the system's print dialog or saves the PDF.
class SystemPrintService : public PrintService {
public:
    explicit SystemPrintService(std::function<PrintDialogTexts()> texts = {},
                                PrintDialogChoices choices = {});
    QCoro::Task<void> printDocument(PrintJob job) override;

private:
    std::function<PrintDialogTexts()> texts_;
    PrintDialogChoices choices_;
};

} // namespace tessaly
