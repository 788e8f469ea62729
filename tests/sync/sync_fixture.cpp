/*
 * Builds the simulated installations that the sync tests drive, in two sizes. SyncDevice joins a
 * bare SyncClient to a record store and leaves each cycle to the test, while HttpsDevice runs a
 * whole AppController that gets its client from a factory. Both read the time from a clock field
 * that tests move by hand, and both keep secrets in a storage object that tests can inspect.
 * Asynchronous calls go through run, so a test reads as a plain sequence of steps.
 */
#include "tests/sync/sync_fixture.h"

#include "tests/support/async.h"

#include <QTimer>

namespace tessaly::test {

const AppDefinition& sync_definition() {
    // Built on first use and kept for the whole run, so references to it stay valid. A booking's
    // hall field refers to the halls table, which gives the tests linked records.
    static const AppDefinition def = [] {
        AppDefinition d;
        d.slug = "tessaly";
        d.title = "Halls";
        TableDefinition halls;
        halls.key = "halls";
        halls.pluralLabel = "Halls";
        halls.singularLabel = "Hall";
        halls.titleField = "name";
        halls.fields = {{"name", "Name", FieldKind::text, true}, {"seats", "Seats", FieldKind::number}};
        TableDefinition bookings;
        bookings.key = "bookings";
        bookings.pluralLabel = "Bookings";
        bookings.singularLabel = "Booking";
        bookings.numberPrefix = "BK-";
        bookings.fields = {{"customer", "Customer", FieldKind::text, true},
                           {"hall", "Hall", FieldKind::ref, false, {}, "halls"},
                           {"total", "Total", FieldKind::money}};
        d.tables = {halls, bookings};
        return d;
    }();
    return def;
}

// files is opened under home.root(), so home must be declared before it.
SyncDevice::SyncDevice(std::shared_ptr<SyncTransport> transport, std::string baseAddress)
    : files(FileStore::forApp("tessaly", home.root()))
    , transport_(std::move(transport))
    , baseAddress_(std::move(baseAddress)) {
    restart();
}

// Replaces the client alone; files, storage, records and clock survive, as they would when a
// program restarts. The saved state isn't loaded here, so a test that needs it runs loadState
// itself.
void SyncDevice::restart() {
    SyncClientSetup setup;
    setup.transport = transport_;
    setup.baseAddress = baseAddress_;
    setup.checkText = testCheckText;
    setup.secureStorage = storage;
    // The lambda reads the clock through this, so changes count at once, but the device must stay
    // at its address while the client lives.
    setup.nowMillis = [this] { return clock; };
    client = std::make_unique<SyncClient>(files, std::move(setup));
}

void SyncDevice::enable(const std::string& password, bool reset, const std::string& account) {
    run(client->enable(account, password, reset));
}

int SyncDevice::cycle() {
    SyncLocalData local(*definition, store);
    return run(client->runCycle(local));
}

// Gives the message of a SyncError, or an empty string if the cycle succeeded. Other exceptions
// pass through and fail the test.
std::string SyncDevice::failingCycle() {
    try {
        cycle();
    } catch (const SyncError& e) {
        return e.message();
    }
    return {};
}

void SyncDevice::putBooking(const std::string& id, json::object values) {
    store.putRecord(Record{"bookings", id, std::move(values)});
}

const Record* SyncDevice::booking(const std::string& id) const {
    return store.recordById("bookings", id);
}

json::object SyncDevice::savedState() const {
    std::string text = read_file(home.dataFolder() / "sync-state.json.json");
    std::optional<json::value> v = parse_json_text(text);
    // Text that isn't a JSON object gives an empty object.
    return v && v->is_object() ? v->get_object() : json::object();
}

HttpsDevice::HttpsDevice(const std::string& baseAddress, long long startClock, QSslConfiguration tls,
                         const AppDefinition& definition, std::chrono::milliseconds timeLimit)
    : clock(startClock) {
    controller = std::make_unique<AppController>(definition, home.root());
    // Set before startUp so that a client made during it comes from here. The address and TLS
    // settings are captured by value because the factory outlives the constructor's arguments.
    controller->syncClientFactory = [this, baseAddress, tls,
                                     timeLimit](AppController& c) -> std::unique_ptr<SyncEngine> {
        SyncClientSetup setup;
        setup.transport = std::make_shared<QtSyncTransport>(tls, timeLimit);
        setup.baseAddress = baseAddress;
        setup.checkText = testCheckText;
        setup.secureStorage = storage;
        setup.nowMillis = [this] { return clock; };
        return std::make_unique<SyncClient>(c.fileStore(), std::move(setup));
    };
    run(controller->startUp());
}

Record HttpsDevice::save(const std::string& table, json::object values, std::string id) {
    Record r = controller->newRecord(*controller->definition().table(table), std::move(values));
    if (!id.empty()) r.id = std::move(id);
    // For a record already held, the given values are laid over a copy: {seats: 320} on {name:
    // Grand, seats: 300} gives Grand with 320.
    if (const Record* held = controller->store().recordById(table, r.id)) {
        Record edited = *held;
        for (const auto& kv : r.values)
            edited.values[kv.key()] = kv.value();
        r = std::move(edited);
    }
    Record saved = run(controller->saveRecord(r));
    // The tests sync when they say so, not 8 seconds after a save.
    if (QTimer* pending = controller->pendingSyncTimer()) pending->stop();
    return saved;
}

void HttpsDevice::enable(const std::string& password, bool reset) {
    run(controller->enableSync(testAccount, password, reset));
}

std::string HttpsDevice::enableFails(const std::string& password, bool reset) {
    return error_of<SyncError>(controller->enableSync(testAccount, password, reset));
}

void HttpsDevice::sync() {
    // The clock stands still otherwise, so this step gives successive syncs different times.
    clock += 1000;
    run(controller->syncNow());
}

std::string HttpsDevice::tableText(const std::string& table) {
    return table_json_text(controller->store().tableRecords(table));
}

// Keyed by id, so two devices compare equal even if their tables are in a different order, which
// tableText would report as a difference.
std::map<std::string, std::string> HttpsDevice::records(const std::string& table) {
    std::map<std::string, std::string> out;
    for (const Record& r : controller->store().tableRecords(table))
        out[r.id] = to_json_text(r.values);
    return out;
}

// A blob that won't open and one that holds no JSON object both give an empty object, so callers
// can't tell them apart.
json::object open_envelope(SyncClient& client, const json::value& item) {
    std::optional<std::string> text = client.decryptBlob(item.at("blob").as_string());
    if (!text) return {};
    std::optional<json::value> v = parse_json_text(*text);
    return v && v->is_object() ? v->get_object() : json::object();
}

} // namespace tessaly::test
