/*
 * Turns tables and report results into CSV text and saves it where the user chooses. A table
 * export first copies from the store what its cells will need, then makes the rows from those
 * copies, at once or on a background thread; a report export converts cells it is handed. Both
 * pass through write_csv, which sends headings and values alike through csv_cell, where quoting
 * and the formula guard are applied. Saving asks for a path first and then writes in the
 * background. The table coroutines hold the table by reference, so it must live until they finish.
 */
#include "exchange/csv_export.h"

#include "platform/file_dialogs.h"
#include "records/app_controller.h"
#include "records/errors.h"
#include "records/file_store.h"
#include "records/money_formatter.h"
#include "records/text_utils.h"
#include "records/translation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>

namespace tessaly {

namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// The whole text is a decimal number: a sign, digits with an optional fraction (or a fraction
// alone), an optional exponent. No blanks, no "inf" or "nan".
bool reads_as_decimal(std::string_view s) {
    // i is the read position and moves on only over parts that match, so it reaches the end only
    // if nothing is left over: "-1.5e3" passes, "1.5 " stops at the blank and fails.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < s.size() && is_digit(s[i]))
        ++i, ++digits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && is_digit(s[i]))
            ++i, ++digits;
    }
    // Digits on both sides of the point count together: "5." and ".5" pass, while ".", "+" and the
    // empty text fail here.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < s.size() && is_digit(s[i]))
            ++i, ++exponent;
        // An exponent sign needs digits after it, so "1e" and "1e+" are text, not numbers.
        if (exponent == 0) return false;
    }
    return i == s.size();
}

// Spreadsheets run a cell that starts like this as a formula.
bool starts_like_formula(std::string_view s) {
    if (s.empty()) return false;
    switch (s.front()) {
    case '=':
    case '+':
    case '-':
    case '@':
    case '\t':
    case '\r':
        return true;
    default:
        return false;
    }
}

// A signed number such as "-12.50" begins like a formula but is let through, so it stays a number
// in the spreadsheet; "-A1" is guarded.
bool needs_formula_guard(std::string_view text) {
    return starts_like_formula(text) && !reads_as_decimal(text);
}

// The export puts an apostrophe before a text that looks like a formula, and the import takes it
// off again; a text that begins with apostrophes before such a text ("'=already guarded") gets one
// too, so that the import takes off only what the export put there.
bool gets_formula_guard(std::string_view text) {
    // For a text that is empty or all apostrophes the search gives npos. min turns that into the
    // size, so substr yields an empty rest instead of throwing, and no guard is added.
    const std::size_t apostrophes = std::min(text.find_first_not_of('\''), text.size());
    return needs_formula_guard(text.substr(apostrophes));
}

std::string guarded_text(std::string text) {
    // The guard goes in before the quoting, because a CSV reader removes the quotes first and must
    // then find the apostrophe in front: =SUM(A1,B1) becomes "'=SUM(A1,B1)".
    if (gets_formula_guard(text)) text.insert(text.begin(), '\'');
    if (text.find_first_of("\",\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // A quote inside a quoted cell is doubled, so that it doesn't end the cell: 5" pipe
        // becomes "5"" pipe".
        if (c == '"') quoted.push_back('"');
        quoted.push_back(c);
    }
    quoted.push_back('"');
    return quoted;
}

json::value number_cell(double value) {
    return json::value(value);
}

bool is_number_kind(FieldKind kind) {
    return kind == FieldKind::number || kind == FieldKind::money || kind == FieldKind::percent;
}

} // namespace

std::string csv_cell(const json::value& value) {
    // Numbers bypass guarded_text: their minus sign is no formula and their digits need no quotes.
    // Everything in the default branch may hold such characters and goes through it.
    switch (value.kind()) {
    case json::kind::null:
        return {};
    case json::kind::int64:
        return std::to_string(value.get_int64());
    case json::kind::uint64:
        return std::to_string(value.get_uint64());
    case json::kind::double_:
        // NaN and the infinities leave the cell empty, since a spreadsheet has no number to read
        // from them.
        return std::isfinite(value.get_double()) ? format_double(value.get_double()) : std::string();
    default:
        return guarded_text(value_text_form(value));
    }
}

std::string_view without_formula_guard(std::string_view text) {
    // The test on the text behind the first apostrophe is the one guarded_text made before adding
    // it, so the two undo each other: "'=A1" gives "=A1", "''=A1" gives "'=A1", and "'tis" stays
    // as it is. The result is a view into the caller's text, which must outlive it.
    if (text.size() > 1 && text.front() == '\'' && gets_formula_guard(text.substr(1))) text.remove_prefix(1);
    return text;
}

std::string write_csv(const std::vector<std::string>& headings,
                      const std::vector<std::vector<json::value>>& rows) {
    std::string out = "\xEF\xBB\xBF"; // U+FEFF, so spreadsheets read the file as UTF-8
    // cellText makes the CSV form of one element, so the same loop serves headings, which are
    // strings, and rows, which are JSON values.
    auto line = [&out](const auto& cells, auto cellText) {
        bool first = true;
        for (const auto& cell : cells) {
            if (!first) out.push_back(',');
            first = false;
            out += cellText(cell);
        }
        out.push_back('\n');
    };
    line(headings, [](const std::string& h) { return csv_cell(json::value(h)); });
    for (const auto& row : rows)
        line(row, [](const json::value& v) { return csv_cell(v); });
    return out;
}

namespace {
// What the export of a table reads, taken from the store in one step: copies of the table's
// records, what their cells show of other records and in the interface language, and the
// computed values ready for many records. The rows are made from it alone, so on any thread,
// while the store goes on changing.
class TableExportInput : public FieldTextSource {
public:
    // All reading of the store, the controller and the translations happens in this constructor,
    // so the store mustn't change until it returns. Afterwards csv() uses the members and the
    // table definition.
    TableExportInput(const AppController& controller, const TableDefinition& table)
        : table_(table)
        , formatter_(MoneyFormatter::from_settings(controller)) {
        const RecordStore& store = controller.store();
        const RecordTable* records = store.findTable(table.key);
        if (records) records_.reserve(records->size());
        // An empty function marks a value without a form for many records and keeps computed_ in
        // step with table.computedValues by index. A function that forMany gives is called later,
        // perhaps on another thread, so it must carry its sums with it and not go back to the
        // store.
        for (const ComputedValue& v : table.computedValues)
            computed_.push_back(v.forMany ? v.forMany(store) : std::function<double(const Record&)>());
        // One list per computed value. A list that is filled below gets one entry per record, in
        // the order of records_; csv() relies on that to find the entry by the record's index.
        precomputed_.resize(table.computedValues.size());
        // The loop below gathers only the texts of choice fields, so these two words are added up
        // front; otherwise translated() would give them back untranslated.
        translations_.emplace("Yes", translate("Yes"));
        translations_.emplace("No", translate("No"));
        // Without a table in the store the export still gives its heading line.
        if (!records) return;
        for (const Record& r : *records) {
            for (const FieldDefinition& f : table.fields) {
                const json::value* v = r.value(f.key);
                if (!v || (f.kind != FieldKind::choice && f.kind != FieldKind::ref)) continue;
                std::string text = text_of(v);
                if (text.empty()) continue;
                if (f.kind == FieldKind::choice && !translations_.contains(text))
                    translations_.emplace(text, translate(text));
                if (f.kind == FieldKind::ref && f.refTable) {
                    std::string key = reference_key(*f.refTable, text);
                    // A title is looked up once per target, however many records refer to it. A
                    // target that isn't found is kept with an empty title, so it isn't searched
                    // for again either.
                    if (!titles_.contains(key)) {
                        const Record* target = store.recordById(*f.refTable, text);
                        titles_.emplace(std::move(key),
                                        target ? controller.recordTitle(target) : std::string());
                    }
                }
            }
            // A value without a form for many records is computed here, from the store itself.
            for (std::size_t i = 0; i < computed_.size(); ++i)
                if (!computed_[i] && table.computedValues[i].compute)
                    precomputed_[i].push_back(table.computedValues[i].compute(r, store));
            records_.push_back(r);
        }
    }

    MoneyFormatter formatter() const override { return formatter_; }
    // A text that wasn't gathered comes back unchanged, since translating it now could happen on
    // the wrong thread.
    std::string translated(const std::string& text) const override {
        auto it = translations_.find(text);
        return it != translations_.end() ? it->second : text;
    }
    std::string referenceTitle(const std::string& tableKey, const std::string& id) const override {
        auto it = titles_.find(reference_key(tableKey, id));
        return it != titles_.end() ? it->second : std::string();
    }

    // Every record in store order: "Number" when the table is numbered, each field as shown
    // (numbers raw), each computed value.
    std::string csv() const {
        std::vector<std::string> headings;
        if (table_.numberPrefix) headings.push_back("Number");
        for (const FieldDefinition& f : table_.fields)
            headings.push_back(f.label);
        for (const ComputedValue& v : table_.computedValues)
            headings.push_back(v.label);

        std::vector<std::vector<json::value>> rows;
        rows.reserve(records_.size());
        for (std::size_t n = 0; n < records_.size(); ++n) {
            const Record& r = records_[n];
            std::vector<json::value> row;
            row.reserve(headings.size());
            if (table_.numberPrefix) row.emplace_back(r.textValue("number"));
            for (const FieldDefinition& f : table_.fields) {
                // Number kinds stay numeric and unformatted, so a spreadsheet can calculate with
                // them; the other kinds get their display text, with this object supplying
                // translations and titles.
                if (is_number_kind(f.kind))
                    row.push_back(number_cell(r.numberValue(f.key)));
                else
                    row.emplace_back(field_display_text(table_.field(f.key), r, f.key, *this));
            }
            // The cases mirror the constructor: a ready function, a value computed while the store
            // was read, or an empty cell when the definition has neither. Each pushes one cell, so
            // the columns stay under their headings.
            for (std::size_t i = 0; i < computed_.size(); ++i) {
                if (computed_[i])
                    row.push_back(number_cell(computed_[i](r)));
                else if (table_.computedValues[i].compute)
                    row.push_back(number_cell(precomputed_[i][n]));
                else
                    row.emplace_back();
            }
            rows.push_back(std::move(row));
        }
        return write_csv(headings, rows);
    }

private:
    static std::string reference_key(const std::string& tableKey, const std::string& id) {
        std::string key = tableKey;
        // The zero byte keeps the two parts apart: without it, table "ab" with id "c" and table
        // "a" with id "bc" would share a key.
        key.push_back('\0');
        return key.append(id);
    }

    // Held by reference, unlike the records, so the definition must outlive this object, including
    // any time it spends in a background job.
    const TableDefinition& table_;
    MoneyFormatter formatter_;
    std::vector<Record> records_;
    std::vector<std::function<double(const Record&)>> computed_;
    std::vector<std::vector<double>> precomputed_;
    std::unordered_map<std::string, std::string> translations_;
    std::unordered_map<std::string, std::string> titles_;
};
} // namespace

std::string export_table_rows(const AppController& controller, const TableDefinition& table) {
    return TableExportInput(controller, table).csv();
}

QCoro::Task<std::string> export_table_rows_in_background(const AppController& controller,
                                                         const TableDefinition& table) {
    // The job's return value is its error text, so the CSV travels through this string, which the
    // job and the coroutine share.
    auto csv = std::make_shared<std::string>();
    // The job alone holds the copies, so they are freed on its thread too.
    std::function<std::string()> making =
        [input = std::make_shared<const TableExportInput>(controller, table), csv]() mutable {
            *csv = input->csv();
            // The function object may outlast its run, so the copies are let go here; changing the
            // capture is why the lambda is mutable.
            input.reset();
            return std::string();
        };
    std::string error = co_await run_in_background(std::move(making));
    if (!error.empty()) throw std::runtime_error(error);
    co_return std::move(*csv);
}

std::vector<json::value> csv_report_row(const CellRow& row) {
    std::vector<json::value> out;
    out.reserve(row.size());
    // A cell that is no date, number or text becomes null, which is written as an empty cell, so
    // the ones after it keep their columns.
    for (const Cell& cell : row) {
        if (const auto* d = std::get_if<Date>(&cell))
            out.emplace_back(date_key(*d));
        else if (const auto* n = std::get_if<double>(&cell))
            out.emplace_back(*n);
        else if (const auto* s = std::get_if<std::string>(&cell))
            out.emplace_back(*s);
        else
            out.emplace_back(nullptr);
    }
    return out;
}

std::string report_csv_file_name(const std::string& title) {
    std::string name;
    bool inRun = false;
    // Each run of other characters gives one dash, at the ends too: "Tax (2024)" gives
    // "tax-2024-.csv".
    for (char c : to_lower_ascii(title)) {
        if ((c >= 'a' && c <= 'z') || is_digit(c)) {
            name.push_back(c);
            inRun = false;
        } else if (!inRun) {
            name.push_back('-');
            inRun = true;
        }
    }
    return name + ".csv";
}

QCoro::Task<std::optional<std::string>> save_export_file(std::string bytes, std::string fileName) {
    const std::shared_ptr<FileDialogs> dialogs = file_dialogs(); // named: no temporaries in a co_await
    std::optional<std::string> chosen = co_await dialogs->saveFile(std::move(fileName));
    if (!chosen) co_return std::nullopt;
    std::string path = *chosen;
    // The bytes are moved in to spare a copy of the whole file; the path is copied, because it is
    // still returned after the write.
    std::function<std::string()> write = [path, bytes = std::move(bytes)] {
        FileSystemOps().writeFile(path_from_utf8(path), bytes);
        return std::string();
    };
    std::string error = co_await run_in_background(std::move(write));
    if (!error.empty()) throw StorageError(translate("The file could not be saved."), error);
    co_return path;
}

// The name comes first here but second in save_export_file. Both are strings, so the compiler
// won't notice a swap.
QCoro::Task<bool> save_csv_text(std::string fileName, std::string text) {
    std::optional<std::string> path = co_await save_export_file(std::move(text), std::move(fileName));
    co_return path.has_value();
}

QCoro::Task<void> export_whole_table_csv(const AppController& controller, const TableDefinition& table,
                                         std::function<void(bool)> busy) {
    if (busy) busy(true);
    std::string text;
    try {
        text = co_await export_table_rows_in_background(controller, table);
    } catch (...) {
        // The caller's busy state must end on failure too, before the error goes on to whoever
        // awaits this.
        if (busy) busy(false);
        throw;
    }
    if (busy) busy(false);
    std::string name = table.key + ".csv";
    co_await save_csv_text(std::move(name), std::move(text));
}

QCoro::Task<void> export_table_csv(const ReportDefinition& report, ReportResult result) {
    std::vector<std::vector<json::value>> rows;
    rows.reserve(result.rows.size() + 1);
    for (const CellRow& row : result.rows)
        rows.push_back(csv_report_row(row));
    // The total row is written as an ordinary last row, with nothing to mark it in the file.
    if (result.totalRow) rows.push_back(csv_report_row(*result.totalRow));
    std::string text = write_csv(result.header, rows);
    std::string name = report_csv_file_name(report.title);
    co_await save_csv_text(std::move(name), std::move(text));
}

} // namespace tessaly
