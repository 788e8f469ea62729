#include "records/backup.h"

#include "records/app_controller.h"
#include "records/errors.h"
#include "records/json_text.h"
#include "records/record.h"
#include "records/translation.h"

namespace tessaly {

std::string backup_format_marker(const AppDefinition& definition) {
    return "velmora-" + definition.slug + "-backup";
}

std::string backup_file_name(const AppDefinition& definition, Date day) {
    return definition.slug + "-backup-" + date_key(day) + ".json";
}

std::string build_backup_json(const AppController& controller) {
    const AppDefinition& definition = controller.definition();
    const RecordStore& store = controller.store();
    // Written piece by piece: a full data folder is tens of megabytes, and a tree of it all
    // would take several times that.
    std::string out = "{\"format\":";
    append_json_text(out, json::string(backup_format_marker(definition)));
    out += ",\"version\":1,\"settings\":";
    append_json_text(out, store.settings);
    out += ",\"counters\":";
    append_json_text(out, store.countersJson());
    out += ",\"tables\":{";
    bool first = true;
    static const RecordTable noRecords;
    for (const TableDefinition& table : definition.tables) {
        if (!first) out.push_back(',');
        first = false;
        append_json_text(out, json::string(table.key));
        out.push_back(':');
        const RecordTable* records = store.findTable(table.key);
        out += table_json_text(records ? *records : noRecords);
    }
    out += "}}";
    return out;
}

RecordStore read_backup(const AppDefinition& definition, std::string_view text) {
    std::optional<json::value> document = parse_json_text(text);
    if (!document)
        throw ValidationError(translate("This file can't be restored: it is not a valid JSON document."));
    json::object* backup = document->if_object();
    const json::value* format = backup ? backup->if_contains("format") : nullptr;
    if (!format || !format->is_string() || format->get_string() != backup_format_marker(definition))
        throw ValidationError(
            translate("This is not a {name} backup file.", {{"name", json::string(definition.title)}}));

    RecordStore restored;
    if (const json::value* settings = backup->if_contains("settings"); settings && settings->is_object())
        restored.settings = settings->get_object();
    if (const json::value* counters = backup->if_contains("counters"); counters && counters->is_object()) {
        for (const auto& kv : counters->get_object()) {
            std::optional<long long> n = counter_whole_part(kv.value());
            if (!n)
                throw ValidationError(translate(
                    "This backup can't be restored: its record number for \"{key}\" is not a usable number.",
                    {{"key", json::string(kv.key())}}));
            restored.setCounter(kv.key(), *n);
        }
    }
    json::object noTables;
    json::value* tablesValue = backup->if_contains("tables");
    json::object& tables = tablesValue && tablesValue->is_object() ? tablesValue->get_object() : noTables;
    for (const TableDefinition& table : definition.tables) {
        RecordTable& records = restored.tableRecords(table.key);
        if (json::value* rows = tables.if_contains(table.key); rows && rows->is_array())
            put_table_rows(records, table.key, rows->get_array());
        restored.dirtyTables.insert(table.key);
    }
    restored.dirtyTables.insert(RecordStore::countersName);
    restored.dirtyTables.insert(RecordStore::settingsName);
    return restored;
}

QCoro::Task<void> AppController::restoreBackup(std::string text) {
    // Everything is read and checked before the store is touched: a refusal changes nothing.
    store_ = read_backup(definition_, text);
    co_await saveDirtyTables();
}

} // namespace tessaly
