#pragma once

#include "records/definition.h"
#include "records/printable_document.h"

#include <set>
#include <string>

namespace tessaly {

class AppController;

// A column is numeric when a body row holds a number in it (the total row is not looked at).
bool is_numeric_report_column(const ReportResult& result, std::size_t column);
std::set<int> numeric_report_columns(const ReportResult& result);

// The text of one cell as the report shows it: money in the money columns, dates in display
// form, other texts translated; "" for a cell the row doesn't have.
std::string report_cell_text(const AppController& controller, const ReportResult& result, const CellRow& row,
                             std::size_t column);

// The report's table as a document section: English headings, the cells as the screen shows
// them, one per heading, and the numeric columns right-aligned.
DocumentSection report_document_section(const AppController& controller, const ReportResult& result);

// The printed form of a report: its English title, today's date and its one table.
PrintableDocument report_document(const AppController& controller, const ReportDefinition& report,
                                  const ReportResult& result);

} // namespace tessaly
