#include "exchange/import_rows.h"

#include "exchange/csv_export.h"
#include "exchange/import/import_exception.h"
#include "exchange/import/import_reader.h"
#include "exchange/import/import_text.h"
#include "exchange/import/import_values.h"
#include "exchange/pick_file.h"
#include "platform/file_dialogs.h"
#include "records/app_controller.h"
#include "records/errors.h"
#include "records/file_store.h"
#include "records/text_utils.h"
#include "records/translation.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <unordered_map>

namespace tessaly {

namespace {

const std::vector<std::string> importExtensions = {"csv", "tsv", "txt", "xlsx"};

// A field that takes its value from a column of the sheet.
struct MappedField {
    const FieldDefinition* field;
    std::string heading;
    // For a choice: each choice under its stored text and its text in the interface language, in
    // lower case, as the export writes a choice translated and a user may type it in any case.
    std::unordered_map<std::string, std::string> choices;
};

std::unordered_map<std::string, std::string> choices_by_text(const FieldDefinition& field) {
    std::unordered_map<std::string, std::string> choices;
    for (const std::string& choice : field.choices)
        choices.try_emplace(lower_case_text(choice), choice);
    for (const std::string& choice : field.choices)
        choices.try_emplace(lower_case_text(translate(choice)), choice);
    return choices;
}

// Titles of a referenced table's records, lower-cased once per import, in store order.
class ReferenceIndex {
public:
    ReferenceIndex(const AppController& controller, std::string importedTable)
        : controller_(controller)
        , importedTable_(std::move(importedTable)) {}

    // The id of the first record of the table that the cell names, or nothing.
    std::optional<std::string> find(const std::string& tableKey, std::string_view cell) {
        const RecordTable* records = controller_.store().findTable(tableKey);
        if (!records) return std::nullopt;
        // A table that refers to itself gains records during the import: look at it afresh.
        if (tableKey == importedTable_) {
            for (const Record& r : *records)
                if (reference_title_matches(controller_.recordTitle(&r), cell)) return r.id;
            return std::nullopt;
        }
        auto it = titles_.find(tableKey);
        if (it == titles_.end()) {
            std::vector<std::pair<std::string, std::string>> entries;
            for (const Record& r : *records)
                entries.emplace_back(controller_.recordTitle(&r), r.id);
            it = titles_.emplace(tableKey, std::move(entries)).first;
        }
        for (const auto& [title, id] : it->second)
            if (reference_title_matches(title, cell)) return id;
        return std::nullopt;
    }

private:
    const AppController& controller_;
    std::string importedTable_;
    std::unordered_map<std::string, std::vector<std::pair<std::string, std::string>>> titles_;
};

// The cells' readings that depend on the interface language and the store, made once per import.
struct CellReading {
    ReferenceIndex& references;
    // "Yes" in the interface language, in lower case: the export writes yes/no fields so.
    std::string yes;
};

bool toggle_value(std::string_view text, const CellReading& reading) {
    const std::string lower = lower_case_text(text);
    return lower == "yes" || lower == "true" || lower == "1" || lower == "y" || lower == reading.yes;
}

// Sets the field from the cell text by the field's kind; leaves the record's value where the
// text can't be read as the kind needs.
void assign_cell(Record& record, const MappedField& mapped, std::string_view cell, CellReading& reading) {
    const FieldDefinition& field = *mapped.field;
    // A file that this program exported has an apostrophe before texts that look like formulas.
    const std::string text(without_formula_guard(cell));
    switch (field.kind) {
    case FieldKind::number:
    case FieldKind::money:
    case FieldKind::percent: {
        const double n = parse_import_number(text);
        record.values[field.key] = std::isnan(n) ? 0.0 : n;
        break;
    }
    case FieldKind::date:
        if (auto d = parse_import_date(ImportValueParser{DateOrder::Auto}, text))
            record.values[field.key] = date_key(*d);
        break;
    case FieldKind::ref:
        if (field.refTable)
            if (auto id = reading.references.find(*field.refTable, text)) record.values[field.key] = *id;
        break;
    case FieldKind::toggle:
        record.values[field.key] = toggle_value(text, reading);
        break;
    case FieldKind::choice: {
        // Mostly the text is a choice as it is stored; a text that is none of the choices is kept.
        if (std::find(field.choices.begin(), field.choices.end(), text) == field.choices.end())
            if (const auto choice = mapped.choices.find(lower_case_text(text));
                choice != mapped.choices.end()) {
                record.values[field.key] = choice->second;
                break;
            }
        record.values[field.key] = text;
        break;
    }
    default:
        record.values[field.key] = text;
        break;
    }
}

// The first required field that the record leaves empty, as saving it would name it.
const FieldDefinition* missing_required_field(const Record& record, const TableDefinition& table) {
    for (const FieldDefinition& f : table.fields)
        if (f.required && trim_view(record.textValue(f.key)).empty()) return &f;
    return nullptr;
}

// The rows skipped for each reason, in the order in which the reasons first arose.
class SkippedRows {
public:
    void without(const FieldDefinition& field) { count(&field, 0); }
    void refused(int reason) { count(nullptr, reason); }

    // "2 rows were skipped: 1 double-booked, 1 without customer name.", or nothing.
    std::optional<std::string> sentence(const NewRecordsCheck* check) const {
        if (total_ == 0) return std::nullopt;
        std::string why;
        for (const Reason& r : reasons_) {
            if (!why.empty()) why += ", ";
            const json::value n(static_cast<std::uint64_t>(r.rows));
            if (r.field)
                why += translate("{n} without {field}",
                                 {{"n", n}, {"field", json::string(label_in_sentence(r.field->label))}});
            else if (check)
                why += check->describe(r.rule, r.rows);
        }
        return translate(
            total_ == 1 ? "{n} row was skipped: {why}." : "{n} rows were skipped: {why}.",
            {{"n", json::value(static_cast<std::uint64_t>(total_))}, {"why", json::string(why)}});
    }

private:
    struct Reason {
        const FieldDefinition* field; // a required field left empty, or nothing for the table's rule
        int rule;
        std::size_t rows = 0;
    };
    void count(const FieldDefinition* field, int rule) {
        ++total_;
        auto it = std::find_if(reasons_.begin(), reasons_.end(),
                               [&](const Reason& r) { return r.field == field && r.rule == rule; });
        if (it == reasons_.end()) it = reasons_.insert(reasons_.end(), Reason{field, rule});
        ++it->rows;
    }
    std::vector<Reason> reasons_; // a few: one per required field and per kind of refusal
    std::size_t total_ = 0;
};

// The bytes of the texts that a record holds: a table whose texts pass the size of a data file can
// never be written, and copying them on would only fill the memory.
std::size_t text_bytes(const Record& record) {
    std::size_t bytes = 0;
    for (const auto& member : record.values)
        if (member.value().is_string()) bytes += member.value().get_string().size();
    return bytes;
}

} // namespace

QCoro::Task<std::optional<PickedImportFile>> pick_import_file(std::function<void()> reading) {
    auto picking = pick_file_limited(importExtensions, std::move(reading));
    co_return co_await std::move(picking);
}

QCoro::Task<ImportTable> read_import_table(PickedImportFile file) {
    std::optional<ImportTable> table;
    std::exception_ptr failure;
    std::function<std::string()> read = [&file, &table, &failure] {
        try {
            table = read_import_file(file.bytes, file.name);
        } catch (...) {
            failure = std::current_exception();
        }
        return std::string();
    };
    co_await run_in_background(std::move(read));
    if (failure) std::rethrow_exception(failure);
    co_return std::move(*table);
}

QCoro::Task<ImportResult> import_rows(AppController& controller, const TableDefinition& table,
                                      ImportTable sheet) {
    ImportResult result;
    std::vector<MappedField> mapped;
    for (const FieldDefinition& f : table.fields)
        if (auto heading = find_field_column(f.label, f.key, sheet.headers()))
            mapped.push_back(
                {&f, *heading,
                 f.kind == FieldKind::choice ? choices_by_text(f) : decltype(MappedField::choices){}});

    RecordStore& store = controller.store();
    const long long counterBefore = store.counter(table.key);
    const bool hadCounter = std::any_of(store.counters.begin(), store.counters.end(),
                                        [&](const auto& c) { return c.first == table.key; });
    std::vector<std::string> importedIds;
    // Records that can't be written would be lost at the next start and block every later save
    // of the table: they and their numbers are taken back out when the import can't end well.
    auto takeBack = [&] {
        RecordTable& records = store.tableRecords(table.key);
        for (const std::string& id : importedIds)
            records.remove(id);
        if (table.numberPrefix &&
            store.counter(table.key) == counterBefore + static_cast<long long>(importedIds.size())) {
            if (hadCounter || counterBefore != 0)
                store.setCounter(table.key, counterBefore);
            else
                std::erase_if(store.counters, [&](const auto& c) { return c.first == table.key; });
            store.dirtyTables.insert(RecordStore::countersName);
        }
        controller.notifyListeners();
    };

    ReferenceIndex references(controller, table.key);
    CellReading reading{references, lower_case_text(translate("Yes"))};
    // The table's rule, as saving a record runs it; the rows it refuses are skipped.
    const std::unique_ptr<NewRecordsCheck> check =
        table.newRecordsCheck ? table.newRecordsCheck(store) : nullptr;
    SkippedRows skipped;
    std::size_t textBytes = 0;

    for (const ImportRow& row : sheet.rows()) {
        Record record = controller.newRecord(table);
        for (const MappedField& m : mapped) {
            const std::string_view text = row.value(m.heading);
            if (!text.empty()) assign_cell(record, m, text, reading);
        }
        if (const FieldDefinition* missing = missing_required_field(record, table)) {
            skipped.without(*missing);
            continue;
        }
        if (check)
            if (const std::optional<int> reason = check->admit(record)) {
                skipped.refused(*reason);
                continue;
            }
        textBytes += text_bytes(record);
        if (textBytes > maxDocumentSize) {
            takeBack();
            throw ValidationError(
                translate("The file is too large to import: it holds more text than one table can store."));
        }
        if (table.numberPrefix) record.values["number"] = store.nextNumber(table.key, *table.numberPrefix);
        importedIds.push_back(record.id);
        store.putRecord(std::move(record));
        ++result.imported;
    }
    if (std::optional<std::string> sentence = skipped.sentence(check.get()))
        result.messages.push_back(std::move(*sentence));

    try {
        co_await controller.saveDirtyTables();
    } catch (...) {
        takeBack();
        throw;
    }
    co_return result;
}

} // namespace tessaly
