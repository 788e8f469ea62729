/*
 * Shows a preview dialog for each job and finishes when it is closed; the dialog does the printing
 * and saving.
 */
#include "platform/ui/system_print_service.h"

#include "platform/ui/dialog_finished.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace tessaly {

SystemPrintService::SystemPrintService(std::function<PrintDialogTexts()> texts, PrintDialogChoices choices)
    : texts_(std::move(texts))
    , choices_(std::move(choices)) {}

QCoro::Task<void> SystemPrintService::printDocument(PrintJob job) {
    QWidget* window = dialog_owner();
    // Fetched per job; without a function the default texts apply.
    PrintDialogTexts texts = texts_ ? texts_() : PrintDialogTexts{};
    QPointer<PrintPreviewDialog> dialog =
        new PrintPreviewDialog(std::move(job), std::move(texts), choices_, window);
    co_await open_and_wait(dialog);
    // Null if the owner window has already deleted it.
    if (dialog) dialog->deleteLater();
}

} // namespace tessaly
