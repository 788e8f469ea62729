/*
 * Shows one report as a page that rebuilds itself when the data changes. The constructor sets up
 * the buttons and scroll area, registers a listener with the controller and makes the first build.
 * Each rebuild() computes a new result from the store and replaces the page's whole content with a
 * table made from it. Printing and exporting read that same stored result, so they match the table
 * on screen.
 */
#include "ui/reports/report_page.h"

#include "exchange/csv_export.h"
#include "exchange/print_document.h"
#include "exchange/report_document.h"
#include "records/app_controller.h"
#include "records/translation.h"
#include "ui/reports/report_table.h"
#include "ui/shell/page_stack.h"
#include "ui/shell/page_stack_bar.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_view.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tessaly {

namespace {
QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

// The controller and report definition are kept by reference, so both must outlive the page.
ReportPage::ReportPage(AppController& controller, const ReportDefinition& report, QWidget* parent)
    : StackPage(qs(translate(report.title)), parent)
    , controller_(controller)
    , report_(report)
    , print_(new IconButton("print", qs(translate("Print or save PDF"))))
    , scroll_(make_vertical_scroll_area()) {
    print_->setObjectName("print");
    topBar()->addAction(print_);
    connect(print_, &QAbstractButton::clicked, this, [this] {
        // The operation gets a function that makes the task, so nothing is printed until it is
        // called.
        std::function<QCoro::Task<void>()> printing = [this] { return printPdf(); };
        start_operation(this, print_, std::move(printing));
    });
    export_ = new IconButton("download", qs(translate("Export CSV")));
    export_->setObjectName("export");
    topBar()->addAction(export_);
    connect(export_, &QAbstractButton::clicked, this, [this] {
        std::function<QCoro::Task<void>()> exporting = [this] { return exportCsv(); };
        start_operation(this, export_, std::move(exporting));
    });
    topBar()->addEndSpacing(4);

    setBody(scroll_);
    listener_ = controller_.addListener([this](const DataChange& change) {
        // The start of a sync is passed over; each other kind of change builds the report again.
        if (change.kind != DataChange::Kind::SyncStarted) rebuild();
    });
    // The listener reports later changes only, so the first content is built here.
    rebuild();
}

ReportPage::~ReportPage() {
    // The listener holds a pointer to this page and would call into a destroyed object if it
    // stayed registered.
    controller_.removeListener(listener_);
}

void ReportPage::rebuild() {
    // A report without a build function shows an empty result.
    result_ = report_.build ? report_.build(controller_.store()) : ReportResult{};
    // Read before the content is swapped, so that the user's place can be restored at the end.
    const int scrolled = scroll_->verticalScrollBar()->value();
    auto* content = new ScrollColumn;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 12, 20, 20);
    layout->setSpacing(0);
    // This and table_ point into the new content from here on. Pointers got earlier from
    // description() or table() belong to the old content and must not be kept across a rebuild.
    description_ = new TextView(qs(translate(report_.description)), TextStyle::body, content);
    description_->setColour(ColourRole::muted);
    layout->addWidget(description_);
    layout->addSpacing(16);
    table_ = new ReportTable(controller_, result_, content);
    layout->addWidget(table_);
    layout->addStretch(1);
    // takeWidget() hands the old content over to this code, which has to delete it. It is hidden
    // at once but deleted from the event loop, so a call still running inside it can return first.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    scroll_->setWidget(content);
    scroll_->verticalScrollBar()->setValue(scrolled);
}

QCoro::Task<void> ReportPage::printPdf() {
    // Built before the first wait, from the result that the table shows now.
    PrintableDocument document = report_document(controller_, report_, result_);
    auto printing = print_record_document(controller_, std::move(document));
    co_await std::move(printing);
}

QCoro::Task<void> ReportPage::exportCsv() {
    // The rows on screen, not a newer build's: the file holds what the user saw.
    auto exporting = export_table_csv(report_, result_);
    co_await std::move(exporting);
}

void open_report_page(QWidget* from, AppController& controller, const ReportDefinition& report) {
    // A widget outside a page stack opens nothing, and no page is created.
    if (PageStack* stack = PageStack::of(from)) stack->push(new ReportPage(controller, report));
}

} // namespace tessaly
