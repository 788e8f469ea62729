#pragma once

#include "records/definition.h"
#include "records/errors.h"
#include "records/json_text.h"
#include "records/record_store.h"

#include <QCoroTask>
#include <chrono>
#include <functional>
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

// Two stored records that break a rule each device keeps when it saves but that changes from
// another device can break: two records of a table with one number, or two records that must
// not both hold (a double booking). Nothing is changed about them; they are told.
struct RecordClash {
    enum class Kind { sameNumber, doubleBooking };
    Kind kind = Kind::sameNumber;
    std::string table;
    // The two records' ids, the first in the store's order first.
    std::string first;
    std::string second;
    bool operator==(const RecordClash&) const = default;
};

// Every clash among the stored records, each pair once, in one pass per table: in a table that
// numbers its records, each record whose "number" an earlier one already has, paired with the
// first that has it; in a table with a clash rule, each pair of records that clash.
std::vector<RecordClash> find_record_clashes(const AppDefinition& definition, const RecordStore& store);
// Whether the clash still holds: both records are there and still clash.
bool record_clash_holds(const AppDefinition& definition, const RecordStore& store, const RecordClash& clash);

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

    // The clashes among the stored records (find_record_clashes).
    std::vector<RecordClash> find_clashes() const;

    // Writes what apply_remote_change changed (and anything else not yet written) to the data
    // files. A cycle waits for it before it records what it took (the cursor, the shadow), so
    // that a stop in between loses nothing. Empty: nothing is written.
    std::function<QCoro::Task<void>()> persist;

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
    // How many pulled changes of the last cycle could not be opened.
    virtual int unopenedInLastCycle() const { return 0; }
    // The clashes found after the last cycle that applied changes of another device.
    virtual std::vector<RecordClash> clashesFound() const { return {}; }
};

} // namespace tessaly
