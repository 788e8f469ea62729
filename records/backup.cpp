#include "records/backup.h"

#include "records/app_controller.h"
#include "records/errors.h"
#include "records/file_store.h"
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

namespace {
// The JSON text of a data file of the restored store, refused when it would not fit in one file:
// the store would otherwise stand in memory with no way to save it.
std::string document_text(const AppDefinition& definition, const std::string& document, std::string text) {
    if (!fits_in_one_document(text))
        throw ValidationError(
            translate("This backup can't be restored: its {what} are too large to be saved in one file. "
                      "Nothing has been changed.",
                      {{"what", json::string(document_contents_label(definition, document))}}));
    return text;
}
} // namespace

BackupContent read_backup_content(const AppDefinition& definition, std::string_view text) {
    // What some editors put before the text of a file they saved.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::optional<json::value> document = parse_json_text(text);
    if (!document)
        throw ValidationError(translate("This file can't be restored: it is not a valid JSON document."));
    json::object* backup = document->if_object();
    const json::value* format = backup ? backup->if_contains("format") : nullptr;
    if (!format || !format->is_string() || format->get_string() != backup_format_marker(definition))
        throw ValidationError(
            translate("This is not a {name} backup file.", {{"name", json::string(definition.title)}}));

    BackupContent content;
    RecordStore& restored = content.store;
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
        std::string name = table.key + ".json";
        std::string json = document_text(definition, name, table_json_text(records));
        content.documents.emplace_back(std::move(name), std::move(json));
    }
    restored.dirtyTables.insert(RecordStore::countersName);
    restored.dirtyTables.insert(RecordStore::settingsName);
    content.documents.emplace_back(
        "counters.json", document_text(definition, "counters.json", to_json_text(restored.countersJson())));
    content.documents.emplace_back(
        "settings.json", document_text(definition, "settings.json", to_json_text(restored.settings)));
    return content;
}

RecordStore read_backup(const AppDefinition& definition, std::string_view text) {
    return read_backup_content(definition, text).store;
}

QCoro::Task<void> AppController::restoreBackup(std::string text) {
    // Everything is read and checked before anything is touched: a refusal changes nothing.
    BackupContent restored = read_backup_content(definition_, text);
    std::string().swap(text);
    std::vector<std::string> names = restored.store.dirtyTables.names();
    // Every file is replaced, or none: a restore cut short would leave records pointing at
    // records that are not there after the next start.
    const std::uint64_t contents = ++contentsRequested_;
    ReplacedTogether written =
        co_await replace_json_documents_together(fileStore_, std::move(restored.documents), contents);
    if (!written.error.empty()) {
        // Files that could not be put back hold the backup's text while the store holds the data
        // of before: they are written from the store again, now or with the next save.
        bool putBack = written.notPutBack.empty();
        if (!putBack) {
            for (const std::string& document : written.notPutBack)
                store_.dirtyTables.insert(document_dirty_name(document));
            try {
                co_await saveDirtyTables();
                putBack = true;
            } catch (...) {
            }
        }
        throw StorageError(putBack
                               ? translate("The backup could not be restored, because the data files could "
                                           "not be written. Nothing has been changed.")
                               : translate("The backup could not be restored, and some data files could not "
                                           "be put back as they were. They are saved again with your next "
                                           "change."),
                           written.error);
    }
    store_ = std::move(restored.store);
    store_.dirtyTables.clear();
    contents_ = contents;
    if (!applyingRemote && isSyncOn()) schedulePendingSync();
    notifyListeners({DataChange::Kind::StoreReplaced, std::move(names)});
}

} // namespace tessaly
