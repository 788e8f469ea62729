#include "exchange/document_layout.h"
#include "exchange/pdf_fonts.h"
#include "exchange/record_pdf.h"
#include "tests/exchange/pdf_tools.h"
#include "tests/support/async.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

std::optional<PdfFontSet> fonts() {
    return test::run(load_pdf_fonts());
}

// Every text of a page's body, in placing order.
QStringList texts_of(const DocumentLayout::Page& page) {
    QStringList out;
    for (const auto& placed : page.body)
        for (const PdfText& t : placed.block->texts)
            out << t.text;
    return out;
}

// Nothing on a page reaches into its footer, and blocks never overlap.
void expect_within_body(const DocumentLayout& layout) {
    for (std::size_t p = 0; p < layout.pages().size(); ++p) {
        double y = layout.bodyTop();
        for (const auto& placed : layout.pages()[p].body) {
            EXPECT_GE(placed.y + 1e-6, y) << "page " << p + 1;
            y = placed.y + placed.block->height;
            EXPECT_LE(y, layout.bodyBottom() + 1e-6) << "page " << p + 1;
        }
    }
}

TEST(DocumentLayout, LongNotesFlowOnToTheNextPagesLineByLine) {
    PrintableDocument doc;
    doc.title = "Booking confirmation";
    doc.details = {{"Customer", "Sana Malik"}};
    std::string notes;
    for (int i = 1; i <= 150; ++i)
        notes += "Note line " + std::to_string(i) + "\n";
    doc.notes = notes;
    doc.signatureLabels = {"Customer", "Hall manager"};
    DocumentLayout layout(doc, {}, fonts());
    ASSERT_GE(layout.pageCount(), 3);
    expect_within_body(layout);
    QStringList all;
    for (const auto& page : layout.pages())
        all << texts_of(page);
    for (int i = 1; i <= 150; ++i)
        EXPECT_EQ(all.count(QString("Note line %1").arg(i)), 1) << i;
    // The first page is filled before the notes go on: they begin under the detail line.
    EXPECT_TRUE(texts_of(layout.pages()[0]).contains("Note line 1"));
    EXPECT_EQ(texts_of(layout.pages().back()).mid(texts_of(layout.pages().back()).size() - 2),
              (QStringList{"Customer", "Hall manager"}));
}

TEST(DocumentLayout, ARowTallerThanAPageIsCutBetweenItsLines) {
    PrintableDocument doc;
    doc.title = "Event calendar";
    DocumentSection section;
    section.columns = {"Item", "Amount"};
    std::string tall;
    for (int i = 1; i <= 90; ++i)
        tall += "Part " + std::to_string(i) + "\n";
    section.rows = {{"First", "1"}, {tall, "2"}, {"Last", "3"}};
    section.rightAlignedColumns = {1};
    doc.sections.push_back(section);
    DocumentLayout layout(doc, {}, fonts());
    ASSERT_GE(layout.pageCount(), 2);
    expect_within_body(layout);
    QStringList all;
    for (const auto& page : layout.pages()) {
        all << texts_of(page);
        // Every page of the table begins with its heading row.
        ASSERT_FALSE(page.body.empty());
        EXPECT_EQ(page.body.front().block->texts.front().text, "Item");
    }
    for (int i = 1; i <= 90; ++i)
        EXPECT_EQ(all.count(QString("Part %1").arg(i)), 1) << i;
    EXPECT_EQ(all.count("Last"), 1);
}

TEST(DocumentLayout, ASectionTitleAndHeadingRowNeverStandAloneAtAPageEnd) {
    PrintableDocument doc;
    doc.title = "Booking confirmation";
    // Detail lines that fill the page to just above its end.
    for (int i = 0; i < 200; ++i) {
        DocumentLayout probe(doc, {}, fonts());
        if (probe.pageCount() > 1) break;
        const auto& body = probe.pages()[0].body;
        double used = body.empty() ? probe.bodyTop() : body.back().y + body.back().block->height;
        if (probe.bodyBottom() - used < 40) break;
        doc.details.push_back({"Line", std::to_string(i)});
    }
    DocumentSection payments;
    payments.title = "Payments received";
    payments.columns = {"Date", "Amount"};
    payments.rows = {{"23 Feb 2026", "200,000"}, {"04 Mar 2026", "100,000"}};
    doc.sections.push_back(payments);
    DocumentLayout layout(doc, {}, fonts());
    ASSERT_EQ(layout.pageCount(), 2);
    QStringList second = texts_of(layout.pages()[1]);
    ASSERT_GE(second.size(), 3);
    EXPECT_EQ(second.mid(0, 3), (QStringList{"Payments received", "Date", "Amount"}));
    EXPECT_FALSE(texts_of(layout.pages()[0]).contains("Payments received"));
}

TEST(DocumentLayout, TotalsBoxSignaturesAndHeaderSitWhereTheyBelong) {
    PrintableDocument doc;
    doc.title = "Booking confirmation";
    doc.number = "BK-0001";
    doc.issuedOn = "05 Mar 2026";
    doc.totals = {{"Total", "Rs 399,600"}, {"Received", "Rs 300,000"}};
    doc.signatureLabels = {"Customer", "Hall manager"};
    DocumentLayout layout(doc,
                          {"A business name long enough to need a second line in the header block beside "
                           "the title, it goes on and on",
                           "", "", ""},
                          fonts());
    const auto& body = layout.pages()[0].body;
    ASSERT_EQ(body.size(), 2u);
    const PdfBlock& totals = *body[0].block;
    ASSERT_EQ(totals.rects.size(), 1u);
    EXPECT_NEAR(totals.rects[0].rect.right() + 0.5, pdf::contentWidth, 1e-9); // at the right edge
    EXPECT_NEAR(totals.rects[0].rect.width() + 1, 240, 1e-9);
    EXPECT_EQ(totals.rects[0].radius, 4);
    EXPECT_EQ(totals.rects[0].stroke, pdf::rule);
    const PdfBlock& signatures = *body[1].block;
    ASSERT_EQ(signatures.lines.size(), 2u);
    EXPECT_NEAR(signatures.lines[0].line.x1(), 0, 1e-9);
    EXPECT_NEAR(signatures.lines[1].line.x2(), pdf::contentWidth, 1e-9);
    EXPECT_NEAR(signatures.lines[0].line.length(), 150, 1e-9);
    EXPECT_NEAR(body[1].y - (body[0].y + totals.height), 50, 1e-9);

    std::string pdf = write_document_pdf(layout, doc.title);
    QString text = test::pdf_text(pdf);
    EXPECT_TRUE(text.contains("BOOKING CONFIRMATION")) << text.toStdString();
    EXPECT_TRUE(text.contains("it goes on and on")) << "the long name wraps, nothing is cut";
}

} // namespace
} // namespace tessaly
