/*
 * Draws a print job's pages into cached images for the preview, and prints the job or saves its
 * PDF from two coroutines started by the buttons. Both turn off their button, hide the old
 * failure, wait for a choice, make sure the dialog still exists, then close it on success or show
 * a sentence on failure. Printing paints the layout again through printPages, while saving writes
 * the PDF bytes the job already holds. pageRect and heightForWidth repeat the same page geometry
 * and must stay in step.
 */
#include "platform/ui/print_preview_dialog.h"

#include "platform/ui/dialog_finished.h"
#include "platform/ui/native_file_dialogs.h"

#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSaveFile>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly {

namespace {
constexpr int pageGap = 16;
constexpr int maxPageWidth = 900;
constexpr std::size_t cachedPages = 6;

// Keeps the pages as wide as the view whenever the view changes size.
class FitToViewport : public QObject {
public:
    FitToViewport(QScrollArea* scroll, PreviewPages* pages)
        : QObject(scroll)
        , scroll_(scroll)
        , pages_(pages) {
        // Watches the viewport rather than the scroll area, because its width already leaves out
        // the vertical scroll bar.
        scroll->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Resize) {
            int width = scroll_->viewport()->width();
            // A new height can make the scroll bar appear or vanish, which resizes the viewport
            // and brings another event here with the final width.
            pages_->resize(width, pages_->heightForWidth(width));
        }
        // False lets the scroll area handle the resize as well.
        return false;
    }

private:
    QScrollArea* scroll_;
    PreviewPages* pages_;
};

// The texts are taken by value, so the coroutine holds its own copies while it waits.
QCoro::Task<std::optional<QString>> ask_save_path(QWidget* parent, QString suggestedName, QString filter) {
    QPointer<QFileDialog> dialog = new QFileDialog(parent);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDefaultSuffix(QStringLiteral("pdf"));
    dialog->setNameFilter(filter + QStringLiteral(" (*.pdf)"));
    dialog->setDirectory(file_dialog_folder());
    dialog->selectFile(suggestedName);
    int result = co_await open_and_wait(dialog);
    std::optional<QString> path;
    // The dialog is gone if its parent was destroyed during the wait; the path then stays empty,
    // as after a cancel.
    if (dialog) {
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty()) {
            path = dialog->selectedFiles().constFirst();
            remember_file_dialog_choice(*path);
        }
        dialog->deleteLater();
    }
    co_return path;
}

} // namespace

QCoro::Task<PrinterAnswer> ask_printer(QWidget* parent, QPrinter& printer, int pageCount) {
    // Without a printer Qt falls back to writing a PDF file, which the system's dialog of Windows
    // can't set up: it would never open nor answer.
    if (printer.outputFormat() != QPrinter::NativeFormat) co_return PrinterAnswer::noPrinter;
    // The dialog writes the user's settings into the printer, which must therefore outlive this
    // task.
    QPointer<QPrintDialog> dialog = new QPrintDialog(&printer, parent);
    dialog->setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog->setMinMax(1, pageCount);
    int result = co_await open_and_wait(dialog);
    if (dialog) dialog->deleteLater();
    co_return result == QDialog::Accepted ? PrinterAnswer::print : PrinterAnswer::cancel;
}

QString pdf_file_name(const std::string& jobName) {
    // "Invoice 3/4" becomes "Invoice 3-4.pdf"; a name that is empty or only spaces becomes
    // "document.pdf".
    QString name = QString::fromStdString(jobName).trimmed();
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    for (QChar& c : name)
        if (refused.contains(c) || c.unicode() < 0x20) c = u'-';
    if (name.isEmpty()) name = QStringLiteral("document");
    return name + QStringLiteral(".pdf");
}

PreviewPages::PreviewPages(std::shared_ptr<const PrintablePages> pages, QWidget* parent)
    : QWidget(parent)
    , pages_(std::move(pages)) {
    // paintEvent leaves the gaps between pages unpainted, so Qt has to fill the background first.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

QSize PreviewPages::sizeHint() const {
    return {maxPageWidth / 2 + 2 * pageGap, heightForWidth(maxPageWidth / 2 + 2 * pageGap)};
}

QRect PreviewPages::pageRect(int index) const {
    QSizeF points = pages_->pageSizePoints();
    // For an A4 page of 595 by 842 points in a widget 760 wide, w is 760 - 32 = 728, h is 1030 and
    // x is 16; page 1 starts at y = 16 + 1046 = 1062. The lower bound of 1 keeps a very narrow
    // widget from giving a zero or negative width.
    int w = std::max(1, std::min(width() - 2 * pageGap, maxPageWidth));
    int h = int(std::lround(w * points.height() / points.width()));
    int x = (width() - w) / 2;
    return {x, pageGap + index * (h + pageGap), w, h};
}

int PreviewPages::heightForWidth(int width) const {
    QSizeF points = pages_->pageSizePoints();
    int w = std::max(1, std::min(width - 2 * pageGap, maxPageWidth));
    int h = int(std::lround(w * points.height() / points.width()));
    // Two pages of height 1030 need 16 + 2 * 1046 = 2108, which leaves one gap below the last
    // page.
    return pageGap + pages_->pageCount() * (h + pageGap);
}

QImage PreviewPages::pageImage(int index, int pixelWidth) const {
    // The list runs from the most to the least recently used image. A hit moves to the front; a
    // page asked for at another width is a miss and is painted anew.
    for (auto it = cache_.begin(); it != cache_.end(); ++it)
        if (it->index == index && it->width == pixelWidth) {
            cache_.splice(cache_.begin(), cache_, it);
            return cache_.front().image;
        }
    QSizeF points = pages_->pageSizePoints();
    int pixelHeight = int(std::lround(pixelWidth * points.height() / points.width()));
    QImage image(pixelWidth, pixelHeight, QImage::Format_RGB32);
    // The image's resolution makes the page fill it: the layout paints at the device's dots per inch.
    int dotsPerMetre = int(std::lround(pixelWidth * 72.0 / points.width() / 0.0254));
    // An image 1190 pixels wide for a page of 595 points has 144 dots per inch, or 5669 per metre.
    // Without this the layout would paint at the image's default resolution and not match its
    // size.
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    {
        // The block ends the painter before the image is stored and shared.
        QPainter painter(&image);
        pages_->paintPage(painter, index);
    }
    cache_.push_front({index, pixelWidth, image});
    // The new image is at the front, so the one dropped is the least recently used.
    if (cache_.size() > cachedPages) cache_.pop_back();
    return image;
}

void PreviewPages::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    qreal ratio = devicePixelRatioF();
    for (int i = 0; i < pages_->pageCount(); ++i) {
        QRect r = pageRect(i);
        // Pages outside the area to repaint are skipped, so no image is made for them; the margin
        // of 4 covers the shadow, which reaches past the page.
        if (!r.adjusted(-4, -4, 4, 4).intersects(event->rect())) continue;
        painter.fillRect(r.translated(2, 3), QColor(0, 0, 0, 40)); // a soft shadow
        // The image is made in device pixels and drawn into logical ones: a page 728 wide at a
        // ratio of 1.5 gets 1092 pixels and stays sharp.
        painter.drawImage(r, pageImage(i, int(std::lround(r.width() * ratio))));
        painter.setPen(QColor(0, 0, 0, 60));
        // drawRect's outline reaches one pixel past the right and bottom edges, hence the -1.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
}

PrintPreviewDialog::PrintPreviewDialog(PrintJob job, PrintDialogTexts texts, PrintDialogChoices choices,
                                       QWidget* parent)
    : QDialog(parent)
    , job_(std::move(job))
    , texts_(std::move(texts))
    , choices_(std::move(choices))
    , scroll_(new QScrollArea(this))
    , pages_(new PreviewPages(job_.pages, scroll_))
    , failure_(new QLabel(this))
    , print_(new QPushButton(texts_.print, this))
    , save_(new QPushButton(texts_.savePdf, this))
    , close_(new QPushButton(texts_.close, this)) {
    // Only choices the caller left empty get the real dialogs. The filter text is captured by
    // copy, so the function does not depend on this dialog.
    if (!choices_.savePath) {
        QString filter = texts_.pdfFiles;
        choices_.savePath = [filter](QWidget* p, QString name) {
            return ask_save_path(p, std::move(name), filter);
        };
    }
    if (!choices_.printer) choices_.printer = ask_printer;
    setWindowTitle(QString::fromStdString(job_.name));
    setModal(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 12);
    layout->setSpacing(10);
    scroll_->setFrameShape(QFrame::NoFrame);
    // The scroll area must not size the pages itself; FitToViewport does that.
    scroll_->setWidgetResizable(false);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setBackgroundRole(QPalette::Mid);
    scroll_->setWidget(pages_);
    new FitToViewport(scroll_, pages_);
    layout->addWidget(scroll_, 1);

    failure_->setWordWrap(true);
    failure_->setVisible(false);
    QPalette warning = failure_->palette();
    warning.setColor(QPalette::WindowText, QColor(0xB3, 0x26, 0x1E));
    failure_->setPalette(warning);
    auto* failureRow = new QHBoxLayout;
    failureRow->setContentsMargins(16, 0, 16, 0);
    failureRow->addWidget(failure_);
    layout->addLayout(failureRow);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 0);
    buttons->addWidget(close_);
    buttons->addStretch(1);
    buttons->addWidget(save_);
    buttons->addWidget(print_);
    layout->addLayout(buttons);
    print_->setDefault(true);
    print_->setEnabled(job_.pages && job_.pages->pageCount() > 0);

    connect(close_, &QPushButton::clicked, this, &QDialog::reject);
    // Each runs on by itself; they catch their own failures and check the dialog is still there.
    connect(print_, &QPushButton::clicked, this, [this] { print(); });
    connect(save_, &QPushButton::clicked, this, [this] { savePdf(); });

    QSize size(760, 940);
    if (QScreen* screen = parent ? parent->screen() : this->screen()) {
        // At most nine tenths of the free screen: with 1366 by 728 available the dialog becomes
        // 760 by 655.
        QSize room = screen->availableGeometry().size() * 0.9;
        size = size.boundedTo(room);
    }
    resize(size);
}

QString PrintPreviewDialog::failure() const {
    // isVisible also requires the dialog itself to be shown, so this is empty while the dialog is
    // hidden.
    return failure_->isVisible() ? failure_->text() : QString();
}

void PrintPreviewDialog::showFailure(const QString& sentence) {
    failure_->setText(sentence);
    failure_->setVisible(true);
}

bool PrintPreviewDialog::printPages(QPrinter& printer, const PrintablePages& pages) {
    int count = pages.pageCount();
    int first = 0;
    int last = count - 1;
    // The printer counts pages from 1 and uses 0 for unset, while paintPage counts from 0. From 3
    // to 5 in a document of 4 pages gives first 2 and last 3.
    if (printer.printRange() == QPrinter::PageRange) {
        if (printer.fromPage() > 0) first = printer.fromPage() - 1;
        if (printer.toPage() > 0) last = std::min(count, printer.toPage()) - 1;
    }
    QPainter painter;
    if (count == 0 || !painter.begin(&printer)) return false;
    for (int i = first; i <= last; ++i) {
        // begin() has already opened the first sheet, so a new one is needed only between pages.
        if (i > first && !printer.newPage()) return false;
        pages.paintPage(painter, i);
    }
    return painter.end();
}

QCoro::Task<void> PrintPreviewDialog::print() {
    // The dialog may be deleted during the wait; after it, self is checked before any member is
    // used.
    QPointer<PrintPreviewDialog> self(this);
    print_->setEnabled(false);
    failure_->setVisible(false);
    // Lives in the coroutine's frame, so the reference given to the printer choice stays valid
    // across the wait.
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QString::fromStdString(job_.name));
    printer.setCreator(QStringLiteral("Tessaly"));
    printer.setPageLayout(
        QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    // The origin is the corner of the paper and not of the printable area, in line with the zero
    // margins.
    printer.setFullPage(true);
    PrinterAnswer answer = PrinterAnswer::cancel;
    bool printed = false;
    try {
        answer = co_await choices_.printer(this, printer, job_.pages->pageCount());
        // Painted at the printer's own resolution, from the same layout as the PDF.
        if (answer == PrinterAnswer::print && self) printed = printPages(printer, *job_.pages);
    } catch (...) {
        // A failure while choosing or painting is turned into "print, but not printed", so that
        // printFailed is shown below.
        answer = PrinterAnswer::print;
        printed = false;
    }
    if (!self) co_return;
    print_->setEnabled(true);
    if (answer == PrinterAnswer::cancel) co_return;
    if (answer == PrinterAnswer::noPrinter)
        showFailure(texts_.noPrinter);
    else if (printed)
        accept();
    else
        showFailure(texts_.printFailed);
}

QCoro::Task<void> PrintPreviewDialog::savePdf() {
    QPointer<PrintPreviewDialog> self(this);
    save_->setEnabled(false);
    failure_->setVisible(false);
    std::optional<QString> path;
    try {
        path = co_await choices_.savePath(this, pdf_file_name(job_.name));
    } catch (...) {
        // An exception while asking for the path ends like a cancel, without a message.
        path.reset();
    }
    if (!self) co_return;
    save_->setEnabled(true);
    if (!path || path->isEmpty()) co_return;
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // write leaves an existing file as it was.
    QSaveFile file(*path);
    bool saved = file.open(QIODevice::WriteOnly) &&
                 file.write(job_.pdf.data(), qint64(job_.pdf.size())) == qint64(job_.pdf.size()) &&
                 file.commit();
    if (saved)
        accept();
    else
        showFailure(texts_.saveFailed);
}

} // namespace tessaly
