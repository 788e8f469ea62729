#pragma once

#include "exchange/pdf_blocks.h"
#include "exchange/pdf_typesetter.h"
#include "records/printable_document.h"

#include <memory>
#include <string>
#include <vector>

namespace tessaly {

// Which page a footer is drawn on: its number (from 1) and the number of pages.
struct PdfPageContext {
    int pageNumber = 1;
    int pageCount = 1;
};

// Lays a document's parts out as blocks: the header and footer that every page carries, and the
// body that flows over the pages. Confirmations and report documents share it.
class ConfirmationPdf {
public:
    explicit ConfirmationPdf(PdfTypesetter& typesetter)
        : type_(typesetter) {}

    // The business at the left, the document's title, number and date at the right, and the rule
    // under them.
    PdfBlock buildHeader(const PrintableDocument& document, const DocumentBusinessDetails& business);
    // The footer note at the left and "Page N of M" at the right. Its height doesn't depend on the
    // page, so the body can be paginated before the pages are counted.
    PdfBlock buildFooter(const DocumentBusinessDetails& business, PdfPageContext page);
    // The body: detail lines, tables, the totals box, notes and signature boxes.
    PdfBlocks buildContent(const PrintableDocument& document);
    // One label/value line.
    std::shared_ptr<PdfBlock> cell(const std::string& label, const std::string& value);
    // A section's title and table.
    PdfBlocks buildTable(const DocumentSection& section);
    // A table across the content width: the heading row, then one block per row.
    PdfBlocks buildTableRows(const std::vector<PdfAlign>& alignments,
                             const std::vector<const DocumentRow*>& rows, const PdfTextStyle& headingStyle,
                             const std::vector<std::string>& headings);

private:
    std::shared_ptr<PdfBlock> totalsBox(const std::vector<DocumentLine>& totals);
    std::shared_ptr<PdfBlock> notes(const std::string& text);
    std::shared_ptr<PdfBlock> signatures(const std::vector<std::string>& labels);
    std::vector<double> columnWidths(const std::vector<double>& natural, double available) const;

    PdfTypesetter& type_;
};

} // namespace tessaly
