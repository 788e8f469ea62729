#include "exchange/print_document.h"

#include "exchange/document_layout.h"
#include "exchange/pdf_fonts.h"
#include "exchange/record_pdf.h"
#include "platform/print_service.h"
#include "records/app_controller.h"
#include "records/text_utils.h"

namespace tessaly {

std::string print_job_name(const PrintableDocument& document) {
    return trim(document.title + " " + document.number);
}

QCoro::Task<void> print_record_document(AppController& controller, PrintableDocument document) {
    DocumentBusinessDetails business = DocumentBusinessDetails::fromSettings(controller.store().settings);
    std::optional<PdfFontSet> fonts = co_await load_pdf_fonts();
    auto layout = std::make_shared<DocumentLayout>(document, business, fonts);
    PrintJob job{print_job_name(document), write_document_pdf(*layout, document.title), layout};
    // The service outlives the wait even when another one is installed meanwhile.
    std::shared_ptr<PrintService> service = print_service();
    co_await service->printDocument(std::move(job));
}

} // namespace tessaly
