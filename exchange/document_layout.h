#pragma once

#include "exchange/confirmation_pdf.h"
#include "exchange/pdf_fonts.h"
#include "exchange/pdf_typesetter.h"
#include "platform/print_service.h"
#include "records/printable_document.h"

#include <optional>
#include <vector>

namespace tessaly {

// A document laid out on A4 pages: measured and paginated once, then painted onto any device
// (the PDF writer, a printer, the images of a preview) at that device's resolution.
class DocumentLayout : public PrintablePages {
public:
    // A block placed on a page, y from the top of the page, in points.
    struct Placed {
        std::shared_ptr<const PdfBlock> block;
        double y = 0;
    };
    struct Page {
        std::vector<Placed> body;
    };

    // Without a font set, the document is set in the standard font.
    DocumentLayout(const PrintableDocument& document, const DocumentBusinessDetails& business,
                   const std::optional<PdfFontSet>& fonts);

    int pageCount() const override { return int(pages_.size()); }
    QSizeF pageSizePoints() const override { return {pdf::pageWidth, pdf::pageHeight}; }
    void paintPage(QPainter& painter, int index) const override;

    const std::vector<Page>& pages() const { return pages_; }
    // Where the body begins and ends on every page.
    double bodyTop() const { return bodyTop_; }
    double bodyBottom() const { return bodyBottom_; }

private:
    void paginate(const PdfBlocks& blocks);
    void paintBlock(QPainter& painter, const PdfBlock& block, double top, double scale) const;

    PdfTypesetter type_;
    PdfBlock header_;
    std::vector<PdfBlock> footers_; // one per page
    double bodyTop_ = 0;
    double bodyBottom_ = 0;
    double footerTop_ = 0;
    std::vector<Page> pages_;
};

} // namespace tessaly
