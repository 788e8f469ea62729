#include "exchange/import_rows.h"

#include "exchange/csv_export.h"
#include "exchange/import/import_exception.h"
#include "exchange/import/import_reader.h"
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
#include <unordered_map>

namespace tessaly {

namespace {

const std::vector<std::string> importExtensions = {"csv", "tsv", "txt", "xlsx"};

// A field that takes its value from a column of the sheet.
struct MappedField {
    const FieldDefinition* field;
    std::string heading;
};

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

bool toggle_value(std::string_view text) {
    const std::string lower = to_lower_ascii(text);
    return lower == "yes" || lower == "true" || lower == "1" || lower == "y";
}

// Sets the field from the cell text by the field's kind; leaves the record's value where the
// text can't be read as the kind needs.
void assign_cell(Record& record, const FieldDefinition& field, std::string_view cell,
                 ReferenceIndex& references) {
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
            if (auto id = references.find(*field.refTable, text)) record.values[field.key] = *id;
        break;
    case FieldKind::toggle:
        record.values[field.key] = toggle_value(text);
        break;
    default:
        record.values[field.key] = text;
        break;
    }
}

bool misses_required_value(const Record& record, const TableDefinition& table) {
    for (const FieldDefinition& f : table.fields)
        if (f.required && trim_view(record.textValue(f.key)).empty()) return true;
    return false;
}

void add_once(std::vector<std::string>& messages, std::string message) {
    if (std::find(messages.begin(), messages.end(), message) == messages.end())
        messages.push_back(std::move(message));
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
            mapped.push_back({&f, *heading});

    RecordStore& store = controller.store();
    const long long counterBefore = store.counter(table.key);
    const bool hadCounter = std::any_of(store.counters.begin(), store.counters.end(),
                                        [&](const auto& c) { return c.first == table.key; });
    std::vector<std::string> importedIds;
    ReferenceIndex references(controller, table.key);
    const std::string skipped = translate("Skipped a row with a missing required value.");

    for (const ImportRow& row : sheet.rows()) {
        Record record = controller.newRecord(table);
        for (const MappedField& m : mapped) {
            const std::string_view text = row.value(m.heading);
            if (!text.empty()) assign_cell(record, *m.field, text, references);
        }
        if (misses_required_value(record, table)) {
            add_once(result.messages, skipped);
            continue;
        }
        if (table.numberPrefix) record.values["number"] = store.nextNumber(table.key, *table.numberPrefix);
        importedIds.push_back(record.id);
        store.putRecord(std::move(record));
        ++result.imported;
    }

    try {
        co_await controller.saveDirtyTables();
    } catch (...) {
        // Records that can't be written would be lost at the next start and block every later
        // save of the table: take them and their numbers back out.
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
        throw;
    }
    co_return result;
}

} // namespace tessaly
