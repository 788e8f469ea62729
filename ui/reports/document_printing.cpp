/*
 * Connects printing to the desktop at startup: it sets the process's print service and the hook
 * through which a record's document is printed. Until install_document_printing() has run, neither
 * is set by this code.
 */
#include "ui/reports/document_printing.h"

#include "exchange/print_document.h"
#include "platform/ui/system_print_service.h"
#include "records/translation.h"
#include "ui/records/record_detail_page.h"

namespace tessaly {

namespace {
QString tr_text(const char* text) {
    return QString::fromStdString(translate(text));
}

PrintDialogTexts dialog_texts() {
    PrintDialogTexts t;
    t.print = tr_text("Print");
    t.savePdf = tr_text("Save PDF");
    t.close = tr_text("Close");
    t.pdfFiles = tr_text("PDF documents");
    t.saveFailed = tr_text("The PDF could not be saved.");
    t.printFailed = tr_text("The document could not be printed.");
    t.noPrinter = tr_text("No printer is set up on this computer.");
    return t;
}
} // namespace

void install_document_printing() {
    // The function is passed, not its result, so the texts aren't fixed in one language at this
    // point.
    set_print_service(std::make_shared<SystemPrintService>(dialog_texts));
    // The calling widget isn't needed; the task is returned for the caller to await.
    print_record_document_hook() = [](QWidget*, AppController& controller, PrintableDocument document) {
        return print_record_document(controller, std::move(document));
    };
}

} // namespace tessaly
