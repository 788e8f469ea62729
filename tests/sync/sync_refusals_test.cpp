// What the client refuses of a service that answers wrongly, at the level of the cycle's messages
// against the service in memory: no lost edit, no deletion or rollback the blobs don't hold, no
// pull without end; and what it tells.

#include "platform/crypto.h"
#include "sync/sync_keys.h"
#include "tests/support/async.h"
#include "tests/sync/sync_fixture.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::SyncDevice;

// Changes every pulled item of an answer.
void change_items(SyncHttpAnswer& answer, const std::function<void(json::object&)>& change) {
    json::value body = *parse_json_text(answer.body);
    for (json::value& item : body.as_object().at("items").as_array())
        change(item.as_object());
    answer.body = to_json_text(body);
}

class Refusals : public ::testing::Test {
protected:
    test::FakeSyncService service;
    std::shared_ptr<test::ScriptedTransport> transport = test::transport_to(service);
    SyncDevice a{transport};
    SyncDevice b{transport};

    void SetUp() override {
        a.enable();
        b.enable();
        a.putBooking("b1", {{"customer", "Asha"}});
        a.cycle();
        b.cycle();
        ASSERT_EQ(customer(b, "b1"), "Asha");
    }

    static std::string customer(const SyncDevice& d, const std::string& id) {
        const Record* r = d.booking(id);
        return r ? r->textValue("customer") : "(none)";
    }
    // The service's item of a record key.
    test::FakeSyncService::Item& held(const std::string& recordKey) {
        return service.onlySpace()->items.at(a.client->itemKey(recordKey));
    }
    // Puts an envelope into the service as another device of the account pushes it.
    void pushAsAnotherDevice(const std::string& envelope) {
        const std::string recordKey(parse_json_text(envelope)->at("key").as_string());
        test::FakeSyncService::Space& space = *service.onlySpace();
        const std::string k = a.client->itemKey(recordKey);
        const long long rev = space.items.count(k) ? space.items[k].rev + 1 : 1;
        space.items[k] = {k, rev, false, a.client->encryptBlob(envelope), ++space.seq};
    }
};

// Before they were read as "nothing accepted" or "nothing there": the edit went into the adopt
// set, the cursor to 0, and the next cycle put the service's older copy over it.
TEST_F(Refusals, AnswersThatCantBeReadAdoptNothingAndKeepTheCursor) {
    struct Case {
        const char* operation;
        int status;
        std::string body;
    } cases[] = {
        {"push", 302, R"({"accepted":[]})"},
        {"push", 200, "<html>Sign in to the hotel's network</html>"},
        {"push", 200, "{}"},
        {"push", 200, R"({"accepted":"all","seq":9})"},
        {"push", 200, R"({"accepted":[],"seq":"9"})"},
        {"pull", 302, ""},
        {"pull", 200, "<html>"},
        {"pull", 200, "{}"},
        {"pull", 200, R"({"items":{"a":1},"seq":3})"},
        {"pull", 200, R"({"items":[],"more":"yes"})"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string what = std::string(c.operation) + " " + std::to_string(c.status) + " " + c.body;
        const std::string edit = "Edited " + std::to_string(++n);
        a.putBooking("b1", {{"customer", edit}});
        a.clock += 1000;
        const json::object before = a.savedState();
        service.tamper = [&c](const std::string& operation, SyncHttpAnswer& answer) {
            if (operation == c.operation) answer = {c.status, c.body};
        };
        EXPECT_EQ(a.failingCycle(), unreadableAnswerMessage) << what;
        service.tamper = nullptr;
        const json::object after = a.savedState();
        EXPECT_EQ(after.at("cursor"), before.at("cursor")) << what;
        EXPECT_EQ(after.at("adopt"), before.at("adopt")) << what;
        EXPECT_EQ(after.at("shadow"), before.at("shadow")) << what;
        EXPECT_EQ(customer(a, "b1"), edit) << what;
        // The edit is kept and reaches the other device once the service answers again.
        a.clock += 1000;
        a.cycle();
        a.cycle();
        b.cycle();
        EXPECT_EQ(customer(a, "b1"), edit) << what;
        EXPECT_EQ(customer(b, "b1"), edit) << what;
        EXPECT_FALSE(a.client->lastError()) << what;
    }
}

TEST_F(Refusals, OnlyAnEnvelopeWithoutARecordDeletes) {
    a.clock += 1000;
    a.putBooking("b1", {{"customer", "Asha Khan"}});
    a.cycle();
    // The service says every item it hands out is a deletion; the envelopes hold records.
    service.tamper = [](const std::string& operation, SyncHttpAnswer& answer) {
        if (operation == "pull") change_items(answer, [](json::object& item) { item["del"] = true; });
    };
    EXPECT_EQ(b.cycle(), 1);
    EXPECT_EQ(customer(b, "b1"), "Asha Khan");
    // And an envelope whose "json" is null deletes, whatever the service says beside it.
    a.clock += 1000;
    a.store.tableRecords("bookings").remove("b1");
    a.cycle();
    service.tamper = [](const std::string& operation, SyncHttpAnswer& answer) {
        if (operation == "pull") change_items(answer, [](json::object& item) { item["del"] = false; });
    };
    EXPECT_EQ(b.cycle(), 1);
    EXPECT_EQ(b.booking("b1"), nullptr);
}

// Before, a blob served again was applied whatever its age.
TEST_F(Refusals, AnOlderCopyOfARecordIsNotBroughtBack) {
    const std::string first = held("bookings/b1").blob;
    a.clock += 1000;
    a.putBooking("b1", {{"customer", "Second version"}});
    a.cycle();
    const std::string second = held("bookings/b1").blob;
    EXPECT_EQ(b.cycle(), 1);
    ASSERT_EQ(customer(b, "b1"), "Second version");

    // The service hands out the first version again as a new change.
    held("bookings/b1").blob = first;
    held("bookings/b1").seq = ++service.onlySpace()->seq;
    EXPECT_EQ(b.cycle(), 0);
    EXPECT_EQ(customer(b, "b1"), "Second version");

    // A deleted record stays deleted when an older copy of it comes again.
    a.clock += 1000;
    a.store.tableRecords("bookings").remove("b1");
    a.cycle();
    b.cycle();
    ASSERT_EQ(b.booking("b1"), nullptr);
    held("bookings/b1").blob = second;
    held("bookings/b1").del = false;
    held("bookings/b1").seq = ++service.onlySpace()->seq;
    EXPECT_EQ(b.cycle(), 0);
    EXPECT_EQ(b.booking("b1"), nullptr);

    // Nothing of it is pushed back: the device holds what it held.
    service.requests.clear();
    b.cycle();
    EXPECT_EQ(service.count("push"), 0);
}

// Devices of the version before push envelopes of "key" and "json" alone: they are read, and
// ordered as revision 0, which is never refused, so that such a device's edits keep arriving.
TEST_F(Refusals, EnvelopesWithoutRevisionAreTaken) {
    pushAsAnotherDevice(R"({"key":"bookings/b1","json":"{\"customer\":\"From an older version\"}"})");
    EXPECT_EQ(b.cycle(), 1);
    EXPECT_EQ(customer(b, "b1"), "From an older version");
    // This device edits after it; the older device edits once more.
    b.clock += 1000;
    b.putBooking("b1", {{"customer", "Edited here"}});
    b.cycle();
    pushAsAnotherDevice(R"({"key":"bookings/b1","json":"{\"customer\":\"Older version again\"}"})");
    EXPECT_EQ(b.cycle(), 1);
    EXPECT_EQ(customer(b, "b1"), "Older version again");
    pushAsAnotherDevice(R"({"key":"bookings/b1","json":null})");
    EXPECT_EQ(b.cycle(), 1);
    EXPECT_EQ(b.booking("b1"), nullptr);
}

// A change made after taking another device's copy is newer than that copy, even when the
// other device's clock runs ahead: the service takes it, and no device refuses it as older.
TEST_F(Refusals, AnEditAfterACopyFromAClockAheadIsNewer) {
    a.clock += 3'600'000; // an hour ahead of b
    a.putBooking("b1", {{"customer", "From a, an hour ahead"}});
    a.cycle();
    b.cycle();
    ASSERT_EQ(customer(b, "b1"), "From a, an hour ahead");
    b.clock += 1000;
    b.putBooking("b1", {{"customer", "Edited on b afterwards"}});
    b.cycle();
    EXPECT_EQ(b.savedState().at("adopt").as_array().size(), 0u) << "the service took it";
    a.cycle();
    EXPECT_EQ(customer(a, "b1"), "Edited on b afterwards");
}

TEST_F(Refusals, APullWithoutEndStopsAfterTwoThousandPagesAndKeepsWhatCame) {
    for (bool endless : {false, true}) {
        int pages = 0;
        const long long base = 1000 * (endless + 1);
        service.tamper = [&](const std::string& operation, SyncHttpAnswer& answer) {
            if (operation != "pull") return;
            ++pages;
            const bool more = endless || pages < 2000;
            answer = {200, to_json_text(json::object{
                               {"items", json::array()}, {"seq", base + pages}, {"more", more}})};
        };
        a.clock += 1000;
        a.putBooking("b1", {{"customer", endless ? "Waiting" : "Pushed"}});
        service.requests.clear();
        const std::string failure = a.failingCycle();
        service.tamper = nullptr;
        EXPECT_EQ(pages, 2000) << endless;
        EXPECT_EQ(failure, endless ? sync_messages::endlessPull : "");
        EXPECT_EQ(service.count("push"), endless ? 0 : 1);
        // What the pages brought stays: the next cycle goes on from the last of them.
        EXPECT_GE(a.savedState().at("cursor").to_number<long long>(), base + 2000);
        EXPECT_EQ(customer(a, "b1"), endless ? "Waiting" : "Pushed");
    }
}

// Before, items that could not be opened went by without a word.
TEST_F(Refusals, ChangesThatCantBeOpenedAreCountedForTheLastCycle) {
    test::FakeSyncService::Space& space = *service.onlySpace();
    const auto put = [&space](const std::string& k, const std::string& blob) {
        space.items[k] = {k, 1, false, blob, ++space.seq};
    };
    put("x1", "not base64 at all");
    put("x2", encrypt_blob(platform_crypto(), Key256{}, R"({"key":"bookings/b2","json":"{}"})"));
    put("x3", a.client->encryptBlob(R"({"json":"{}"})"));
    put("x4", a.client->encryptBlob(R"({"key":"bookings/b3","json":"{}","rev":"new"})"));
    pushAsAnotherDevice(R"({"key":"bookings/b4","json":"{\"customer\":\"Opened\"}","rev":5})");
    EXPECT_EQ(b.cycle(), 1);
    EXPECT_EQ(customer(b, "b4"), "Opened");
    EXPECT_EQ(b.client->unopenedInLastCycle(), 4);
    EXPECT_EQ(b.savedState().at("unopened"), 4);
    EXPECT_EQ(b.savedState().at("cursor"), space.seq) << "the cycle itself goes on past them";
    EXPECT_FALSE(b.client->lastError());
    b.cycle();
    EXPECT_EQ(b.client->unopenedInLastCycle(), 0);
    EXPECT_FALSE(b.savedState().contains("unopened"));
}

// Another device pushes while this one is between its pull and its push: the cursor must not jump
// past that change, or this device would never get it.
TEST_F(Refusals, AChangePushedBetweenThisDevicesPullAndPushIsPulledNext) {
    a.clock += 1000;
    a.putBooking("b1", {{"customer", "Edited on a"}});
    b.clock += 2000;
    b.putBooking("b7", {{"customer", "New on b"}});
    bool pushedMeanwhile = false;
    service.tamper = [&](const std::string& operation, SyncHttpAnswer&) {
        if (operation != "pull" || pushedMeanwhile) return;
        pushedMeanwhile = true;
        b.cycle(); // b pulls and pushes after a's pull was answered
    };
    a.cycle();
    service.tamper = nullptr;
    ASSERT_TRUE(pushedMeanwhile);
    ASSERT_EQ(customer(b, "b7"), "New on b");
    EXPECT_LT(a.savedState().at("cursor").to_number<long long>(), service.onlySpace()->seq);
    EXPECT_EQ(a.booking("b7"), nullptr);
    EXPECT_GE(a.cycle(), 1);
    EXPECT_EQ(customer(a, "b7"), "New on b");
    b.cycle();
    EXPECT_EQ(customer(b, "b1"), "Edited on a");
}

} // namespace
} // namespace tessaly
