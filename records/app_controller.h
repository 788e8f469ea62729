#pragma once

#include "records/definition.h"
#include "records/file_store.h"
#include "records/listeners.h"
#include "records/record_store.h"
#include "records/sync_engine.h"

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QTimer;

namespace tessaly {

using ReferencingRecord = std::pair<const TableDefinition*, const Record*>;

class MoneyFormatter;

// What showing a field's value takes besides the record: the money formatter, the translation
// of a choice or a yes/no word, and the title of the record that a reference names.
class FieldTextSource {
public:
    virtual ~FieldTextSource() = default;
    virtual MoneyFormatter formatter() const = 0;
    virtual std::string translated(const std::string& text) const = 0;
    // The title of the record of that table with that id; empty when there is none.
    virtual std::string referenceTitle(const std::string& tableKey, const std::string& id) const = 0;
};

// The display text of the record's value under the key, for that field of its table (nullptr
// when the table has none): what AppController::formatFieldValue shows, from the source given.
std::string field_display_text(const FieldDefinition* field, const Record& record, const std::string& key,
                               const FieldTextSource& source);

// Owns the data of the business for the whole run: the record store, the file store, the
// sync client and its timers. Every change of data goes through it and ends in a notification.
class AppController {
public:
    // dataBase: the folder that holds the data folder; empty for the platform's per-user folder.
    explicit AppController(const AppDefinition& definition, std::filesystem::path dataBase = {});
    ~AppController();
    AppController(const AppController&) = delete;
    AppController& operator=(const AppController&) = delete;

    const AppDefinition& definition() const { return definition_; }
    RecordStore& store() { return store_; }
    const RecordStore& store() const { return store_; }
    FileStore& fileStore() { return fileStore_; }
    bool loaded() const { return loaded_; }
    // The sentence that ended start-up, when it failed.
    const std::optional<std::string>& startUpError() const { return startUpError_; }

    // Listeners are told what changed; those that only redraw can ignore it.
    Listeners::Id addListener(ControllerListeners::Callback listener) {
        return listeners_.add(std::move(listener));
    }
    Listeners::Id addListener(std::function<void()> listener) {
        return listeners_.add([listener = std::move(listener)](const DataChange&) { listener(); });
    }
    void removeListener(Listeners::Id id) { listeners_.remove(id); }
    void notifyListeners(const DataChange& change = {}) const { listeners_.notify(change); }

    // Loads the data, then the sync state, and starts sync when it is on. Never throws:
    // a failure is kept in startUpError() and the listeners are told.
    QCoro::Task<void> startUp();

    // Sentences the user must read once, in the order they arose: a data file that could not
    // be read at start-up and was kept aside when a save replaced it. The window takes them
    // (which empties the list) when a notice listener tells it of a new one.
    const std::vector<std::string>& pendingNotices() const { return notices_; }
    std::vector<std::string> takeNotices() { return std::exchange(notices_, {}); }
    Listeners::Id addNoticeListener(std::function<void()> listener) {
        return noticeListeners_.add(std::move(listener));
    }
    void removeNoticeListener(Listeners::Id id) { noticeListeners_.remove(id); }

    QCoro::Task<std::optional<json::value>> readJsonFile(std::string name);
    QCoro::Task<void> loadAll();
    QCoro::Task<void> saveDirtyTables();
    QCoro::Task<void> saveSettings(json::object settings);
    QCoro::Task<void> addSampleData();
    // Replaces the whole store by a backup's content and rewrites every file. Refuses, with
    // nothing changed, a text that is not this program's backup or holds an unusable counter.
    QCoro::Task<void> restoreBackup(std::string text);

    bool isNewRecord(const Record& record) const;
    Record newRecord(const TableDefinition& table, const json::object& initialValues = {});
    // Numbers, checks and stores the record before its first wait; the number drawn is also
    // put into the caller's record, so a corrected second attempt keeps it.
    QCoro::Task<Record> saveRecord(Record& record);
    QCoro::Task<void> deleteRecord(const Record& record);

    std::string recordTitle(const Record* record) const;
    std::string formatFieldValue(const Record& record, const std::string& fieldKey) const;

    // Sync: off until a sync client is installed (the program's entry point installs it).
    std::function<std::unique_ptr<SyncEngine>(AppController&)> syncClientFactory;
    SyncEngine* syncClient();
    bool syncing() const { return syncing_; }
    bool applyingRemote = false;
    bool isSyncOn();
    // One sync run, unless one is running or sync is off. Failures of the sync itself are
    // recorded in the sync state, not thrown; other failures are.
    QCoro::Task<void> syncNow();
    // Turns sync on for the account (or sets a new password), then runs the first sync.
    QCoro::Task<void> enableSync(std::string account, std::string password, bool reset);
    // Turns sync off on this device; the records stay.
    QCoro::Task<void> disableSync();
    QTimer* periodicSyncTimer() const { return periodicSyncTimer_.get(); }
    QTimer* pendingSyncTimer() const { return pendingSyncTimer_.get(); }

private:
    // A data file as loading found it: the decoded value, or whether the file holds data that
    // could not be read (so that a save keeps it before replacing it).
    struct LoadedDocument {
        std::optional<json::value> value;
        bool unreadable = false;
    };
    QCoro::Task<LoadedDocument> readDocument(std::string name);
    void noteReplacedUnreadable(const std::string& document, const std::filesystem::path& kept);
    void startPeriodicSync();
    void schedulePendingSync();
    // A run started by a timer or at start-up, which nobody awaits.
    void startBackgroundSync();
    // Writes the changes a run pulled, before the run records that it took them.
    QCoro::Task<void> saveRemoteChanges();

    const AppDefinition& definition_;
    FileStore fileStore_;
    RecordStore store_;
    bool loaded_ = false;
    std::optional<std::string> startUpError_;
    ControllerListeners listeners_;
    std::vector<std::string> notices_;
    Listeners noticeListeners_;
    std::unique_ptr<SyncEngine> syncClient_;
    std::unique_ptr<QTimer> periodicSyncTimer_;
    std::unique_ptr<QTimer> pendingSyncTimer_;
    bool syncing_ = false;
    // Which contents of the data files the store holds (a restore replaces them as a whole), and
    // the last number given to a restore.
    std::uint64_t contents_ = 0;
    std::uint64_t contentsRequested_ = 0;
};

// The JSON text of a table file: every record's "id" and values, in table order.
std::string table_json_text(const RecordTable& table);

// How a sentence names what a data file holds: "settings", "record numbers", or the table's label
// as it stands in a sentence ("bookings").
std::string document_contents_label(const AppDefinition& definition, const std::string& document);
// The name under which the store marks a document changed: "_settings", "_counters" or the table key.
std::string document_dirty_name(const std::string& document);

} // namespace tessaly
