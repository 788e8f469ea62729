#include "exchange/report_document.h"

#include "records/money_formatter.h"
#include "records/record.h"

namespace tessaly {

bool is_numeric_report_column(const ReportResult& result, std::size_t column) {
    for (const CellRow& row : result.rows)
        if (column < row.size() && std::holds_alternative<double>(row[column])) return true;
    return false;
}

std::set<int> numeric_report_columns(const ReportResult& result) {
    std::set<int> out;
    for (std::size_t c = 0; c < result.header.size(); ++c)
        if (is_numeric_report_column(result, c)) out.insert(int(c));
    return out;
}

std::string report_cell_text(const AppController& controller, const ReportResult& result, const CellRow& row,
                             std::size_t column) {
    if (column >= row.size()) return {};
    return format_display_value(controller, row[column], result.moneyColumns.count(int(column)) > 0);
}

namespace {
DocumentRow document_row(const AppController& controller, const ReportResult& result, const CellRow& row) {
    DocumentRow out;
    out.reserve(result.header.size());
    for (std::size_t c = 0; c < result.header.size(); ++c)
        out.push_back(report_cell_text(controller, result, row, c));
    return out;
}
} // namespace

DocumentSection report_document_section(const AppController& controller, const ReportResult& result) {
    DocumentSection section;
    section.columns = result.header;
    section.rows.reserve(result.rows.size());
    for (const CellRow& row : result.rows)
        section.rows.push_back(document_row(controller, result, row));
    if (result.totalRow) section.totalRow = document_row(controller, result, *result.totalRow);
    section.rightAlignedColumns = numeric_report_columns(result);
    return section;
}

PrintableDocument report_document(const AppController& controller, const ReportDefinition& report,
                                  const ReportResult& result) {
    PrintableDocument document;
    document.title = report.title;
    document.issuedOn = format_display_date(today_date());
    document.sections.push_back(report_document_section(controller, result));
    return document;
}

} // namespace tessaly
