#include "tests/sync/sync_fixture.h"

#include "tests/support/async.h"

namespace tessaly::test {

const AppDefinition& sync_definition() {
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

SyncDevice::SyncDevice(std::shared_ptr<SyncTransport> transport, std::string baseAddress)
    : files(FileStore::forApp("tessaly", home.root()))
    , transport_(std::move(transport))
    , baseAddress_(std::move(baseAddress)) {
    restart();
}

void SyncDevice::restart() {
    SyncClientSetup setup;
    setup.transport = transport_;
    setup.baseAddress = baseAddress_;
    setup.checkText = testCheckText;
    setup.secureStorage = storage;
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
    return v && v->is_object() ? v->get_object() : json::object();
}

json::object open_envelope(SyncClient& client, const json::value& item) {
    std::optional<std::string> text = client.decryptBlob(item.at("blob").as_string());
    if (!text) return {};
    std::optional<json::value> v = parse_json_text(*text);
    return v && v->is_object() ? v->get_object() : json::object();
}

} // namespace tessaly::test
