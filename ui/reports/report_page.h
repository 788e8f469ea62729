#pragma once

#include "records/definition.h"
#include "records/listeners.h"
#include "ui/shell/page_stack_page.h"

#include <QCoroTask>
#include <functional>

class QScrollArea;

namespace tessaly {

class AppController;
class IconButton;
class ReportTable;
class TextView;

// One report on a page of its own: its description and table, and the actions that print it
// or export it. Each build computes the result afresh from the store; the actions use the
// result that the table shows.
class ReportPage : public StackPage {
public:
    ReportPage(AppController& controller, const ReportDefinition& report, QWidget* parent = nullptr);
    ~ReportPage() override;

    void rebuild();
    const ReportResult& result() const { return result_; }
    ReportTable* table() const { return table_; }
    TextView* description() const { return description_; }
    IconButton* printButton() const { return print_; }
    IconButton* exportButton() const { return export_; }

    // "Print or save PDF": the report as a document, handed to the print service.
    QCoro::Task<void> printPdf();
    // "Export CSV".
    QCoro::Task<void> exportCsv();

private:
    AppController& controller_;
    const ReportDefinition& report_;
    ReportResult result_;
    Listeners::Id listener_ = 0;
    IconButton* print_;
    IconButton* export_ = nullptr;
    QScrollArea* scroll_;
    TextView* description_ = nullptr;
    ReportTable* table_ = nullptr;
};

// Opens the report's page on top of the window that holds `from`.
void open_report_page(QWidget* from, AppController& controller, const ReportDefinition& report);

} // namespace tessaly
