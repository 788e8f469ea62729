// Whole installations syncing through the test service over HTTPS on 127.0.0.1.

#include "platform/crypto_encoding.h"
#include "records/app_controller.h"
#include "tests/support/async.h"
#include "tests/sync/sync_fixture.h"
#include "tests/sync/test_sync_server.h"

#include <QByteArray>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::run;
namespace fs = std::filesystem;

using Device = test::HttpsDevice;

// Members are built from top to bottom and destroyed in reverse, so the server goes before the
// service it hands requests to, and the devices go before both. The two clocks start 500 ms apart.
class EndToEnd : public ::testing::Test {
protected:
    test::FakeSyncService service;
    test::TestSyncServer server{service};
    Device a{server.baseAddress(), 1'767'225'600'000, test::TestSyncServer::clientTls()};
    Device b{server.baseAddress(), 1'767'225'600'500, test::TestSyncServer::clientTls()};

    int pushes() const { return service.count("push"); }
};

TEST_F(EndToEnd, TwoDevicesOfOneAccountAgreeAfterEditsOnBoth) {
    a.enable();
    Record grand = a.save("halls", {{"name", "Grand"}, {"seats", 300}});
    a.save("bookings", {{"customer", "Asha"}, {"hall", grand.id}, {"total", 25000.0}});
    a.sync();
    b.enable();
    EXPECT_EQ(b.tableText("halls"), a.tableText("halls"));
    EXPECT_EQ(b.tableText("bookings"), a.tableText("bookings"));

    // Passing an id edits the existing record: seats changes and the name stays.
    b.save("halls", {{"seats", 320}}, grand.id);
    b.save("bookings", {{"customer", "Ravi"}, {"total", 9000.5}});
    a.save("bookings", {{"customer", "Meena"}});
    run(a.controller->saveSettings({{"business", "Velvet Halls"}}));
    // One round isn't enough. In the first, a pushes before b has sent anything, and b then pulls
    // and pushes; a gets b's changes in the second.
    for (int i = 0; i < 2; ++i) {
        a.sync();
        b.sync();
    }
    EXPECT_EQ(a.records("halls"), b.records("halls"));
    EXPECT_EQ(a.records("bookings"), b.records("bookings"));
    EXPECT_EQ(to_json_text(a.controller->store().settings), to_json_text(b.controller->store().settings));
    // Asha, Ravi and Meena, with no booking lost or doubled.
    EXPECT_EQ(a.controller->store().tableRecords("bookings").size(), 3u);
    EXPECT_EQ(a.controller->store().recordById("halls", grand.id)->textValue("seats"), "320");
    EXPECT_FALSE(a.client().lastError());
    EXPECT_FALSE(b.client().lastError());
    // What b pulled was written to b's own files.
    EXPECT_EQ(test::read_file(b.home.dataFolder() / "bookings.json.json"), b.tableText("bookings"));
}

TEST_F(EndToEnd, ADeletionTravels) {
    a.enable();
    Record hall = a.save("halls", {{"name", "Garden"}});
    a.sync();
    b.enable();
    // An ASSERT, because the next statement dereferences this pointer.
    ASSERT_NE(b.controller->store().recordById("halls", hall.id), nullptr);
    run(b.controller->deleteRecord(*b.controller->store().recordById("halls", hall.id)));
    // b has to sync first to push the deletion, so that a can pull it.
    b.sync();
    a.sync();
    EXPECT_EQ(a.controller->store().recordById("halls", hall.id), nullptr);
    EXPECT_EQ(a.tableText("halls"), "[]");
}

TEST_F(EndToEnd, HundredAndFiftyOneChangesMakeTwoPushes) {
    a.enable();
    const int before = pushes();
    RecordStore& store = a.controller->store();
    // Records go straight into the store and are saved once at the end, so all 151 wait together
    // for a single sync.
    for (int i = 0; i < 151; ++i)
        store.putRecord(Record{"halls", "h" + std::to_string(i), {{"name", "Hall " + std::to_string(i)}}});
    run(a.controller->saveDirtyTables());
    a.sync();
    EXPECT_EQ(pushes() - before, 2);
    // A push holds at most 150 items, so the second carries the one that is left.
    EXPECT_EQ(service.requests.back().second.at("items").as_array().size(), 1u);
    b.enable();
    EXPECT_EQ(b.controller->store().tableRecords("halls").size(), 151u);
}

TEST_F(EndToEnd, ARejectedItemIsAdopted) {
    a.enable();
    Record hall = a.save("halls", {{"name", "Lakeside"}});
    a.sync();
    b.enable();
    a.clock += 60'000; // b's clock lags a minute behind
    // This edit is stamped about a minute later than b's edit below, although b's is made
    // afterwards. The stamp decides, not the order of arrival.
    a.save("halls", {{"name", "Lakeside (new roof)"}}, hall.id);
    a.sync();
    b.save("halls", {{"name", "Lakeside, renamed on b"}}, hall.id);
    b.sync(); // refused by the service, kept for adoption
    EXPECT_EQ(b.controller->store().recordById("halls", hall.id)->textValue("name"),
              "Lakeside, renamed on b");
    // The first sync left b's own text in place; this one replaces it with the version the service
    // kept.
    b.sync();
    EXPECT_EQ(b.controller->store().recordById("halls", hall.id)->textValue("name"), "Lakeside (new roof)");
    a.sync();
    EXPECT_EQ(a.tableText("halls"), b.tableText("halls"));
}

TEST_F(EndToEnd, ANewPasswordOnOneDeviceStopsTheOther) {
    a.enable();
    a.save("halls", {{"name", "Kept"}});
    a.sync();
    b.enable();
    // The reset replaces the space, so b's stored keys no longer match the verifier its next sync
    // meets.
    a.enable("a different password", true);
    b.sync();
    EXPECT_FALSE(b.controller->isSyncOn());
    EXPECT_EQ(b.client().lastError(),
              "The sync password was changed on another device. Turn sync on again with the new password.");
    // Turning sync off this way leaves the local records alone.
    EXPECT_EQ(b.controller->store().tableRecords("halls").size(), 1u);
    EXPECT_EQ(b.enableFails(test::testPassword), "That is not the sync password set on your other device.");
    b.enable("a different password");
    EXPECT_TRUE(b.controller->isSyncOn());
    EXPECT_FALSE(b.client().lastError());
}

TEST_F(EndToEnd, WrongAndShortPasswordsAreRefused) {
    a.enable();
    // a has already used the server, so the counts are compared with these and not with zero.
    const int connections = server.connections;
    const std::size_t requests = service.requests.size();
    EXPECT_EQ(b.enableFails("1234567"), "Use at least 8 characters.");
    EXPECT_EQ(server.connections, connections) << "refused before any request";
    EXPECT_EQ(service.requests.size(), requests);
    // Long enough to pass the local check, so it is the verifier that refuses it.
    EXPECT_EQ(b.enableFails("not the password"), "That is not the sync password set on your other device.");
    EXPECT_FALSE(b.controller->isSyncOn());
    EXPECT_FALSE(fs::exists(b.home.dataFolder() / "sync-state.json.json"));
}

// Every way the key bytes could be written out, searched for in every file of the data folder.
TEST_F(EndToEnd, NothingSecretIsWrittenToAnyFile) {
    a.enable();
    a.save("halls", {{"name", "Secretless"}});
    a.sync();
    b.enable();
    b.sync();
    for (Device* d : {&a, &b}) {
        // The secure storage entry is a JSON object whose k and m are 32-byte keys in base64. They
        // are read from there to know what to search for.
        std::optional<json::value> entry = parse_json_text(d->storage->values.at("vm.sync.v1"));
        ASSERT_TRUE(entry && entry->is_object());
        std::vector<std::string> secrets = {test::testPassword};
        for (const char* name : {"k", "m"}) {
            Bytes key = *base64_decode(entry->at(name).as_string());
            ASSERT_EQ(key.size(), 32u);
            QByteArray raw(reinterpret_cast<const char*>(key.data()), qsizetype(key.size()));
            secrets.push_back(raw.toStdString());
            secrets.push_back(base64_encode(key));
            secrets.push_back(base64url_encode_unpadded(key));
            // 32 bytes make 44 base64 characters. The first 40 stand for the first 30 bytes, so a
            // copy without its padding or its end is found too.
            secrets.push_back(base64_encode(key).substr(0, 40)); // the same bytes, cut anywhere
            secrets.push_back(hex_lower(key));
            secrets.push_back(raw.toHex().toUpper().toStdString());
        }
        int files = 0;
        // The walk starts at the root of the device's home and goes through all folders below it.
        for (const auto& e : fs::recursive_directory_iterator(d->home.root())) {
            if (!e.is_regular_file()) continue;
            ++files;
            const std::string bytes = test::read_file(e.path());
            for (const std::string& secret : secrets)
                EXPECT_EQ(bytes.find(secret), std::string::npos) << e.path() << " holds a key";
        }
        // Without files the loop above would pass having checked nothing.
        EXPECT_GE(files, 2);
    }
}

} // namespace
} // namespace tessaly
