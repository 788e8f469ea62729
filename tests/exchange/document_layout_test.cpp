/*
 * Checks how a printable document is broken into pages, by building the layout in memory and
 * reading its placed blocks back. The tests fill a PrintableDocument, hand it to DocumentLayout
 * with business details and loaded fonts, then walk the pages, each a list of blocks with a
 * vertical position whose texts, lines and rectangles carry the content. One test also writes the
 * PDF, and one calls the header and footer builder directly to measure those blocks. Shared
 * helpers flatten a page to its texts and check that blocks stay in order inside the body.
 */
#include "exchange/confirmation_pdf.h"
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
    // Each PdfText becomes one entry and the borders between blocks are dropped, so a test can
    // look for a whole placed line, but a text set as several lines arrives as several entries.
    QStringList out;
    for (const auto& placed : page.body)
        for (const PdfText& t : placed.block->texts)
            out << t.text;
    return out;
}

// Nothing on a page reaches into its footer, and blocks never overlap.
void expect_within_body(const DocumentLayout& layout) {
    for (std::size_t p = 0; p < layout.pages().size(); ++p) {
        // The lower bound restarts at the body top on each page and then moves to the bottom of
        // each block, so gaps pass and an overlap fails. After a block at 100 with height 20, the
        // next must start at 120 or further down. The 1e-6 allows for floating-point rounding.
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
    // Signatures are placed last, so their two labels must close the last page even after notes
    // that ran over several.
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
    // The strip left on the first page is too low for title, heading row and first row together,
    // so the group has to move as a whole.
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
    // With no details, sections or notes, the body holds just the totals box and the signatures,
    // in that order; the indexes below rely on it.
    ASSERT_EQ(body.size(), 2u);
    const PdfBlock& totals = *body[0].block;
    ASSERT_EQ(totals.rects.size(), 1u);
    // The outline's rectangle is inset half a point on each side of the box: the box is 240 wide,
    // the rectangle 239, and its right edge ends 0.5 before the content edge.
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

// Words enough for thousands of characters.
std::string words(const std::string& word, int count) {
    std::string out;
    // The numbers make each word distinct: words("Street", 3) gives "Street1 Street2 Street3". A
    // count of 0 gives an empty string.
    for (int i = 1; i <= count; ++i)
        out += (i > 1 ? " " : "") + word + std::to_string(i);
    return out;
}

// The lines of a block's texts, top to bottom.
QStringList lines_of(const PdfBlock& block) {
    QStringList out;
    for (const PdfText& t : block.texts)
        out << t.text;
    return out;
}

TEST(DocumentLayout, AVeryLongAddressOrFooterNoteIsCutToItsShareOfThePage) {
    const std::string address = words("Street", 600);
    const std::string note = words("Terms", 800);
    const std::string name = words("Name", 60);
    const std::string arabic = words("شارع", 500);
    struct Case {
        const char* name;
        DocumentBusinessDetails business;
        std::vector<QString> shownWhole; // texts that stay whole, also beside the long ones
    };
    // Each case makes a different part too long and lists the texts that must survive uncut beside
    // it. The third makes all four parts long, so it expects none of them whole.
    const std::vector<Case> cases = {
        {"address",
         {"Royal Marquee", address, "0300 1234567", "Thank you."},
         {"Royal Marquee", "0300 1234567"}},
        {"footer note", {"Royal Marquee", "Mall Road", "0300 1234567", note}, {"Mall Road", "0300 1234567"}},
        {"everything", {name, address, words("0300", 80), note}, {}},
        {"address in Arabic",
         {"Royal Marquee", arabic, "0300 1234567", ""},
         {"Royal Marquee", "0300 1234567"}},
    };
    PrintableDocument doc;
    doc.title = "Booking confirmation";
    doc.number = "BK-0001";
    doc.issuedOn = "05 Mar 2026";
    doc.details = {{"Customer", "Sana Malik"}, {"Hall", "Grand hall"}};
    doc.totals = {{"Total", "Rs 399,600"}};
    doc.signatureLabels = {"Customer", "Hall manager"};
    std::optional<PdfFontSet> set = fonts();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PdfTypesetter type(set);
        ConfirmationPdf builder(type);
        PdfBlock header = builder.buildHeader(doc, c.business);
        PdfBlock footer = builder.buildFooter(c.business, {1, 1});
        EXPECT_LE(header.height, pdf::pageHeight * pdf::headerShare + 1e-6);
        EXPECT_LE(footer.height, pdf::pageHeight * pdf::footerShare + 1e-6);
        // Every text inside its block, the header's above its rule.
        const double rule = header.rects.front().rect.top();
        for (const PdfText& t : header.texts) {
            EXPECT_GE(t.top(), -1e-6);
            EXPECT_LE(t.bottom(), rule + 1e-6);
            EXPECT_LE(t.x + t.width, pdf::contentWidth + 1e-6) << t.text.toStdString();
        }
        for (const PdfText& t : footer.texts) {
            EXPECT_GE(t.top(), -1e-6);
            EXPECT_LE(t.bottom(), footer.height + 1e-6);
            EXPECT_LE(t.x + t.width, pdf::contentWidth + 1e-6) << t.text.toStdString();
        }
        QStringList shown = lines_of(header) + lines_of(footer);
        // The lookup needs an exact match with one placed line, so a text that was shortened or
        // wrapped fails it.
        for (const QString& whole : c.shownWhole)
            EXPECT_TRUE(shown.contains(whole)) << whole.toStdString();
        EXPECT_TRUE(shown.contains("BOOKING CONFIRMATION"));
        EXPECT_TRUE(shown.contains("BK-0001"));
        EXPECT_TRUE(shown.contains("Page 1 of 1"));
        // What was cut ends in an ellipsis.
        EXPECT_GE(shown.filter(QString(QChar(0x2026))).size(), 1);

        // The body keeps the rest of the page and stays between them.
        DocumentLayout layout(doc, c.business, set);
        EXPECT_EQ(layout.pageCount(), 1);
        // The minimum is the page height less the largest shares that header and footer may take,
        // the two margins and the gap above the footer. It holds however long the business texts
        // are.
        EXPECT_GE(layout.bodyBottom() - layout.bodyTop(),
                  pdf::pageHeight * (1 - pdf::headerShare - pdf::footerShare) - pdf::marginTop -
                      pdf::marginBottom - pdf::footerGap - 1e-6);
        expect_within_body(layout);
        EXPECT_TRUE(texts_of(layout.pages()[0]).contains("Sana Malik"));
    }
}

} // namespace
} // namespace tessaly
