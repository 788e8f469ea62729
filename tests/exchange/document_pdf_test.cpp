/*
 * Checks the finished PDF of printed documents, largely by reading it back with PDF tools and
 * comparing the text a reader would see. Confirmation tests seed a hall, a menu, a booking and
 * payments in a store, turn the booking into a PrintableDocument and build the PDF from it; table
 * tests fill the document by hand, and some inspect the layout's blocks directly. The font tests
 * change shared state, the assets folder and the font cache, so they have to put the folder back
 * before later tests load fonts.
 */
#include "exchange/document_layout.h"
#include "exchange/pdf_fonts.h"
#include "exchange/record_pdf.h"
#include "platform/assets.h"
#include "records/hall/booking_rules.h"
#include "records/hall/confirmation_document.h"
#include "tests/exchange/pdf_tools.h"
#include "tests/hall/hall_fixture.h"
#include "tests/support/async.h"
#include "tests/support/qt_print.h"
#include "tests/support/temp_data_home.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#if TESSALY_HAS_QT_PDF
#include <QPdfDocument>
#include <QPdfSelection>
#endif
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gmock/gmock.h>

namespace tessaly {
namespace {

using test::HallStore;
using ::testing::HasSubstr;
using ::testing::Not;

std::string build_pdf(const PrintableDocument& document, const DocumentBusinessDetails& business = {}) {
    return test::run(build_record_pdf(document, business));
}

// The text with its runs of blanks made single, so that a table row reads as one line.
QString squeezed(const QString& text) {
    QString out = text;
    // Only spaces and tabs are merged. Line breaks stay, so a match on a squeezed row still proves
    // that its cells share one line.
    out.replace(QRegularExpression("[ \\t]+"), " ");
    return out;
}

// A document with one table of `rows` rows and the given footer note.
PrintableDocument long_table(int rows) {
    PrintableDocument doc;
    doc.title = "Event calendar";
    doc.issuedOn = "05 Mar 2026";
    DocumentSection section;
    section.columns = {"Date", "Customer", "Guests", "Balance"};
    section.rightAlignedColumns = {2, 3};
    // The guest count follows the row number, so row 3 reads "Customer 3" with 103 guests and each
    // row can be told apart in the extracted text.
    for (int i = 1; i <= rows; ++i)
        section.rows.push_back(
            {"10 Mar 2026", "Customer " + std::to_string(i), std::to_string(100 + i), "Rs 1,500"});
    doc.sections.push_back(section);
    return doc;
}

class DocumentPdf : public test::HallTest {
protected:
    // The booking of the confirmation tests: every line, two payments, notes.
    std::string fullBooking(const std::string& customer = "Orbit Expo House") {
        std::string hall = h.hall("Crystal Hall", 300);
        std::string menu =
            seed_insert_record(h.store, "menus", {{"name", "Standard"}, {"items", "Biryani, naan"}},
                               std::nullopt)
                .id;
        std::string b = h.booking(hall, 5,
                                  {{"customer", customer},
                                   {"phone", "+92 300 8880013"},
                                   {"event", "Conference"},
                                   {"slot", "Full day"},
                                   {"guests", 250},
                                   {"menu", menu},
                                   {"rate", 1200.4},
                                   {"hallcharge", 60000},
                                   {"extras", "40000"},
                                   {"discount", 500},
                                   {"notes", "Stage on the left."}});
        // The later payment is entered first, so it gets receipt PR-0001 yet is expected below
        // PR-0002: the printed table goes by date, not by order of entry. The second payment names
        // no kind and prints as an advance.
        h.payment(b, 100000.6, -1, {{"kind", "Part payment"}});
        h.payment(b, 200000, -10);
        return b;
    }
    HallStore h;
    DocumentBusinessDetails velmora{"Velmora Halls", "12 Canal Road, Lahore", "+92 42 3571 0000",
                                    "Thank you for booking with us."};
};

TEST_F(DocumentPdf, ConfirmationShowsItsLinesItemsPaymentsAndTotals) {
    std::string b = fullBooking();
    // With two decimals on screen, the printed confirmation still writes whole numbers.
    h.store.settings = {{"decimals", 2}};
    std::string pdf = build_pdf(build_confirmation_document(h.get("bookings", b), h.store), velmora);
    QString text = squeezed(test::pdf_text(pdf));
    // The figures come from unrounded amounts: 250 × 1200.4 = 300,100, plus 60,000 and 40,000,
    // less 500, makes 399,600. Received is 300,000.6 and prints as 300,001; the balance of
    // 99,599.4 prints as 99,599. The first three lines pair business text at the left with title,
    // number and date at the right.
    for (const char* line : {
             "Velmora Halls BOOKING CONFIRMATION",
             "12 Canal Road, Lahore BK-0001",
             "+92 42 3571 0000 05 Mar 2026",
             "Customer Orbit Expo House \u00B7 +92 300 8880013",
             "Event Conference \u00B7 10 Mar 2026 \u00B7 Full day",
             "Hall Crystal Hall",
             "Guests 250",
             "Menu Standard: Biryani, naan",
             "Item Amount",
             "Food: 250 guests \u00D7 1,200 300,100",
             "Hall charges 60,000",
             "Decor, stage and extras 40,000",
             "Discount -500",
             "Payments received",
             "Date Receipt Type Amount",
             "23 Feb 2026 PR-0002 Advance 200,000",
             "04 Mar 2026 PR-0001 Part payment 100,001",
             "Total Rs 399,600",
             "Received Rs 300,001",
             "Balance due before the event Rs 99,599",
             "Stage on the left.",
             "Customer Hall manager",
             "Thank you for booking with us. Page 1 of 1",
         })
        EXPECT_THAT(text.toStdString(), HasSubstr(line));
    EXPECT_THAT(text.toStdString(), Not(HasSubstr(".00")));
}

TEST_F(DocumentPdf, EmptyBusinessDetailsShowThePlaceholderAndOnlyThePageNumbers) {
    PrintableDocument doc;
    doc.title = "Booking confirmation";
    std::string pdf = build_pdf(doc);
    QStringList lines = test::pdf_text(pdf).split('\n', Qt::SkipEmptyParts);
    QStringList shown;
    // SkipEmptyParts drops only zero-length lines, so lines of mere whitespace are filtered here.
    // The exact comparison below then fails on any extra text.
    for (const QString& l : lines)
        if (!l.trimmed().isEmpty()) shown << squeezed(l.trimmed());
    // The header without address or phone, the title alone at the right, and the bare footer.
    EXPECT_EQ(shown, (QStringList{"Your business name BOOKING CONFIRMATION", "Page 1 of 1"}));
}

TEST_F(DocumentPdf, LongTableRunsOverPagesWithHeaderFooterAndHeadingOnEach) {
    PrintableDocument doc = long_table(60);
    doc.details = {{"Prepared for", "The owners"}};
    std::string pdf = build_pdf(doc, velmora);
    EXPECT_EQ(test::pdf_info(pdf)["Pages"], "2");
    for (int page : {1, 2}) {
        SCOPED_TRACE(page);
        std::string text = squeezed(test::pdf_text(pdf, page, page)).toStdString();
        EXPECT_THAT(text, HasSubstr("Velmora Halls EVENT CALENDAR"));
        EXPECT_THAT(text, HasSubstr("Date Customer Guests Balance"));
        EXPECT_THAT(text, HasSubstr("Thank you for booking with us. Page " + std::to_string(page) + " of 2"));
    }
    // Every row once, in order, across the two pages.
    QString all = squeezed(test::pdf_text(pdf));
    // The search resumes after the row found last, so a row out of order fails. The guest count
    // keeps similar rows apart: "Customer 1 101" can't match inside "Customer 10 110".
    qsizetype at = 0;
    for (int i = 1; i <= 60; ++i) {
        QString row = QString("10 Mar 2026 Customer %1 %2 Rs 1,500").arg(i).arg(100 + i);
        qsizetype found = all.indexOf(row, at);
        ASSERT_GE(found, 0) << row.toStdString();
        at = found + row.size();
    }
    EXPECT_EQ(all.count("Date Customer Guests Balance"), 2);
}

TEST_F(DocumentPdf, ReportDocumentHasOnlyItsTableWithTheTotalRowLast) {
    PrintableDocument doc = long_table(3);
    doc.sections[0].totalRow = DocumentRow{"Total", "", "303", "Rs 4,500"};
    DocumentLayout layout(doc, {}, test::run(load_pdf_fonts()));
    ASSERT_EQ(layout.pageCount(), 1);
    const auto& body = layout.pages()[0].body;
    // The heading row, three rows and the total row; no detail lines, box, notes or signatures.
    ASSERT_EQ(body.size(), 5u);
    const PdfBlock& total = *body.back().block;
    const PdfBlock& row = *body[1].block;
    // Compares pointers, so the total row has to refer to the very heading block that stands first
    // on the page, not to an equal copy.
    EXPECT_EQ(total.repeatedHeading, body.front().block);
    ASSERT_FALSE(total.texts.empty());
    EXPECT_EQ(total.texts.front().text, "Total");
    EXPECT_EQ(total.texts.front().font, row.texts.front().font); // the same weight as the rows
    for (const auto& placed : body)
        for (const PdfRect& r : placed.block->rects)
            EXPECT_FALSE(r.stroke.isValid()) << "a box outline: only the totals box has one";

    std::string text = squeezed(test::pdf_text(build_pdf(doc))).toStdString();
    EXPECT_THAT(text, HasSubstr("Your business name EVENT CALENDAR\n"));
    EXPECT_THAT(text, HasSubstr("05 Mar 2026"));
    // The pattern ties the last data row, the total row and the footer together with only
    // whitespace between them, up to the end of the text. The total row's empty customer cell
    // leaves no trace, so its guest figure directly follows the label.
    EXPECT_THAT(
        text, ::testing::ContainsRegex("Customer 3 103 Rs 1,500\\s+Total 303 Rs 4,500\\s+Page 1 of 1\\s*$"));
}

TEST_F(DocumentPdf, TableColumnsLineUpAtTheirEdges) {
    PrintableDocument doc = long_table(3);
    doc.sections[0].rows[1][3] = "Rs 12,501,500";
    DocumentLayout layout(doc, {}, test::run(load_pdf_fonts()));
    const auto& body = layout.pages()[0].body;
    ASSERT_EQ(body.size(), 4u);
    // Left columns start together, right columns end together, the heading row's included.
    for (std::size_t i = 1; i < body.size(); ++i) {
        const auto& texts = body[i].block->texts;
        const auto& heading = body[0].block->texts;
        ASSERT_EQ(texts.size(), 4u);
        EXPECT_NEAR(texts[1].x, heading[1].x, 1e-9);
        // For a right-aligned text the edge to compare is x plus width; in the last column it lies
        // 5 points inside the content width.
        EXPECT_NEAR(texts[3].x + texts[3].width, heading[3].x + heading[3].width, 1e-9);
        EXPECT_NEAR(texts[3].x + texts[3].width, pdf::contentWidth - 5, 1e-9);
    }
}

#if TESSALY_HAS_QT_PDF // not built for Windows here
TEST_F(DocumentPdf, OpensInQtPdfWithSelectableTextOnAWhitePage) {
    std::string b = fullBooking();
    std::string pdf = build_pdf(build_confirmation_document(h.get("bookings", b), h.store), velmora);
    QByteArray bytes = QByteArray::fromStdString(pdf);
    // QBuffer reads the byte array in place and the reader reads from the buffer, so the three are
    // declared in this order and destroyed in reverse.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QPdfDocument reader;
    reader.load(&buffer);
    ASSERT_EQ(reader.status(), QPdfDocument::Status::Ready);
    ASSERT_EQ(reader.error(), QPdfDocument::Error::None);
    EXPECT_EQ(reader.pageCount(), 1);
    QSizeF size = reader.pagePointSize(0);
    EXPECT_NEAR(size.width(), 595.28, 0.5);
    EXPECT_NEAR(size.height(), 841.89, 0.5);
    QString all = reader.getAllText(0).text();
    EXPECT_TRUE(all.contains("BOOKING CONFIRMATION")) << all.toStdString();
    EXPECT_TRUE(all.contains("Balance due before the event")) << all.toStdString();

    // Qt PDF renders onto a transparent page: flatten on white, then look for the accent rule.
    QImage page = reader.render(0, QSize(595, 842));
    QImage flat(page.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    // The temporary painter is destroyed at the end of this statement, which ends painting before
    // the pixels are read.
    QPainter(&flat).drawImage(0, 0, page);
    int accent = 0;
    // Counts pixels with red near 11 and blue near 153, each less than 40 away. White fails on red
    // and black on blue. The scan is 524 pixels wide, so one full row of the accent colour is
    // enough to pass the limit of 500.
    for (int y = 0; y < 150; ++y)
        for (int x = 36; x < 560; ++x)
            if (qAbs(qRed(flat.pixel(x, y)) - 0x0B) < 40 && qAbs(qBlue(flat.pixel(x, y)) - 0x99) < 40)
                ++accent;
    EXPECT_GT(accent, 500);
}
#endif

TEST_F(DocumentPdf, ReadsCleanInPopplerWithEmbeddedSubsetFonts) {
    std::string b = fullBooking();
    std::string pdf = build_pdf(build_confirmation_document(h.get("bookings", b), h.store), velmora);
    // Poppler's tools can report damage on the error stream and still give output, so the test
    // requires that stream to be empty.
    test::ToolResult info = test::run_pdf_tool("pdfinfo", {"{pdf}"}, pdf);
    EXPECT_TRUE(info.err.trimmed().isEmpty()) << info.err.toStdString();
    std::map<std::string, std::string> fields = test::pdf_info(pdf);
    EXPECT_EQ(fields["Title"], "Booking confirmation");
    EXPECT_THAT(fields["Page size"], HasSubstr("(A4)"));
    EXPECT_EQ(fields["Pages"], "1");
    test::ToolResult text = test::run_pdf_tool("pdftotext", {"{pdf}", "-"}, pdf);
    EXPECT_TRUE(text.err.trimmed().isEmpty()) << text.err.toStdString();

    std::vector<test::PdfFontEntry> fonts = test::pdf_fonts(pdf);
    std::set<std::string> names;
    for (const auto& f : fonts) {
        EXPECT_TRUE(f.embedded) << f.name;
        EXPECT_TRUE(f.unicode) << f.name;
        names.insert(f.name);
    }
    // The set must match exactly, so the Arabic fallback may not be embedded when no text needs
    // it.
    EXPECT_EQ(names, (std::set<std::string>{"PublicSans-Regular", "PublicSans-Bold"}));
    // Subsets: the whole document is smaller than one of its font files.
    std::size_t fontFile = read_asset(pdfRegularAsset).value_or("").size();
    EXPECT_GT(fontFile, 30000u);
    EXPECT_LT(pdf.size(), fontFile);
}

TEST_F(DocumentPdf, ArabicNameIsShapedInNaskhAndKeepsThePhoneInOrder) {
    const std::string name = "\u0645\u062D\u0645\u062F \u0639\u0644\u06CC \u062E\u0627\u0646"; // محمد علی خان
    std::string b = fullBooking(name);
    std::string pdf = build_pdf(build_confirmation_document(h.get("bookings", b), h.store), velmora);
    std::set<std::string> names;
    for (const auto& f : test::pdf_fonts(pdf))
        names.insert(f.name);
    EXPECT_TRUE(names.count("NotoNaskhArabic-Regular")) << "the Arabic fallback is embedded";
    QString text = test::pdf_text(pdf);
    // Extraction should give the name in reading order, not in the left-to-right order of the
    // drawn glyphs. The phone number shares a line with right-to-left text, where its groups of
    // digits could change places, so it is looked up whole.
    EXPECT_TRUE(text.contains(QString::fromStdString(name))) << text.toStdString();
    EXPECT_TRUE(text.contains("+92 300 8880013")) << text.toStdString();
}

TEST_F(DocumentPdf, MissingFontAssetStillGivesAPdfAndTheNextDocumentTriesAgain) {
    std::filesystem::path assets = assets_folder();
    QTemporaryDir empty;
    // Fonts kept from an earlier test would hide the missing files, so the cache has to be empty
    // before the build.
    clear_pdf_font_cache();
    set_assets_folder(empty.path().toStdString());
    std::string standard = build_pdf(long_table(2));
    // The folder is put back before the checks, so a failed one can't leave later tests without
    // assets.
    set_assets_folder(assets);
    EXPECT_EQ(test::pdf_info(standard)["Pages"], "1");
    EXPECT_THAT(squeezed(test::pdf_text(standard)).toStdString(), HasSubstr("Customer 2 102 Rs 1,500"));
    for (const auto& f : test::pdf_fonts(standard))
        EXPECT_THAT(f.name, Not(HasSubstr("PublicSans")));

    // The cache isn't cleared again, so the expected font can only appear if the failed load
    // wasn't remembered.
    std::string retried = build_pdf(long_table(2));
    std::set<std::string> names;
    for (const auto& f : test::pdf_fonts(retried))
        names.insert(f.name);
    EXPECT_TRUE(names.count("PublicSans-Regular"));
}

TEST(PdfFonts, LoadsTheAssetsOnceAndKeepsTheSet) {
    clear_pdf_font_cache();
    std::optional<PdfFontSet> first = test::run(load_pdf_fonts());
    // Stops on an empty result, since the lines below dereference it and two empty results would
    // compare equal at the end.
    ASSERT_TRUE(first);
    EXPECT_EQ(first->regular.family, "Public Sans");
    EXPECT_EQ(first->bold.family, "Public Sans");
    ASSERT_GE(first->fallbacks.size(), 1u);
    EXPECT_EQ(first->fallbacks[0].family, "Noto Naskh Arabic");
    std::filesystem::path assets = assets_folder();
    QTemporaryDir empty;
    set_assets_folder(empty.path().toStdString());
    std::optional<PdfFontSet> again = test::run(load_pdf_fonts()); // from the cache, no file read
    set_assets_folder(assets);
    EXPECT_EQ(again, first);
    // Both calls run with the real folder restored, so the empty results come from the names given
    // and not from a missing folder.
    EXPECT_FALSE(test::run(load_font_asset("fonts/none.ttf")));
    EXPECT_FALSE(test::run(load_font_asset("l10n/ar.json"))); // not a font
}

} // namespace
} // namespace tessaly
