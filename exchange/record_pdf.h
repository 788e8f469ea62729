#pragma once

#include "records/printable_document.h"

#include <QCoroTask>
#include <string>

namespace tessaly {

class DocumentLayout;

// The PDF bytes of a laid-out document, with the title in its document information.
std::string write_document_pdf(const DocumentLayout& layout, const std::string& title);

// Lays the document out in the document fonts (or the standard font when they can't be loaded)
// and gives the bytes of the finished PDF.
QCoro::Task<std::string> build_record_pdf(PrintableDocument document, DocumentBusinessDetails business);

} // namespace tessaly
