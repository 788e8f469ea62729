/*
 * Takes a two-page job through the print preview: painting, saving, printing, cancelling and
 * failing; it also checks waiting on a dialog and making file names. printDocument() returns a
 * task that stays open as long as the dialog does, so the tests keep it, work the dialog found as
 * the active modal widget, and then run() the task to its end. Something has to close or delete
 * the dialog for that, or run() would go on waiting. Coroutines in PrintDialogChoices answer in
 * place of the file and print dialogs.
 */
#include "exchange/document_layout.h"
#include "exchange/pdf_fonts.h"
#include "exchange/record_pdf.h"
#include "platform/ui/dialog_finished.h"
#include "platform/ui/print_preview_dialog.h"
#include "platform/ui/system_print_service.h"
#include "records/text_utils.h"
#include "tests/exchange/pdf_tools.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"
#include "tests/ui/ui_fixture.h"

#include <QApplication>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace tessaly::test {
namespace {

// A job of two pages, as print_record_document makes it.
PrintJob two_page_job() {
    // Sixty rows overflow one page and end on the second, where a later test looks for "Customer
    // 60".
    PrintableDocument doc;
    doc.title = "Event calendar";
    DocumentSection section;
    section.columns = {"Date", "Customer"};
    for (int i = 1; i <= 60; ++i)
        section.rows.push_back({"10 Mar 2026", "Customer " + std::to_string(i)});
    doc.sections.push_back(section);
    // The job keeps the layout as well as the PDF bytes made from it: the preview paints from the
    // layout, while saving writes the bytes. Shared ownership keeps the layout alive after this
    // function returns.
    auto layout = std::make_shared<DocumentLayout>(doc, DocumentBusinessDetails{}, run(load_pdf_fonts()));
    return {"Event calendar", write_document_pdf(*layout, doc.title), layout};
}

// Null when no modal dialog is up or another kind is on top, so callers assert before using it.
PrintPreviewDialog* shown_preview() {
    settle();
    return dynamic_cast<PrintPreviewDialog*>(QApplication::activeModalWidget());
}

// Looks at every second pixel of every second row, a quarter of the image. At 600 by 849 that is
// about 127,000 samples, so 500 dark ones are some 0.4 percent: enough to tell print from an empty
// page.
int dark_pixels(const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 128) ++n;
    return n;
}

TEST(PrintPreview, ShowsThePagesAndCompletesWhenClosed) {
    QWidget window;
    window.resize(900, 700);
    window.show();
    SystemPrintService service;
    QCoro::Task<void> printing = service.printDocument(two_page_job());
    PrintPreviewDialog* dialog = shown_preview();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Event calendar");
    EXPECT_EQ(dialog->printButton()->text(), "Print");
    EXPECT_EQ(dialog->saveButton()->text(), "Save PDF");
    // Both pages, one under the other, each painted from the layout when it comes into view.
    PreviewPages* pages = dialog->pages();
    EXPECT_GT(pages->pageRect(1).top(), pages->pageRect(0).bottom());
    EXPECT_GE(pages->height(), pages->pageRect(1).bottom());
    QImage first = pages->pageImage(0, 600);
    EXPECT_EQ(first.width(), 600);
    // A4 is 595.28 by 841.89 points, so a width of 600 gives a height of about 848.6; the
    // tolerance of 1 covers rounding.
    EXPECT_NEAR(first.height(), 600 * 841.89 / 595.28, 1);
    EXPECT_GT(dark_pixels(first), 500);
    EXPECT_GT(dark_pixels(pages->pageImage(1, 600)), 100);
    dialog->closeButton()->click();
    run(std::move(printing));
    settle();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(PrintPreview, SavesTheBytesOfThePdfWhereTheUserChooses) {
    QTemporaryDir dir;
    // The folder name has a letter outside Latin-1, so the path only works if it stays Unicode all
    // the way to the file.
    QString chosen = dir.filePath(QString::fromUtf8("D\u0105browski/booking.pdf"));
    QDir().mkpath(dir.filePath(QString::fromUtf8("D\u0105browski")));
    QString offered;
    PrintDialogChoices choices;
    // A coroutine lambda reaches its captures through the closure, so the choices, the service and
    // the captured locals have to live until the task is done. They are declared before printing
    // and so are destroyed after it.
    choices.savePath = [&](QWidget*, QString name) -> QCoro::Task<std::optional<QString>> {
        offered = name;
        co_return QString(chosen); // a copy: QCoro moves from what it is handed
    };
    SystemPrintService service({}, choices);
    PrintJob job = two_page_job();
    job.name = "Booking confirmation BK-0001";
    std::string pdf = job.pdf;
    QCoro::Task<void> printing = service.printDocument(std::move(job));
    PrintPreviewDialog* dialog = shown_preview();
    ASSERT_NE(dialog, nullptr);
    dialog->saveButton()->click();
    run(std::move(printing)); // a saved PDF closes the dialog
    EXPECT_EQ(offered, "Booking confirmation BK-0001.pdf");
    std::string saved = read_file(path_from_utf8(chosen.toStdString()));
    EXPECT_EQ(saved.size(), pdf.size());
    EXPECT_TRUE(saved == pdf);
}

TEST(PrintPreview, AFailedSaveSaysSoAndKeepsTheDialog) {
    QTemporaryDir dir;
    PrintDialogChoices choices;
    choices.savePath = [&](QWidget*, QString) -> QCoro::Task<std::optional<QString>> {
        co_return dir.filePath("missing folder/booking.pdf");
    };
    SystemPrintService service({}, choices);
    QCoro::Task<void> printing = service.printDocument(two_page_job());
    PrintPreviewDialog* dialog = shown_preview();
    ASSERT_NE(dialog, nullptr);
    dialog->saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->failure().isEmpty(); }, 3000));
    EXPECT_EQ(dialog->failure(), "The PDF could not be saved.");
    EXPECT_TRUE(dialog->isVisible());
    dialog->closeButton()->click();
    run(std::move(printing));
}

TEST(PrintPreview, PrintsTheSameLayoutAtThePrintersResolution) {
    QTemporaryDir dir;
    QString output = dir.filePath("printed.pdf");
    int resolution = 0;
    bool asked = false;
    PrintDialogChoices choices;
    // Answers in place of the system's print dialog: it sends the output to a PDF file, which can
    // then be read back without a printer. The checks inside see the printer as the service
    // prepared it.
    choices.printer = [&](QWidget*, QPrinter& printer, int pageCount) -> QCoro::Task<PrinterAnswer> {
        asked = true;
        EXPECT_EQ(pageCount, 2);
        EXPECT_EQ(printer.docName(), "Event calendar");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(output);
        printer.setResolution(600);
        // QPrinter treats the resolution as a request and may take the nearest one it has, so the
        // value is read back.
        resolution = printer.resolution();
        co_return PrinterAnswer::print;
    };
    SystemPrintService service({}, choices);
    QCoro::Task<void> printing = service.printDocument(two_page_job());
    PrintPreviewDialog* dialog = shown_preview();
    ASSERT_NE(dialog, nullptr);
    dialog->printButton()->click();
    run(std::move(printing)); // a printed document closes the dialog
    ASSERT_TRUE(asked);
    EXPECT_EQ(resolution, 600);
    std::string printed = read_file(std::filesystem::path(output.toStdString()));
    EXPECT_EQ(pdf_info(printed)["Pages"], "2");
    // simplified() turns line breaks and runs of spaces into single spaces, so the last row and
    // the page number after it can be matched as one string.
    QString text = pdf_text(printed).simplified();
    EXPECT_TRUE(text.contains("Customer 60 Page 2 of 2")) << text.toStdString();
    EXPECT_TRUE(text.contains("Your business name EVENT CALENDAR")) << text.toStdString();
}

TEST(PrintPreview, CancellingThePrintDialogKeepsThePreviewOpen) {
    PrintDialogChoices choices;
    choices.printer = [](QWidget*, QPrinter&, int) -> QCoro::Task<PrinterAnswer> {
        co_return PrinterAnswer::cancel;
    };
    SystemPrintService service({}, choices);
    QCoro::Task<void> printing = service.printDocument(two_page_job());
    PrintPreviewDialog* dialog = shown_preview();
    ASSERT_NE(dialog, nullptr);
    dialog->printButton()->click();
    settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->printButton()->isEnabled());
    EXPECT_TRUE(dialog->failure().isEmpty());
    // A dialog that goes away unanswered (its window closed) still ends the wait.
    delete dialog;
    run(std::move(printing));
}

// Without a printer the system's print dialog can't be shown: Print says so at once, and the
// preview goes on working.
TEST(PrintPreview, WithoutAPrinterPrintSaysSoAndThePreviewStaysUsable) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) GTEST_SKIP() << "this machine has a printer";
    QTemporaryDir dir;
    PrintDialogChoices choices; // the system's own print dialog
    choices.savePath = [&](QWidget*, QString) -> QCoro::Task<std::optional<QString>> {
        co_return dir.filePath("booking.pdf");
    };
    SystemPrintService service({}, choices);
    QCoro::Task<void> printing = service.printDocument(two_page_job());
    PrintPreviewDialog* dialog = shown_preview();
    ASSERT_NE(dialog, nullptr);
    // Whatever dialog might open in its place is closed, so that a wrong answer fails here
    // instead of waiting.
    QTimer safety;
    // The preview is only compared here, not dereferenced, and is itself left open. A tick every
    // 500 ms gives about ten tries within the wait of 5000 ms.
    QObject::connect(&safety, &QTimer::timeout, [dialog] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != dialog) modal->close();
    });
    safety.start(500);
    dialog->printButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !dialog->failure().isEmpty(); }, 5000));
    EXPECT_EQ(dialog->failure(), "No printer is set up on this computer.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->printButton()->isEnabled());
    EXPECT_EQ(QApplication::activeModalWidget(), dialog);
    dialog->saveButton()->click();
    run(std::move(printing)); // the PDF saved, the dialog closes
    EXPECT_TRUE(QFile::exists(dir.filePath("booking.pdf")));
}

// A dialog that runs modally inside open() and has answered when open() returns, as the
// print dialog of Windows does, is answered all the same; so is one that answers later or
// goes away unanswered.
class AnsweringDialog : public QDialog {
public:
    explicit AnsweringDialog(std::optional<int> answerInsideOpen)
        : answer_(answerInsideOpen) {}
    // open() makes the dialog visible through this virtual call, so finished() is emitted before
    // open() returns, and a waiter that connects only afterwards would miss it. done() hides the
    // dialog, which comes back here with visible false and stops there.
    void setVisible(bool visible) override {
        QDialog::setVisible(visible);
        if (visible && answer_) {
            QDialog::setVisible(false);
            done(*answer_);
        }
    }

private:
    std::optional<int> answer_;
};

TEST(OpenAndWait, GetsTheAnswerWhenEverTheDialogGivesIt) {
    struct Case {
        const char* name;
        std::optional<int> insideOpen;
        std::function<void(QDialog*)> later;
        int expected;
    };
    // A dialog destroyed without an answer counts as Rejected, and a result of its own such as 7
    // comes through unchanged.
    const Case cases[] = {
        {"accepted inside open()", QDialog::Accepted, nullptr, QDialog::Accepted},
        {"rejected inside open()", QDialog::Rejected, nullptr, QDialog::Rejected},
        {"accepted later", std::nullopt, [](QDialog* d) { d->accept(); }, QDialog::Accepted},
        {"a result of its own later", std::nullopt, [](QDialog* d) { d->done(7); }, 7},
        {"destroyed unanswered", std::nullopt, [](QDialog* d) { delete d; }, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Becomes null when a case deletes the dialog, so the delete at the end of the turn then
        // does nothing.
        QPointer<QDialog> dialog = new AnsweringDialog(c.insideOpen);
        if (c.later) QTimer::singleShot(20, dialog, [dialog, later = c.later] { later(dialog); });
        // Unanswered, the wait ends here with a result that no case expects.
        QTimer::singleShot(5000, dialog, [dialog] { dialog->done(-1); });
        EXPECT_EQ(run(open_and_wait(dialog)), c.expected);
        delete dialog.data();
    }
}

TEST(PrintPreview, FileNamesLeaveOutWhatFileSystemsRefuse) {
    EXPECT_EQ(pdf_file_name("Booking confirmation BK-0001"), "Booking confirmation BK-0001.pdf");
    // The colon, the slash and both quotes each become a hyphen, while spaces stay: a/b turns into
    // a-b and "2026" into -2026-.
    EXPECT_EQ(pdf_file_name("Profit: a/b \"2026\""), "Profit- a-b -2026-.pdf");
    // A name of blanks leaves nothing to use, so a fixed name takes its place.
    EXPECT_EQ(pdf_file_name("  "), "document.pdf");
}

} // namespace
} // namespace tessaly::test
