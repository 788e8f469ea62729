#pragma once

#include "platform/secure_storage.h"
#include "records/app_controller.h"
#include "records/file_store.h"
#include "records/record_store.h"
#include "records/sync_engine.h"
#include "sync/sync_client.h"
#include "tests/support/temp_data_home.h"
#include "tests/sync/fake_sync_service.h"

#include <QSslConfiguration>
#include <chrono>
#include <map>
#include <memory>
#include <string>

namespace tessaly::test {

inline constexpr const char* testCheckText = "tessaly-test-check-21";
inline constexpr const char* testAccount = "owner@example.com";
inline constexpr const char* testPassword = "correct horse";

// Halls and bookings (numbered "BK-"), enough for every rule of the cycle.
const AppDefinition& sync_definition();

// One device: its own data folder, secure storage, clock, record store and sync client.
class SyncDevice {
public:
    explicit SyncDevice(std::shared_ptr<SyncTransport> transport,
                        std::string baseAddress = "https://sync.test/api/sync/");

    TempDataHome home;
    FileStore files;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    long long clock = 1'767'225'600'000; // 2026-01-01 00:00 UTC, in milliseconds
    const AppDefinition* definition = &sync_definition();
    RecordStore store;
    std::unique_ptr<SyncClient> client;

    void enable(const std::string& password = testPassword, bool reset = false,
                const std::string& account = testAccount);
    // One cycle over the device's store; gives the number of changes applied.
    int cycle();
    // The error of a cycle that failed, "" when it did not.
    std::string failingCycle();

    void putBooking(const std::string& id, json::object values);
    const Record* booking(const std::string& id) const;
    // The sync state as written to the data folder.
    json::object savedState() const;
    // A client made afresh over the same folder and storage, as after a restart.
    void restart();

private:
    std::shared_ptr<SyncTransport> transport_;
    std::string baseAddress_;
};

// A whole installation: its own data folder, secure storage, clock and controller, whose sync
// client talks HTTPS to the base address with the TLS configuration given.
struct HttpsDevice {
    HttpsDevice(const std::string& baseAddress, long long startClock, QSslConfiguration tls,
                const AppDefinition& definition = sync_definition(),
                std::chrono::milliseconds timeLimit = QtSyncTransport::defaultTimeLimit);

    // Saves a new record, or the values over the stored record of that id.
    Record save(const std::string& table, json::object values, std::string id = {});
    void enable(const std::string& password = testPassword, bool reset = false);
    // The sentence with which turning sync on fails, "" when it does not.
    std::string enableFails(const std::string& password, bool reset = false);
    // One sync a second after the last.
    void sync();
    std::string tableText(const std::string& table);
    // The table's records by id: devices add each other's records in the order they arrive.
    std::map<std::string, std::string> records(const std::string& table);
    SyncEngine& client() { return *controller->syncClient(); }

    TempDataHome home;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    long long clock;
    std::unique_ptr<AppController> controller;
};

// The record envelope inside a pushed item's blob, opened with the device's keys.
json::object open_envelope(SyncClient& client, const json::value& item);

} // namespace tessaly::test
