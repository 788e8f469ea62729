#pragma once

#include "records/definition.h"
#include "records/errors.h"
#include "records/json_text.h"
#include "records/record_store.h"

#include <QCoroTask>
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tessaly {

// Every expected failure of sync. Its message is the English sentence; screens translate it
// when they show it, and the sync state keeps it untranslated so that it follows the language.
class SyncError : public UserError {
public:
    using UserError::UserError;
};

// The local data as sync sees it: record keys ("bookings/<id>", "_settings/all",
// "_counters/all") with the JSON text of their values. Made for each sync cycle.
class SyncLocalData {
public:
    SyncLocalData(const AppDefinition& definition, RecordStore& store);

    // Every table of the definition in its order, each record in the store's order, then the
    // settings and the counters.
    std::vector<std::pair<std::string, std::string>> build_sync_snapshot();

    // True when the key names data of this device: the settings, the counters or a record of
    // a table of the definition. Other keys are never applied.
    bool names_local_data(std::string_view key) const;

    // Puts another device's version of the key into the store (nothing: the record was
    // deleted) and marks what changed. Gives false, changing nothing, for a key that names no
    // local data or a text that is not a JSON object.
    bool apply_remote_change(std::string_view key, const std::optional<std::string>& json);

private:
    const AppDefinition& definition_;
    RecordStore& store_;
};

// What the controller needs of its sync client; the client itself lives in the sync layer.
class SyncEngine {
public:
    virtual ~SyncEngine() = default;
    // Reads the sync state once per run; later calls return at once.
    virtual QCoro::Task<void> loadState() = 0;
    virtual bool isOn() const = 0;
    // Turns sync on for the account with the password, or sets a new password (reset).
    virtual QCoro::Task<void> enable(std::string account, std::string password, bool reset) = 0;
    // Forgets the state and the keys: sync is off. Records stay as they are.
    virtual QCoro::Task<void> resetState() = 0;
    // One pull and push; gives the number of remote changes applied. Fails with SyncError
    // (recorded in the state first) and lets other failures through.
    virtual QCoro::Task<int> runCycle(SyncLocalData& data) = 0;
    // The message of the failure that ended the last cycle, if it failed.
    virtual std::optional<std::string> lastError() const = 0;
    // The end of the last successful cycle.
    virtual std::optional<std::chrono::system_clock::time_point> lastSyncTime() const = 0;
    // The account last used on this device, to offer it again.
    virtual QCoro::Task<std::optional<std::string>> storedAccount() = 0;
};

} // namespace tessaly
