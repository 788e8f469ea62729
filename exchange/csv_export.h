#pragma once

#include "records/definition.h"
#include "records/json_text.h"

#include <QCoroTask>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class AppController;

// One CSV cell: nothing is empty; finite numbers are written raw (integers as digits, doubles in
// their shortest form, 1500.0 when whole); any other value as its text, with an apostrophe in
// front of a text that a spreadsheet would run as a formula (and of one that is apostrophes before
// such a text), quoted when it holds a quote, a comma or a line break.
std::string csv_cell(const json::value& value);

// A cell text as csv_cell wrote it back to the text it came from: the apostrophe that the formula
// guard put in front is taken off again (the import reads exported files this way).
std::string_view without_formula_guard(std::string_view text);

// UTF-8 text with a byte order mark: the headings, then one line per row, each ended by "\n".
std::string write_csv(const std::vector<std::string>& headings,
                      const std::vector<std::vector<json::value>>& rows);

// Every record of the table in store order: "Number" when the table is numbered, each field as
// shown (numbers raw), each computed value. The sums that computed values need are made once for
// the whole table, not once for each record.
std::string export_table_rows(const AppController& controller, const TableDefinition& table);
// The same text, with the rows made and written on another thread: what they need is taken from
// the store first, so the store may change meanwhile.
QCoro::Task<std::string> export_table_rows_in_background(const AppController& controller,
                                                         const TableDefinition& table);

// The cells of one report row: dates as date keys, everything else as it is.
std::vector<json::value> csv_report_row(const CellRow& row);

// "Balances to collect" gives "balances-to-collect.csv".
std::string report_csv_file_name(const std::string& title);

// Offers the bytes in the save dialog under the suggested name and writes them to the place
// chosen; gives that place, or nothing when the user cancelled. A failed write throws with a
// sentence for the user.
QCoro::Task<std::optional<std::string>> save_export_file(std::string bytes, std::string fileName);
// save_export_file for a CSV text; true when a file was saved.
QCoro::Task<bool> save_csv_text(std::string fileName, std::string text);

// The list screen's "Export CSV": the whole table as "<key>.csv", its rows made off the interface
// thread (busy(true) meanwhile, busy(false) before the save dialog opens).
QCoro::Task<void> export_whole_table_csv(const AppController& controller, const TableDefinition& table,
                                         std::function<void(bool)> busy = {});
// A report page's CSV: the rows of the result it shows, then its total row.
QCoro::Task<void> export_table_csv(const ReportDefinition& report, ReportResult result);

} // namespace tessaly
