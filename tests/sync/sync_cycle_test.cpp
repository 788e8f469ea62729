// The sync cycle at the level of its messages, against the service in memory.

#include "platform/crypto_encoding.h"
#include "sync/sync_keys.h"
#include "tests/support/async.h"
#include "tests/sync/sync_fixture.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::run;
using test::SyncDevice;

// Gives the form in which the shadow keeps a record: the SHA-1 of its JSON text in lower-case hex.
std::string sha1_hex(std::string_view text) {
    return hex_lower(platform_crypto().sha1(as_bytes(text)));
}

// Two devices on one service. Each test drives the cycles by hand, so the order of the calls
// decides which device's change reaches the service first.
class Cycle : public ::testing::Test {
protected:
    test::FakeSyncService service;
    std::shared_ptr<test::ScriptedTransport> transport = test::transport_to(service);
    SyncDevice a{transport};
    SyncDevice b{transport};

    // Enabling sends requests of its own; they are cleared so that the tests count only their own
    // cycles. No cycle has run yet, so both devices are on but not joined.
    void SetUp() override {
        a.enable();
        b.enable();
        service.requests.clear();
    }

    // The items of every push since the requests were last cleared.
    std::vector<json::array> pushes() const {
        std::vector<json::array> out;
        for (const auto& [operation, body] : service.requests)
            if (operation == "push") out.push_back(body.at("items").as_array());
        return out;
    }
    // Reads the shadow from the saved state, not from memory, and gives an empty object if there
    // is none, so callers can ask for a key without checking first.
    json::object shadowOf(const SyncDevice& d) const {
        const json::object state = d.savedState();
        const json::value* s = state.if_contains("shadow");
        return s && s->is_object() ? s->get_object() : json::object();
    }
    // Runs cycles on both devices until neither has anything more to do.
    void agree() {
        for (int i = 0; i < 3; ++i) {
            a.cycle();
            b.cycle();
        }
    }
};

TEST_F(Cycle, FirstCyclePushesEverythingAndRecordsTheShadow) {
    a.putBooking("b1", {{"customer", "Asha"}, {"total", 1500.0}});
    a.store.settings["currency"] = "Rs";
    // A cycle returns how many pulled items it applied. Pushed items do not count, hence 0 here.
    EXPECT_EQ(a.cycle(), 0);
    ASSERT_EQ(pushes().size(), 1u);
    const json::array items = pushes()[0];
    // One booking, the settings and the counters, in that order. The latter two travel as one item
    // each.
    ASSERT_EQ(items.size(), 3u);
    // The names are collected in order, so the test fixes both the set of plain fields and their
    // sequence.
    std::vector<std::string> fields;
    for (const auto& kv : items[0].as_object())
        fields.emplace_back(kv.key());
    EXPECT_EQ(fields, (std::vector<std::string>{"k", "rev", "del", "blob"}));
    // The service sees a derived key; the readable "bookings/b1" is only inside the encrypted
    // envelope.
    EXPECT_EQ(items[0].at("k"), json::value(a.client->itemKey("bookings/b1")));
    EXPECT_EQ(items[0].at("del"), false);
    // The envelope: the record key, its JSON, and the revision the item goes with (a reader that
    // takes "key" and "json" alone reads it as before).
    EXPECT_EQ(to_json_text(test::open_envelope(*a.client, items[0])),
              R"({"key":"bookings/b1","json":"{\"customer\":\"Asha\",\"total\":1500.0}","rev":)" +
                  std::to_string(a.clock) + "}");
    EXPECT_EQ(items[0].at("rev"), a.clock);
    EXPECT_EQ(test::open_envelope(*a.client, items[1]).at("key"), "_settings/all");
    EXPECT_EQ(test::open_envelope(*a.client, items[2]).at("key"), "_counters/all");

    json::object state = a.savedState();
    EXPECT_EQ(state.at("joined"), true);
    EXPECT_EQ(state.at("last"), a.clock);
    // The shadow keeps a hash per key, not the record. The text hashed must be the very text that
    // is sent, including the 1500.0, or the next cycle would see a change.
    EXPECT_EQ(state.at("shadow").at("bookings/b1"),
              json::value(sha1_hex(R"({"customer":"Asha","total":1500.0})")));
    // Three items took the service from 0 to 3. Since nobody else wrote in between, the cursor can
    // pass over them and they are not pulled back.
    EXPECT_EQ(state.at("cursor"), 3) << "the service moved by exactly this batch";
    EXPECT_EQ(state.at("adopt").as_array().size(), 0u);
    // The keys belong in the secure storage and must not appear in this file.
    EXPECT_FALSE(state.contains("k"));
    EXPECT_FALSE(state.contains("m"));
}

TEST_F(Cycle, NothingChangedStillMarksJoinedAndLastAndSaves) {
    a.cycle();
    service.requests.clear();
    // Moves the time on, so that a fresh "last" can be told from the one the first cycle saved.
    a.clock += 60'000;
    EXPECT_EQ(a.cycle(), 0);
    EXPECT_TRUE(pushes().empty());
    // The cycle still asks for changes by others even though it has none of its own to send.
    EXPECT_EQ(service.count("pull"), 1);
    EXPECT_EQ(a.savedState().at("last"), a.clock);
    EXPECT_EQ(a.savedState().at("joined"), true);
}

TEST_F(Cycle, RevisionsGrowEvenWhenTheClockStandsStill) {
    // Three bookings with the settings and counters make five items, all stamped at the same clock
    // reading.
    for (int i = 0; i < 3; ++i)
        a.putBooking("b" + std::to_string(i), {{"customer", "C"}});
    a.cycle();
    const json::array items = pushes()[0];
    // The first item takes the clock itself and each later one is one higher, up to clock + 4 for
    // the fifth. Equal revisions could not be put in order.
    EXPECT_EQ(items[0].at("rev"), a.clock);
    EXPECT_EQ(items[1].at("rev"), a.clock + 1);
    EXPECT_EQ(items[4].at("rev"), a.clock + 4);
}

TEST_F(Cycle, LocalDeletionIsPushedWithNullJsonAndLeavesTheShadow) {
    a.putBooking("b1", {{"customer", "Asha"}});
    a.cycle();
    service.requests.clear();
    // Nothing is noted about the removal itself. The cycle infers it from a key that is in the
    // shadow but no longer in the store.
    a.store.tableRecords("bookings").remove("b1");
    a.cycle();
    ASSERT_EQ(pushes().size(), 1u);
    // Only the deletion goes out; the settings and counters still match their hashes.
    ASSERT_EQ(pushes()[0].size(), 1u);
    const json::value item = pushes()[0][0];
    EXPECT_EQ(item.at("del"), true);
    EXPECT_EQ(to_json_text(test::open_envelope(*a.client, item)),
              R"({"key":"bookings/b1","json":null,"rev":)" + to_json_text(item.at("rev")) + "}");
    // If the key stayed in the shadow, each later cycle would find it missing again and push
    // another deletion.
    EXPECT_FALSE(shadowOf(a).contains("bookings/b1"));

    // And it travels: the other device removes its copy.
    b.putBooking("b1", {{"customer", "Asha"}});
    // b has not joined, so the deletion held by the service wins over the copy it has just made.
    b.cycle();
    EXPECT_EQ(b.booking("b1"), nullptr);
}

TEST_F(Cycle, HundredAndFiftyOneChangesMakeTwoPushes) {
    // 149 bookings plus the settings and the counters are 151 items. A push takes at most 150, so
    // one is left for a second push.
    for (int i = 0; i < 149; ++i)
        a.putBooking("b" + std::to_string(i), {{"customer", "C"}});
    a.cycle(); // 149 bookings, the settings and the counters
    ASSERT_EQ(pushes().size(), 2u);
    EXPECT_EQ(pushes()[0].size(), 150u);
    EXPECT_EQ(pushes()[1].size(), 1u);
    // The cursor has to pass over both batches, not just the first.
    EXPECT_EQ(a.savedState().at("cursor"), 151);
}

TEST_F(Cycle, PulledChangeOfALocallyChangedKeyWinsOnlyWhenNotJoinedOrAdopted) {
    a.putBooking("b1", {{"customer", "From A"}});
    a.cycle();
    // b has not synced yet (not joined): the service's copy is taken over its own.
    b.putBooking("b1", {{"customer", "From B"}});
    // Three items are applied: the booking, the settings and the counters.
    EXPECT_EQ(b.cycle(), 3);
    EXPECT_EQ(b.booking("b1")->textValue("customer"), "From A");

    // Joined, the local change wins and is pushed.
    a.putBooking("b1", {{"customer", "A again"}});
    a.clock += 10;
    a.cycle();
    b.putBooking("b1", {{"customer", "B again"}});
    // b's clock moves further than a's, so its revision is the higher one and the service accepts
    // it. With a lower one the push would be refused, as in the next test.
    b.clock += 20;
    service.requests.clear();
    // a's newer copy is pulled but skipped because b changed the same record, so nothing counts as
    // applied.
    EXPECT_EQ(b.cycle(), 0);
    EXPECT_EQ(b.booking("b1")->textValue("customer"), "B again");
    ASSERT_EQ(pushes().size(), 1u);
    EXPECT_EQ(test::open_envelope(*b.client, pushes()[0][0]).at("key"), "bookings/b1");
    a.cycle();
    EXPECT_EQ(a.booking("b1")->textValue("customer"), "B again");
}

TEST_F(Cycle, RejectedItemIsAdoptedFromTheService) {
    a.putBooking("b1", {{"customer", "Newer, from A"}});
    // a runs ahead of b in time, which gives its revisions a lead that b's clock does not reach.
    a.clock += 5'000;
    a.cycle();
    b.cycle();
    // b changes the record with a clock that lags behind: the service keeps a's revision.
    a.putBooking("b1", {{"customer", "Even newer, from A"}});
    a.clock += 5'000;
    a.cycle();
    b.putBooking("b1", {{"customer", "Older, from B"}});
    // b's pull skips a's copy (b's change wins locally), its push is refused.
    service.requests.clear();
    b.cycle();
    ASSERT_EQ(pushes().size(), 1u);
    json::object state = b.savedState();
    // The pull went past a's copy without taking it. Only by starting again from 0 will the
    // service deliver it once more.
    EXPECT_EQ(state.at("cursor"), 0);
    // The key is remembered as one to adopt. Without that, the next pull would again skip the
    // service's copy in favour of the local change, and the push would be refused each time.
    EXPECT_EQ(to_json_text(state.at("adopt")), R"(["bookings/b1"])");
    // The local text stays until the service's copy is really at hand.
    EXPECT_EQ(b.booking("b1")->textValue("customer"), "Older, from B");
    // The next cycle pulls from the start and takes the service's copy.
    service.requests.clear();
    // A pull from the start may bring other items as well, so the count is a lower bound.
    EXPECT_GE(b.cycle(), 1);
    EXPECT_EQ(b.booking("b1")->textValue("customer"), "Even newer, from A");
    EXPECT_TRUE(pushes().empty());
    // Adopting happens once; afterwards a local change of this record wins again.
    EXPECT_EQ(b.savedState().at("adopt").as_array().size(), 0u);
    service.requests.clear();
    b.cycle();
    EXPECT_TRUE(pushes().empty()) << "the adopted copy is no local change";
}

TEST_F(Cycle, CountersAreNeverLowered) {
    // The two devices are each ahead in one counter: bookings 7 against 9, halls 2 against 1. The
    // larger of each pair must remain, giving 9 and 2, so the counters are merged one by one and
    // not taken as a whole.
    a.store.setCounter("bookings", 7);
    a.store.setCounter("halls", 2);
    a.cycle();
    b.store.setCounter("bookings", 9);
    b.store.setCounter("halls", 1);
    b.cycle(); // not joined: a's counters are applied, the higher local one stays
    EXPECT_EQ(b.store.counter("bookings"), 9);
    EXPECT_EQ(b.store.counter("halls"), 2);
    // Raising halls from 1 to 2 changed local data, so the counters are marked to be saved.
    EXPECT_TRUE(b.store.dirtyTables.contains("_counters"));
}

TEST_F(Cycle, RecordsAndSettingsOfAnotherDeviceAreStableFromCycleToCycle) {
    // Values that could come back from JSON written differently: quotes, letters beyond ASCII,
    // fractions, a nested list with null, and a number above 2^53. One changed character would
    // change the hash, and the device would push a record nobody edited.
    a.putBooking("b1", {{"customer", "Zoë \"Z\" Ünal"},
                        {"total", 1234.5},
                        {"seats", 120},
                        {"paid", true},
                        {"tags", json::array{"a", 1, nullptr}},
                        {"when", "2026-03-05"},
                        {"ratio", 0.1},
                        {"big", 12345678901234567.0}});
    a.store.settings["footer"] = "Thank you\n\u00a0";
    a.cycle();
    b.cycle();
    // Compares the texts and not the values, because the hash is taken of the text.
    EXPECT_EQ(to_json_text(b.booking("b1")->values), to_json_text(a.booking("b1")->values));
    service.requests.clear();
    // Both directions matter: b must not send back what it pulled, and a must not get a change
    // from it.
    b.cycle();
    a.cycle();
    EXPECT_TRUE(pushes().empty()) << "what was pulled must not count as changed";
}

TEST_F(Cycle, PasswordChangedOnAnotherDeviceTurnsSyncOffAndKeepsTheRecords) {
    a.cycle();
    b.putBooking("b1", {{"customer", "Kept"}});
    b.cycle();
    // From here the service belongs to the new password, while b still holds keys made from the
    // old one.
    a.enable("the new password", true);
    EXPECT_EQ(b.failingCycle(),
              "The sync password was changed on another device. Turn sync on again with the new password.");
    EXPECT_FALSE(b.client->isOn());
    // Only the error is left. Shadow and cursor go, as they describe a space that b can no longer
    // read.
    EXPECT_EQ(
        to_json_text(b.savedState()),
        R"({"error":"The sync password was changed on another device. Turn sync on again with the new password."})");
    EXPECT_EQ(b.client->lastError(), b.savedState().at("error").as_string().c_str());
    EXPECT_EQ(b.storage->values["vm.sync.v1"], "");
    // Turning off affects sync alone; the records on the device stay.
    EXPECT_EQ(b.booking("b1")->textValue("customer"), "Kept");
    EXPECT_EQ(b.cycle(), 0) << "a cycle of a device with sync off does nothing";
}

TEST_F(Cycle, AFailedCycleRecordsItsErrorAndKeepsTheShadow) {
    a.putBooking("b1", {{"customer", "Asha"}});
    a.cycle();
    // Taken while only b1 has been pushed, for comparison after the failure.
    const json::object shadow = shadowOf(a);
    a.putBooking("b2", {{"customer", "Ravi"}});
    // Only the push is spoilt, so the cycle fails after a pull that went well.
    service.tamper = [](const std::string& operation, SyncHttpAnswer& answer) {
        if (operation == "push") answer = {503, ""};
    };
    EXPECT_EQ(a.failingCycle(), "Sync failed (503).");
    json::object state = a.savedState();
    EXPECT_EQ(state.at("error"), "Sync failed (503).");
    // b2 must not enter the shadow after a failed push, or it would count as sent and never be
    // offered again.
    EXPECT_EQ(state.at("shadow"), shadow);
    EXPECT_EQ(a.client->lastError(), "Sync failed (503).");
    service.tamper = nullptr;
    // A cycle that succeeds clears the error both in the file and in the client.
    a.cycle();
    EXPECT_FALSE(a.savedState().contains("error"));
    EXPECT_FALSE(a.client->lastError());
}

TEST_F(Cycle, PullPagesUntilTheServiceHasNoMore) {
    for (int i = 0; i < 25; ++i)
        a.putBooking("b" + std::to_string(i), {{"customer", "C"}});
    a.cycle();
    // Set only after a has pushed, so that it shapes b's pull: 27 items in pages of 10 come as 10,
    // 10 and 7, which makes three pulls.
    service.pageSize = 10;
    service.requests.clear();
    EXPECT_EQ(b.cycle(), 27);
    EXPECT_EQ(service.count("pull"), 3);
    EXPECT_EQ(b.store.tableRecords("bookings").size(), 25u);
}

TEST_F(Cycle, AnItemOfATableThisDeviceDoesNotKnowIsLeftAlone) {
    json::object envelope{{"key", "invoices/7"}, {"json", R"({"amount":5})"}};
    auto& items = service.onlySpace()->items;
    // Put straight into the service, as if another device had pushed it, under the next sequence
    // number so that a pull delivers it. a's key encrypts it, and b can read it because both use
    // the same password.
    items["x"] = {"x", 1, false, a.client->encryptBlob(to_json_text(envelope)), ++service.onlySpace()->seq};
    b.putBooking("b1", {{"customer", "Mine"}});
    EXPECT_EQ(b.cycle(), 0);
    // A key in the shadow without a record in the store reads as a local deletion. Remembering the
    // unknown item would therefore delete it for devices that do know the table.
    EXPECT_FALSE(shadowOf(b).contains("invoices/7"));
    EXPECT_EQ(b.store.findTable("invoices"), nullptr);
    service.requests.clear();
    b.cycle();
    EXPECT_TRUE(pushes().empty()) << "no deletion is pushed for a record this device never had";
    // The item is still alive at the service after b's second cycle.
    EXPECT_FALSE(items["x"].del);
}

TEST(SyncState, AnUnreadableStateFileMeansSyncOff) {
    test::FakeSyncService service;
    // No JSON, JSON that is no object, an object without a cursor, an "on" that is text, and an
    // empty file. Each must load as off without an exception.
    for (const char* text : {"not json", "[1]", "{\"on\":true}", "{\"on\":\"yes\",\"cursor\":5}", ""}) {
        SyncDevice d{test::transport_to(service)};
        d.storage->values["vm.sync.v1"] = "{}";
        test::write_file(d.home.dataFolder() / "sync-state.json.json", text);
        run(d.client->loadState());
        EXPECT_FALSE(d.client->isOn()) << text;
        // Being off, the cycle returns before it contacts the service.
        EXPECT_EQ(d.cycle(), 0);
        EXPECT_TRUE(service.requests.empty());
    }
}

TEST(SyncState, KeysFoundInTheStateFileMoveToTheSecureStorage) {
    test::FakeSyncService service;
    SyncDevice d{test::transport_to(service)};
    // The two keys differ, so a mix-up of k and m would show.
    const std::string k = base64_encode(Bytes(32, 1)), m = base64_encode(Bytes(32, 2));
    test::write_file(d.home.dataFolder() / "sync-state.json.json",
                     R"({"on":true,"k":")" + k + R"(","m":")" + m + R"(","v":"x","cursor":4})");
    run(d.client->loadState());
    EXPECT_TRUE(d.client->isOn());
    // Only the keys leave the file; the other fields keep their values and their order.
    EXPECT_EQ(to_json_text(d.savedState()), R"({"on":true,"v":"x","cursor":4})");
    EXPECT_EQ(d.storage->values["vm.sync.v1"], R"({"k":")" + k + R"(","m":")" + m + R"("})");
}

// Answers that a broken or hostile service might give: none of them may lose or change local
// data beyond what a valid change from another device would.
TEST_F(Cycle, HostileAnswersLoseNoLocalData) {
    // Encrypts with a's real key, so that bad contents get past decryption and reach the checks of
    // the envelope and its JSON.
    const auto blob = [this](const std::string& envelopeText) { return a.client->encryptBlob(envelopeText); };
    // A row gives the whole pull answer, with status 200 unless it says otherwise. The rows go
    // from the outside in: the answer itself, its items, the blob, the envelope, the record key,
    // and then the sequence number and the paging.
    struct Case {
        const char* what;
        std::string pullAnswer;
        int status = 200;
    } cases[] = {
        {"not JSON", "<html>", 200},
        {"an array", "[1,2,3]", 200},
        {"items not a list", R"({"items":{"a":1},"seq":3})"},
        {"items that are no objects", R"({"items":[1,"x",null,[]],"seq":3})"},
        {"a blob that is not Base64", R"({"items":[{"blob":"%%%","del":false}],"seq":3})"},
        {"a blob too short", R"({"items":[{"blob":"AAAA","del":false}],"seq":3})"},
        {"a blob of another key",
         R"({"items":[{"blob":")" +
             encrypt_blob(platform_crypto(), Key256{}, R"({"key":"bookings/b1","json":"{}"})") +
             R"(","del":false}],"seq":3})"},
        {"a blob that is a number", R"({"items":[{"blob":12345,"del":false}],"seq":3})"},
        {"an envelope that is no object", R"({"items":[{"blob":")" + blob("[1]") + R"("}],"seq":3})"},
        {"an envelope without key", R"({"items":[{"blob":")" + blob(R"({"json":"{}"})") + R"("}],"seq":3})"},
        {"json that is no text",
         R"({"items":[{"blob":")" + blob(R"({"key":"bookings/b1","json":{"a":1}})") + R"("}]})"},
        {"json that is no object",
         R"({"items":[{"blob":")" + blob(R"({"key":"bookings/b1","json":"[1]"})") + R"("}]})"},
        {"json that is broken",
         R"({"items":[{"blob":")" + blob(R"({"key":"bookings/b1","json":"{\"a\""})") + R"("}]})"},
        {"a key without a table",
         R"({"items":[{"blob":")" + blob(R"({"key":"/b1","json":"{}"})") + R"("}]})"},
        {"a key of no table", R"({"items":[{"blob":")" + blob(R"({"key":"b1","json":"{}"})") + R"("}]})"},
        {"an unknown table",
         R"({"items":[{"blob":")" + blob(R"({"key":"payrolls/b1","json":"{}"})") + R"("}]})"},
        {"a huge seq", R"({"seq":1e300})"},
        {"a seq beyond 64 bits", R"({"seq":18446744073709551616})"},
        {"a seq beyond signed 64 bits", R"({"seq":18446744073709551615})"},
        {"a negative seq", R"({"seq":-5})"},
        {"a seq that is text", R"({"seq":"9"})"},
        {"more without end", R"({"more":true})"},
        {"more with a seq that stands still", R"({"more":true,"seq":0})"},
        {"an error status", R"({"error":"Down for maintenance."})", 503},
        {"a deeply nested answer", std::string(100'000, '[') + std::string(100'000, ']')},
    };
    a.putBooking("b1", {{"customer", "Asha"}, {"total", 100}});
    a.store.settings["business"] = "Hall of Fame";
    a.cycle();
    const std::string bookings = to_json_text(a.store.tableRecords("bookings").find("b1")->values);
    const std::string settings = to_json_text(a.store.settings);
    for (const Case& c : cases) {
        // Only pulls are replaced. A push would still reach the real fake service, so a wrongly
        // inferred deletion would have its effect.
        service.tamper = [&c](const std::string& operation, SyncHttpAnswer& answer) {
            if (operation == "pull") answer = {c.status, c.pullAnswer};
        };
        const json::object before = a.savedState();
        // The error text is not compared: the rows are about what happens to the data, whatever
        // the client reports.
        a.failingCycle();
        // Ends the tampering before the checks, so that the closing cycle of this round gets
        // honest answers.
        service.tamper = nullptr;
        // An assertion that stops the test, because the next line uses the record.
        ASSERT_NE(a.booking("b1"), nullptr) << c.what;
        EXPECT_EQ(to_json_text(a.booking("b1")->values), bookings) << c.what;
        EXPECT_EQ(to_json_text(a.store.settings), settings) << c.what;
        EXPECT_EQ(a.store.tableRecords("bookings").size(), 1u) << c.what;
        EXPECT_TRUE(a.client->isOn()) << c.what;
        const json::object after = a.savedState();
        // A key lost from the shadow or a hash changed in it would make the next cycle push or
        // delete wrongly, even with the records intact.
        EXPECT_EQ(after.at("shadow"), before.at("shadow")) << c.what;
        // The cursor must stay a non-negative signed 64-bit number. A seq of 18446744073709551615
        // fits only an unsigned one and would turn negative if it were merely converted, and 1e300
        // fits neither.
        const json::value& cursor = after.at("cursor");
        EXPECT_TRUE(cursor.is_int64() && cursor.get_int64() >= 0) << c.what << " " << to_json_text(cursor);
        // An honest cycle in between also keeps one row from influencing the next.
        a.cycle(); // and sync goes on as before
    }
    // A verifier that differs is the one hostile answer that turns sync off, and still keeps the records.
    service.tamper = [](const std::string& operation, SyncHttpAnswer& answer) {
        if (operation == "pull") answer = {200, R"({"verifier":"something else"})"};
    };
    a.failingCycle();
    EXPECT_FALSE(a.client->isOn());
    EXPECT_EQ(to_json_text(a.booking("b1")->values), bookings);
}

TEST_F(Cycle, TurningSyncOffDuringACycleStopsIt) {
    a.putBooking("b1", {{"customer", "Asha"}});
    // Holds the task beyond the callback that starts it, so that it can be waited for once the
    // cycle has ended.
    std::optional<QCoro::Task<void>> reset;
    service.tamper = [&](const std::string& operation, SyncHttpAnswer&) {
        // Turns sync off while the pull is still under way. The check for an existing task keeps a
        // second pull from starting another reset.
        if (operation == "pull" && !reset) reset.emplace(a.client->resetState());
    };
    a.cycle();
    run(std::move(*reset));
    service.tamper = nullptr;
    // b1 was waiting to be sent, so a cycle that had not noticed the reset would have pushed it.
    EXPECT_EQ(service.count("push"), 0);
    EXPECT_FALSE(a.client->isOn());
    // The cycle must not save its own state over the one that was reset, or sync would be on again
    // at the next start.
    EXPECT_EQ(to_json_text(a.savedState()), "{}");
}

} // namespace
} // namespace tessaly
