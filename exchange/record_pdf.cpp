#include "exchange/record_pdf.h"

#include "exchange/document_layout.h"
#include "exchange/pdf_fonts.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <stdexcept>

namespace tessaly {

std::string write_document_pdf(const DocumentLayout& layout, const std::string& title) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(PdfTypesetter::resolution);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(QString::fromStdString(title));
        writer.setCreator(QStringLiteral("Tessaly"));
        QPainter painter;
        if (!painter.begin(&writer)) throw std::runtime_error("The PDF writer could not start");
        for (int i = 0; i < layout.pageCount(); ++i) {
            if (i > 0) writer.newPage();
            layout.paintPage(painter, i);
        }
        painter.end();
    }
    return buffer.data().toStdString();
}

QCoro::Task<std::string> build_record_pdf(PrintableDocument document, DocumentBusinessDetails business) {
    std::optional<PdfFontSet> fonts = co_await load_pdf_fonts();
    DocumentLayout layout(document, business, fonts);
    co_return write_document_pdf(layout, document.title);
}

} // namespace tessaly
