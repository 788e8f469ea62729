#pragma once

#include "platform/crypto.h"
#include "records/json_text.h"
#include "records/sync_engine.h"
#include "sync/device_identity.h"
#include "sync/sync_http_api.h"

#include <QCoroTask>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tessaly {

class FileStore;
class SecureStorage;

// Entries of the secure storage that sync keeps: the two keys, and the account.
inline constexpr const char* syncKeysEntry = "vm.sync.v1";
inline constexpr const char* syncAccountEntry = "vm.account.v1";
inline constexpr const char* syncStateDocument = "sync-state.json";

// The sentences of sync that this layer adds to those of the service.
namespace sync_messages {
inline constexpr const char* shortPassword = "Use at least 8 characters.";
inline constexpr const char* wrongPassword = "That is not the sync password set on your other device.";
inline constexpr const char* passwordChanged =
    "The sync password was changed on another device. Turn sync on again with the new password.";
inline constexpr const char* noAccount = "Enter your sync account.";
inline constexpr const char* accountMissing =
    "This device no longer knows its sync account. Turn sync off and on again.";
inline constexpr const char* noSecureStorage =
    "Sync can't be turned on: this device has no secure storage for the sync keys. Nothing was changed.";
inline constexpr const char* endlessPull =
    "The sync service kept sending more changes without end. Sync will try again later.";
} // namespace sync_messages

struct SyncClientSetup {
    std::shared_ptr<SyncTransport> transport;
    // The service's base address, whose path ends in "/api/sync/".
    std::string baseAddress;
    // The fixed check text of 21 ASCII characters whose blob is the verifier.
    std::string checkText;
    std::shared_ptr<SecureStorage> secureStorage;
    Crypto* crypto = nullptr; // the platform's when not given
    // Milliseconds since 1970 (the revision clock and "last"); the system clock when not given.
    std::function<long long()> nowMillis;
};

// The client of the sync service: holds the sync state and the keys, turns sync on and off,
// and runs the cycle that brings this device and the service into agreement.
//
// The state document ("sync-state.json") keeps "on", "v", "cursor", "shadow", "adopt",
// "joined", "last" and "error", and besides them "revs" (for each record key the revision last
// seen: pushed from here and taken, or pulled and applied) and "unopened" (how many pulled
// changes of the last cycle could not be opened, when some could not). The keys are secrets and
// live in the secure storage only.
class SyncClient : public SyncEngine {
public:
    SyncClient(FileStore& fileStore, SyncClientSetup setup);
    ~SyncClient() override;

    QCoro::Task<void> loadState() override;
    QCoro::Task<void> saveState();
    QCoro::Task<void> resetState() override;
    bool isOn() const override;
    QCoro::Task<void> enable(std::string account, std::string password, bool reset) override;
    QCoro::Task<int> runCycle(SyncLocalData& data) override;
    std::optional<std::string> lastError() const override;
    std::optional<std::chrono::system_clock::time_point> lastSyncTime() const override;
    QCoro::Task<std::optional<std::string>> storedAccount() override;
    int unopenedInLastCycle() const override;
    std::vector<RecordClash> clashesFound() const override { return clashes_; }

    // The fields that begin every request: the account, the device and the app.
    QCoro::Task<json::object> authFields();

    std::string encryptBlob(std::string_view plaintext);
    std::optional<std::string> decryptBlob(std::string_view blob);
    std::string itemKey(std::string_view recordKey);

    const json::object& state() const { return state_; }
    long long nowMillis() const;

private:
    struct Cycle;
    QCoro::Task<void> pullAll(Cycle& cycle);
    QCoro::Task<void> pushAll(Cycle& cycle);
    // What the end of a cycle, whether it succeeded or failed, notes besides its own members.
    void noteCycle(Cycle& cycle);
    void setKeys(std::optional<Key256> cipherKey, std::optional<Key256> macKey);
    QCoro::Task<void> loadKeys();
    long long cursor() const;

    FileStore& fileStore_;
    SyncClientSetup setup_;
    Crypto& crypto_;
    SyncHttpApi api_;
    DeviceIdentity identity_;
    std::optional<Key256> cipherKey_;
    std::optional<Key256> macKey_;
    std::unique_ptr<HmacSha256> itemMac_;
    json::object state_;
    // Counts replacements of the whole state, so that work begun on an older one stops.
    std::uint64_t stateGeneration_ = 0;
    long long lastRevision_ = 0;
    bool stateLoaded_ = false;
    std::optional<std::string> enablingAccount_;
    // Found after the last cycle that applied changes of another device; kept for this run.
    std::vector<RecordClash> clashes_;
};

} // namespace tessaly
