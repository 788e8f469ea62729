#include "records/app_controller.h"

#include "records/delete_cascade.h"
#include "records/errors.h"
#include "records/money_formatter.h"
#include "records/text_utils.h"
#include "records/translation.h"

#include <QTimer>
#include <QtGlobal>
#include <cmath>
#include <limits>
#include <unordered_set>
#include <utility>

namespace tessaly {

namespace {
constexpr int pendingSyncDelayMs = 8'000;
constexpr int periodicSyncIntervalMs = 10 * 60 * 1000;

void append_record_json(std::string& out, const Record& r) {
    out += "{\"id\":";
    append_json_text(out, json::value(r.id));
    for (const auto& kv : r.values) {
        if (kv.key() == "id") continue;
        out.push_back(',');
        append_json_text(out, json::value(kv.key()));
        out.push_back(':');
        append_json_text(out, kv.value());
    }
    out.push_back('}');
}
} // namespace

std::string table_json_text(const RecordTable& table) {
    std::string out = "[";
    bool first = true;
    for (const Record& r : table) {
        if (!first) out.push_back(',');
        first = false;
        append_record_json(out, r);
    }
    out.push_back(']');
    return out;
}

AppController::AppController(const AppDefinition& definition, std::filesystem::path dataBase)
    : definition_(definition)
    , fileStore_(FileStore::forApp(definition.slug, std::move(dataBase))) {
    fileStore_.onReplacedUnreadable = [this](const std::string& document, const std::filesystem::path& kept) {
        noteReplacedUnreadable(document, kept);
    };
}

std::string document_dirty_name(const std::string& document) {
    if (document == "settings.json") return RecordStore::settingsName;
    if (document == "counters.json") return RecordStore::countersName;
    return document.ends_with(".json")
               ? document.substr(0, document.size() - std::string_view(".json").size())
               : document;
}

std::string document_contents_label(const AppDefinition& definition, const std::string& document) {
    if (document == "settings.json") return translate("settings");
    if (document == "counters.json") return translate("record numbers");
    std::string key = document_dirty_name(document);
    const TableDefinition* table = definition.table(key);
    return table ? label_in_sentence(table->pluralLabel) : key;
}

void AppController::noteReplacedUnreadable(const std::string& document, const std::filesystem::path& kept) {
    std::string what = document_contents_label(definition_, document);
    notices_.push_back(
        translate("The {table} file could not be read when {name} started. It has been kept as "
                  "{file}, and a new file has been saved in its place.",
                  {{"table", json::string(what)},
                   {"name", json::string(definition_.title)},
                   {"file", json::string(path_to_utf8(kept))}}));
    noticeListeners_.notify();
}

AppController::~AppController() = default;

QCoro::Task<void> AppController::startUp() {
    // Only the user-facing family speaks to the user; any other text is a developer's.
    std::optional<std::string> failure;
    try {
        co_await loadAll();
    } catch (const UserError& e) {
        failure = e.message();
    } catch (...) {
        failure = std::string();
    }
    if (failure) {
        startUpError_ = !failure->empty()
                            ? *failure
                            : translate("{name} could not read its data. Please start it again.",
                                        {{"name", json::string(definition_.title)}});
        notifyListeners({DataChange::Kind::Loaded});
        co_return;
    }
    try {
        if (SyncEngine* sync = syncClient()) {
            co_await sync->loadState();
            if (sync->isOn()) {
                startBackgroundSync(); // not awaited: the program goes on while it runs
                startPeriodicSync();
            }
        }
    } catch (...) {
        // A sync state that can't be read leaves sync off for this run; the data is loaded.
    }
}

QCoro::Task<AppController::LoadedDocument> AppController::readDocument(std::string name) {
    LoadedDocument out;
    DocumentRead read = co_await read_json_document(fileStore_, name);
    if (read.state == DocumentRead::State::unreadable) out.unreadable = true;
    // Only white space holds no data: nothing to keep when it is replaced.
    if (read.state != DocumentRead::State::text ||
        read.text.find_first_not_of(" \t\r\n") == std::string::npos)
        co_return out;
    // A table file near the size limit takes tens of milliseconds to decode: keep that off the
    // interface thread so the window stays responsive while the data loads.
    std::function<std::string()> decode = [&read, &out] {
        out.value = parse_json_text(read.text);
        return std::string();
    };
    co_await run_in_background(std::move(decode));
    out.unreadable = !out.value;
    co_return out;
}

QCoro::Task<std::optional<json::value>> AppController::readJsonFile(std::string name) {
    LoadedDocument document = co_await readDocument(std::move(name));
    co_return std::move(document.value);
}

QCoro::Task<void> AppController::loadAll() {
    RecordStore loadedStore;
    // Files that hold something but gave no data: a save keeps them aside before replacing them.
    std::vector<std::string> unreadable;
    LoadedDocument settings = co_await readDocument("settings.json");
    if (settings.value && settings.value->is_object())
        loadedStore.settings = std::move(settings.value->get_object());
    else if (settings.unreadable || settings.value)
        unreadable.push_back("settings.json");
    LoadedDocument counters = co_await readDocument("counters.json");
    if (counters.value && counters.value->is_object()) {
        for (const auto& kv : counters.value->get_object()) {
            CounterReading n = read_counter(kv.value());
            if (n.fault != CounterReading::Fault::none) {
                std::string file = "counters.json.json";
                try {
                    file = path_to_utf8(co_await fileStore_.pathOf("counters.json"));
                } catch (...) {
                }
                bool notANumber = n.fault == CounterReading::Fault::notANumber;
                throw LoadError(translate(
                    notANumber
                        ? "The record numbers in {file} can't be read: "
                          "the value of \"{key}\" is not a number. Nothing has been changed. "
                          "Correct or remove that file, then start {name} again."
                        : "The record numbers in {file} can't be read: "
                          "the value of \"{key}\" is a number outside the range of record numbers. "
                          "Nothing has been changed. Correct or remove that file, then start {name} again.",
                    {{"file", json::string(file)},
                     {"key", json::string(kv.key())},
                     {"name", json::string(definition_.title)}}));
            }
            loadedStore.setCounter(kv.key(), n.value);
        }
    } else if (counters.unreadable || counters.value) {
        unreadable.push_back("counters.json");
    }
    // Every table's read starts at once: the reads queue on the file worker and their decoding
    // runs side by side in the background.
    std::vector<QCoro::Task<LoadedDocument>> reads;
    for (const TableDefinition& table : definition_.tables)
        reads.push_back(readDocument(table.key + ".json"));
    for (std::size_t t = 0; t < definition_.tables.size(); ++t) {
        const TableDefinition& table = definition_.tables[t];
        LoadedDocument document = co_await std::move(reads[t]);
        if (!document.value || !document.value->is_array()) {
            if (document.unreadable || document.value) unreadable.push_back(table.key + ".json");
            continue;
        }
        put_table_rows(loadedStore.tableRecords(table.key), table.key, document.value->get_array());
    }
    loadedStore.dirtyTables.clear();
    store_ = std::move(loadedStore);
    for (const std::string& name : unreadable)
        fileStore_.keepBeforeReplacing(name);
    co_await load_language_preference();
    loaded_ = true;
    notifyListeners({DataChange::Kind::Loaded});
}

QCoro::Task<void> AppController::saveDirtyTables() {
    std::vector<std::string> names = store_.dirtyTables.names();
    store_.dirtyTables.clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        std::string text;
        std::string document;
        if (name == RecordStore::countersName) {
            document = "counters.json";
            text = to_json_text(store_.countersJson());
        } else if (name == RecordStore::settingsName) {
            document = "settings.json";
            text = to_json_text(store_.settings);
        } else {
            document = name + ".json";
            text = table_json_text(store_.tableRecords(name));
        }
        try {
            co_await write_json_document_atomically(fileStore_, document, std::move(text), contents_);
        } catch (...) {
            // What was not written stays dirty, so that the next save tries it again.
            for (std::size_t j = i; j < names.size(); ++j)
                store_.dirtyTables.insert(names[j]);
            throw;
        }
    }
    if (!names.empty() && !applyingRemote && isSyncOn()) schedulePendingSync();
    notifyListeners({DataChange::Kind::Saved, std::move(names)});
}

QCoro::Task<void> AppController::saveSettings(json::object settings) {
    store_.settings = std::move(settings);
    store_.dirtyTables.insert(RecordStore::settingsName);
    co_await saveDirtyTables();
}

namespace {
// What one run of the sample added to the store, so that a failed save can take it out again.
struct SampleAdded {
    std::vector<std::pair<std::string, std::vector<std::string>>> ids; // table key → new record ids
    // Counter name → (value before, value drawn); "before" is empty when there was no counter.
    std::vector<std::pair<std::string, std::pair<std::optional<long long>, long long>>> counters;
    bool inserted(const std::string& table) const {
        for (const auto& [key, list] : ids)
            if (key == table) return !list.empty();
        return false;
    }
};

std::optional<long long> counter_of(const RecordStore& store, const std::string& name) {
    for (const auto& [key, value] : store.counters)
        if (key == name) return value;
    return std::nullopt;
}

// The ids of every table and the counters, as they are before the sample goes in.
struct StoreContents {
    std::vector<std::pair<std::string, std::unordered_set<std::string>>> ids;
    std::vector<std::pair<std::string, long long>> counters;
};

StoreContents contents_of(const RecordStore& store) {
    StoreContents contents;
    for (const auto& [key, table] : store.tables) {
        std::unordered_set<std::string> ids;
        for (const Record& r : table)
            ids.insert(r.id);
        contents.ids.emplace_back(key, std::move(ids));
    }
    contents.counters = store.counters;
    return contents;
}

SampleAdded sample_added(const StoreContents& before, const RecordStore& after) {
    SampleAdded added;
    for (const auto& [key, table] : after.tables) {
        const std::unordered_set<std::string>* old = nullptr;
        for (const auto& [k, ids] : before.ids)
            if (k == key) old = &ids;
        std::vector<std::string> fresh;
        for (const Record& r : table)
            if (!old || !old->contains(r.id)) fresh.push_back(r.id);
        if (!fresh.empty()) added.ids.emplace_back(key, std::move(fresh));
    }
    for (const auto& [key, value] : after.counters) {
        std::optional<long long> old;
        for (const auto& [k, v] : before.counters)
            if (k == key) old = v;
        if (old != value) added.counters.push_back({key, {old, value}});
    }
    return added;
}

// Takes the sample's records and the numbers it drew back out of the store, leaving alone
// whatever changed them since.
void take_out(RecordStore& store, const SampleAdded& added) {
    for (const auto& [key, ids] : added.ids) {
        RecordTable& table = store.tableRecords(key);
        for (const std::string& id : ids)
            table.remove(id);
    }
    for (const auto& [key, values] : added.counters) {
        const auto& [before, drawn] = values;
        if (counter_of(store, key) != drawn) continue;
        if (before)
            store.setCounter(key, *before);
        else
            std::erase_if(store.counters, [&name = key](const auto& c) { return c.first == name; });
    }
}

// Removes a document's file: a missing file reads as empty, and removing needs no room on a
// full disk, where writing even "[]" may fail.
QCoro::Task<bool> remove_document(FileStore& files, std::string name) {
    try {
        std::filesystem::path path = co_await files.pathOf(name);
        std::function<std::string()> job = [path] {
            std::error_code ec;
            std::filesystem::remove(path, ec);
            return ec ? ec.message() : std::string();
        };
        std::string error = co_await files.runOnWorker(std::move(job));
        co_return error.empty();
    } catch (...) {
        co_return false;
    }
}
} // namespace

QCoro::Task<void> AppController::addSampleData() {
    // The sample goes in without a wait, so nothing else changes the store in between.
    const SampleAdded added = [this] {
        StoreContents before = contents_of(store_);
        if (definition_.loadSampleData) definition_.loadSampleData(store_);
        return sample_added(before, store_);
    }();

    // Numbers drawn are written before the records that carry them: a save cut short then leaves
    // gaps in the numbering, never a number given twice.
    OrderedNameSet order;
    if (store_.dirtyTables.contains(RecordStore::countersName)) order.insert(RecordStore::countersName);
    for (const std::string& name : store_.dirtyTables)
        order.insert(name);
    for (const TableDefinition& table : definition_.tables)
        order.insert(table.key);
    store_.dirtyTables = order;
    const std::vector<std::string> writing = order.names();

    std::exception_ptr failure;
    try {
        co_await saveDirtyTables();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;

    // A half-written sample would stay on disk and, after a restart, show a dashboard with halls
    // but no bookings and no way to try the sample again. Take it back out of memory and undo
    // the files already written, so that memory and disk hold what they held before.
    take_out(store_, added);
    bool rewrite = false;
    for (const std::string& name : writing) {
        if (store_.dirtyTables.contains(name)) continue; // not written: still holds the old content
        bool counters = name == RecordStore::countersName;
        if (counters ? added.counters.empty() : !added.inserted(name)) continue;
        bool empty = counters ? store_.counters.empty() : store_.tableRecords(name).empty();
        std::string document = counters ? "counters.json" : name + ".json";
        if (empty && co_await remove_document(fileStore_, document)) continue;
        store_.dirtyTables.insert(name);
        rewrite = true;
    }
    bool notified = false;
    if (rewrite) {
        try {
            co_await saveDirtyTables();
            notified = true;
        } catch (...) {
            // They stay marked: the next save writes them.
        }
    }
    // Screens that redrew meanwhile may show sample records that are gone now.
    if (!notified) notifyListeners({DataChange::Kind::Other});
    std::rethrow_exception(failure);
}

bool AppController::isNewRecord(const Record& record) const {
    return store_.recordById(record.table, record.id) == nullptr;
}

Record AppController::newRecord(const TableDefinition& table, const json::object& initialValues) {
    Record r{table.key, store_.newId(), {}};
    for (const FieldDefinition& f : table.fields) {
        if (f.defaultValue && *f.defaultValue == "today")
            r.values[f.key] = date_key(today_date());
        else if (f.defaultValue)
            r.values[f.key] = *f.defaultValue;
        else if (f.kind == FieldKind::choice && !f.choices.empty())
            r.values[f.key] = f.choices.front();
    }
    for (const auto& kv : initialValues)
        r.values[kv.key()] = kv.value();
    return r;
}

QCoro::Task<Record> AppController::saveRecord(Record& record) {
    const TableDefinition* table = definition_.table(record.table);
    if (!table) throw std::logic_error("no table named " + record.table);
    if (isNewRecord(record) && table->numberPrefix && record.textValue("number").empty())
        record.values["number"] = store_.nextNumber(table->key, *table->numberPrefix);
    for (const FieldDefinition& f : table->fields) {
        if (!f.required) continue;
        if (trim_view(record.textValue(f.key)).empty())
            throw ValidationError(
                translate("{field} is required.", {{"field", json::string(translate(f.label))}}));
    }
    if (table->validate)
        if (auto message = table->validate(record, store_)) throw ValidationError(translate(*message));
    Record saved = record; // the caller's record is not touched after the first wait
    store_.putRecord(saved);
    co_await saveDirtyTables();
    co_return saved;
}

QCoro::Task<void> AppController::deleteRecord(const Record& record) {
    Record target = record; // the record may be the stored one, which is removed below
    DeleteCascade cascade = delete_cascade(*this, target);
    if (!cascade.blocking.empty()) {
        const auto& [t1, x1] = cascade.blocking.front();
        throw ValidationError(translate(
            "This record is used by {n} other records ({what} {name}). Delete or change those first.",
            {{"n", json::value(static_cast<std::int64_t>(cascade.blocking.size()))},
             {"what", json::string(label_in_sentence(t1->singularLabel))},
             {"name", json::string(recordTitle(x1))}}));
    }
    std::vector<std::pair<std::string, std::string>> going;
    for (const auto& [t, x] : cascade.removed)
        going.emplace_back(x->table, x->id);
    // The deepest first: a save cut short then leaves records without some of their dependent
    // rows, never a row pointing at a record that is gone.
    for (auto it = going.rbegin(); it != going.rend(); ++it) {
        store_.tableRecords(it->first).remove(it->second);
        store_.dirtyTables.insert(it->first);
    }
    store_.deleteRecord(target);
    co_await saveDirtyTables();
}

std::string field_display_text(const FieldDefinition* f, const Record& r, const std::string& key,
                               const FieldTextSource& source) {
    const json::value* v = r.value(key);
    std::string text = text_of(v);
    // The record's number is shown as it is stored.
    if (!f || !v || text.empty() || key == "number") return text;
    auto plainNumber = [&](double n) {
        return source.formatter().formatNumber(n, std::trunc(n) == n ? 0 : 2);
    };
    switch (f->kind) {
    case FieldKind::number: {
        double n = r.numberValue(key);
        if (to_lower_ascii(f->label).find("year") != std::string::npos && n >= 1900 && n <= 2200)
            return std::to_string(static_cast<long long>(std::round(n)));
        return plainNumber(n);
    }
    case FieldKind::money:
        return source.formatter().formatMoney(r.numberValue(key));
    case FieldKind::percent:
        return plainNumber(r.numberValue(key)) + "%";
    case FieldKind::date:
        return format_display_date(r.dateValue(key));
    case FieldKind::choice:
        return source.translated(text);
    case FieldKind::ref:
        return f->refTable ? source.referenceTitle(*f->refTable, text) : std::string();
    case FieldKind::toggle:
        return source.translated(v->is_bool() && v->get_bool() ? "Yes" : "No");
    default:
        return text;
    }
}

namespace {
// The sources as they stand: the settings, the language and the records of this moment.
class CurrentFieldTexts : public FieldTextSource {
public:
    explicit CurrentFieldTexts(const AppController& controller)
        : controller_(controller) {}
    MoneyFormatter formatter() const override { return MoneyFormatter::from_settings(controller_); }
    std::string translated(const std::string& text) const override { return translate(text); }
    std::string referenceTitle(const std::string& tableKey, const std::string& id) const override {
        const Record* target = controller_.store().recordById(tableKey, id);
        return target ? controller_.recordTitle(target) : std::string();
    }

private:
    const AppController& controller_;
};
} // namespace

std::string AppController::formatFieldValue(const Record& r, const std::string& key) const {
    const TableDefinition* table = definition_.table(r.table);
    return field_display_text(table ? table->field(key) : nullptr, r, key, CurrentFieldTexts(*this));
}

std::string AppController::recordTitle(const Record* record) const {
    if (!record) return {};
    const TableDefinition* table = definition_.table(record->table);
    std::string key;
    if (table && table->titleField)
        key = *table->titleField;
    else if (table && table->numberPrefix)
        key = "number";
    else if (table && !table->fields.empty())
        key = table->fields.front().key;
    std::string text = key.empty() ? std::string() : formatFieldValue(*record, key);
    return text.empty() ? "(untitled)" : text;
}

SyncEngine* AppController::syncClient() {
    if (!syncClient_ && syncClientFactory) syncClient_ = syncClientFactory(*this);
    return syncClient_.get();
}

bool AppController::isSyncOn() {
    SyncEngine* sync = syncClient();
    return sync && sync->isOn();
}

QCoro::Task<void> AppController::syncNow() {
    SyncEngine* sync = syncClient();
    if (!sync || syncing_ || !sync->isOn()) co_return;
    syncing_ = true;
    notifyListeners({DataChange::Kind::SyncStarted});
    std::exception_ptr failure;
    try {
        SyncLocalData local(definition_, store_);
        local.persist = [this] { return saveRemoteChanges(); };
        int applied = co_await sync->runCycle(local);
        // What the cycle applied and did not write itself (one abandoned when sync was turned off
        // or on meanwhile).
        if (applied > 0) co_await saveRemoteChanges();
    } catch (const SyncError&) {
        // Recorded in the sync state by the cycle; the sync panel shows it.
    } catch (...) {
        failure = std::current_exception();
    }
    applyingRemote = false;
    syncing_ = false;
    notifyListeners({DataChange::Kind::SyncEnded});
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AppController::enableSync(std::string account, std::string password, bool reset) {
    SyncEngine* sync = syncClient();
    if (!sync) throw SyncError("Sync is not available.");
    co_await sync->enable(std::move(account), std::move(password), reset);
    startPeriodicSync();
    co_await syncNow();
}

QCoro::Task<void> AppController::disableSync() {
    periodicSyncTimer_.reset();
    pendingSyncTimer_.reset();
    if (SyncEngine* sync = syncClient()) co_await sync->resetState();
    notifyListeners();
}

QCoro::Task<void> AppController::saveRemoteChanges() {
    if (store_.dirtyTables.empty()) co_return;
    applyingRemote = true;
    co_await saveDirtyTables();
}

void AppController::startBackgroundSync() {
    auto run = [](AppController* controller) -> QCoro::Task<void> {
        try {
            co_await controller->syncNow();
        } catch (const std::exception& e) {
            qWarning("Sync: %s", e.what());
        } catch (...) {
            qWarning("Sync failed");
        }
    };
    run(this);
}

void AppController::startPeriodicSync() {
    periodicSyncTimer_ = std::make_unique<QTimer>();
    periodicSyncTimer_->setInterval(periodicSyncIntervalMs);
    QObject::connect(periodicSyncTimer_.get(), &QTimer::timeout, [this] { startBackgroundSync(); });
    periodicSyncTimer_->start();
}

void AppController::schedulePendingSync() {
    pendingSyncTimer_ = std::make_unique<QTimer>();
    pendingSyncTimer_->setSingleShot(true);
    pendingSyncTimer_->setInterval(pendingSyncDelayMs);
    QObject::connect(pendingSyncTimer_.get(), &QTimer::timeout, [this] { startBackgroundSync(); });
    pendingSyncTimer_->start();
}

} // namespace tessaly
