// Saves printed documents for looking at: a booking confirmation for a customer with an Arabic
// name and a report of many rows, each as its PDF and as the preview's page images.
//   document_samples <output folder>
#include "exchange/document_layout.h"
#include "exchange/pdf_fonts.h"
#include "exchange/record_pdf.h"
#include "platform/assets.h"
#include "platform/clock.h"
#include "records/hall/booking_rules.h"
#include "records/hall/confirmation_document.h"
#include "tests/hall/hall_fixture.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstdlib>

using namespace tessaly;

namespace {

// Writes name.pdf and up to two images, name-preview-1.png and name-preview-2.png, all from one
// layout, so the images break pages where the PDF does. The assets folder has to be set before the
// call, since the fonts are loaded here.
void save(const QDir& out, const QString& name, const PrintableDocument& doc,
          const DocumentBusinessDetails& business) {
    DocumentLayout layout(doc, business, test::run(load_pdf_fonts()));
    std::string pdf = write_document_pdf(layout, doc.title);
    test::write_file(std::filesystem::path(out.filePath(name + ".pdf").toStdString()), pdf);
    std::printf("%s (%d pages)\n", qPrintable(out.filePath(name + ".pdf")), layout.pageCount());
    // The preview's images: the same layout painted at screen resolution.
    for (int page = 0; page < std::min(layout.pageCount(), 2); ++page) {
        const double dpi = 110;
        // Page sizes are in points, 72 to the inch, so dpi / 72 turns them into pixels: an A4
        // width of 595.28 becomes 909 after the cut to an integer.
        QImage image(int(pdf::pageWidth * dpi / 72), int(pdf::pageHeight * dpi / 72), QImage::Format_RGB32);
        // QImage takes its resolution in dots per metre, and an inch is 0.0254 m, so 110 dpi
        // becomes 4330. It is set before the painter opens on the image.
        image.setDotsPerMeterX(int(dpi / 0.0254));
        image.setDotsPerMeterY(int(dpi / 0.0254));
        // A new QImage has undefined pixels, so the paper has to be filled in before the page is
        // painted.
        image.fill(Qt::white);
        QPainter painter(&image);
        layout.paintPage(painter, page);
        painter.end();
        QString file = out.filePath(QString("%1-preview-%2.png").arg(name).arg(page + 1));
        image.save(file);
        std::printf("%s\n", qPrintable(file));
    }
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before QGuiApplication is built, which chooses its platform then. A value
    // already set is kept; otherwise the program runs without a display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Qt has by now taken its own options out of argc and argv, so the first argument left is the
    // folder.
    if (argc < 2) {
        std::fprintf(stderr, "usage: document_samples <output folder>\n");
        return 2;
    }
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(".");
    // Assets folder and clock are set before the store is filled and the fonts are loaded; the
    // fixed clock keeps today from changing between runs.
    set_assets_folder(test::source_path("assets"));
    set_app_clock(std::make_shared<FixedClock>(test::hallToday));

    DocumentBusinessDetails business{"Velmora Halls", "12 Canal Road, Gulberg III, Lahore",
                                     "+92 42 3571 0000",
                                     "Advances are not refundable within 30 days of the event. Thank you for "
                                     "choosing Velmora Halls."};
    test::HallStore h;
    std::string hall = h.hall("Crystal Hall", 300);
    std::string menu =
        seed_insert_record(h.store, "menus",
                           {{"name", "Royal"}, {"items", "Chicken biryani, mutton korma, naan, kheer"}},
                           std::nullopt)
            .id;
    // The bill comes to 250 × 1,200 + 60,000 + 40,000 - 500 = 399,500; the two payments below
    // cover 300,000 and leave 99,500.
    std::string b =
        h.booking(hall, 5,
                  {{"customer", "\u0645\u062D\u0645\u062F \u0639\u0644\u06CC \u062E\u0627\u0646"},
                   {"phone", "+92 300 8880013"},
                   {"event", "Walima"},
                   {"slot", "Dinner"},
                   {"guests", 250},
                   {"menu", menu},
                   {"rate", 1200},
                   {"hallcharge", 60000},
                   {"extras", 40000},
                   {"discount", 500},
                   {"notes", "Stage on the left, flowers in white and gold. Sound system from 7 pm."}});
    h.payment(b, 100000, -1, {{"kind", "Part payment"}});
    h.payment(b, 200000, -10);
    save(out, "confirmation", build_confirmation_document(h.get("bookings", b), h.store), business);

    PrintableDocument report;
    report.title = "Balances to collect";
    report.issuedOn = "05 Mar 2026";
    DocumentSection section;
    section.columns = {"Date", "Booking", "Customer", "Phone", "Total", "Received", "Balance"};
    section.rightAlignedColumns = {4, 5, 6};
    // Every seventh row has an Arabic name, 17 of the 120, which mixes both scripts in one column.
    // The phone ending 10 + i % 90 stays within 10 to 99, so it has two digits in each row: row 89
    // ends in 99 and row 90 in 10.
    for (int i = 1; i <= 120; ++i)
        section.rows.push_back({"10 Mar 2026", "BK-" + std::to_string(1000 + i),
                                i % 7 == 0 ? "\u0641\u0627\u0637\u0645\u06C1 \u0628\u06CC\u06AF\u0645"
                                           : "Customer number " + std::to_string(i),
                                "+92 300 88800" + std::to_string(10 + i % 90), "Rs 399,600", "Rs 300,000",
                                "Rs 99,600"});
    // Written out by hand for 120 rows: 120 × 399,600 = 47,952,000 and 120 × 99,600 = 11,952,000.
    // A different row count needs new figures here.
    section.totalRow = DocumentRow{"Total", "", "", "", "Rs 47,952,000", "Rs 36,000,000", "Rs 11,952,000"};
    report.sections.push_back(section);
    save(out, "report", report, {});

    // A body that runs on: long notes, and a table row taller than a page.
    PrintableDocument flowing;
    flowing.title = "Booking confirmation";
    flowing.number = "BK-0002";
    flowing.details = {{"Customer", "Sana Malik \u00B7 0300 1234567"}};
    DocumentSection items;
    items.columns = {"Item", "Amount"};
    items.rightAlignedColumns = {1};
    std::string tall;
    for (int i = 1; i <= 70; ++i)
        tall += "Decor part " + std::to_string(i) + "\n";
    items.rows = {{"Food: 100 guests \u00D7 1,500", "150,000"}, {tall, "40,000"}, {"Discount", "-500"}};
    flowing.sections.push_back(items);
    for (int i = 1; i <= 60; ++i)
        flowing.notes += "Note line " + std::to_string(i) + ": the stage faces the garden doors.\n";
    flowing.signatureLabels = {"Customer", "Hall manager"};
    save(out, "flowing", flowing, business);
    return 0;
}
