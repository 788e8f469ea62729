#pragma once

#include "platform/print_service.h"

#include <QCoroTask>
#include <QDialog>
#include <QImage>
#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <optional>

class QLabel;
class QPrinter;
class QPushButton;
class QScrollArea;

namespace tessaly {

// The texts of the print dialog, in the user's language.
struct PrintDialogTexts {
    QString print = QStringLiteral("Print");
    QString savePdf = QStringLiteral("Save PDF");
    QString close = QStringLiteral("Close");
    QString pdfFiles = QStringLiteral("PDF documents");
    QString saveFailed = QStringLiteral("The PDF could not be saved.");
    QString printFailed = QStringLiteral("The document could not be printed.");
    QString noPrinter = QStringLiteral("No printer is set up on this computer.");
};

// The answer of the system's print dialog.
enum class PrinterAnswer { print, cancel, noPrinter };

// How the dialog asks where to save and which printer to use; tests give their own answers.
struct PrintDialogChoices {
    // The path chosen for the PDF, or nothing when the user cancels.
    std::function<QCoro::Task<std::optional<QString>>(QWidget* parent, QString suggestedName)> savePath;
    // Sets the printer up through the system's print dialog.
    std::function<QCoro::Task<PrinterAnswer>(QWidget* parent, QPrinter& printer, int pageCount)> printer;
};

// The system's print dialog for the printer: noPrinter, without a dialog, when the system has no
// printer to print on.
QCoro::Task<PrinterAnswer> ask_printer(QWidget* parent, QPrinter& printer, int pageCount);

// The document's pages, one under the other at the width of the view. Each page is painted from
// the layout into an image when it comes into view; a few images are kept.
class PreviewPages : public QWidget {
public:
    PreviewPages(std::shared_ptr<const PrintablePages> pages, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    // The page's place in this widget at its current width.
    QRect pageRect(int index) const;
    // The image of the page at the given width in device pixels.
    QImage pageImage(int index, int pixelWidth) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const PrintablePages> pages_;
    struct Cached {
        int index;
        int width;
        QImage image;
    };
    mutable std::list<Cached> cache_;
};

// Shows a print job: its pages, and buttons that print it through the system's print dialog,
// save its PDF to a file, or close it.
class PrintPreviewDialog : public QDialog {
public:
    PrintPreviewDialog(PrintJob job, PrintDialogTexts texts, PrintDialogChoices choices,
                       QWidget* parent = nullptr);

    QPushButton* printButton() const { return print_; }
    QPushButton* saveButton() const { return save_; }
    QPushButton* closeButton() const { return close_; }
    PreviewPages* pages() const { return pages_; }
    // The sentence of the last failure, empty when there is none.
    QString failure() const;

    // Paints every page of the job onto the printer (already set up), from its first page.
    static bool printPages(QPrinter& printer, const PrintablePages& pages);

    QCoro::Task<void> print();
    QCoro::Task<void> savePdf();

private:
    void showFailure(const QString& sentence);

    PrintJob job_;
    PrintDialogTexts texts_;
    PrintDialogChoices choices_;
    QScrollArea* scroll_;
    PreviewPages* pages_;
    QLabel* failure_;
    QPushButton* print_;
    QPushButton* save_;
    QPushButton* close_;
};

// The file name offered for saving a job: its name with characters that file systems refuse
// replaced, and ".pdf".
QString pdf_file_name(const std::string& jobName);

} // namespace tessaly
