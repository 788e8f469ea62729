// The sync password: key derivation, blobs, item keys, and turning sync on.

#include "platform/crypto_encoding.h"
#include "sync/sync_keys.h"
#include "tests/support/async.h"
#include "tests/sync/sync_fixture.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::run;
using test::SyncDevice;

// The expected value comes from the crypto layer's one-call PBKDF2, so the sliced version must
// match it byte for byte. The lower bound on ticks follows from the sizes: 60,000 rounds in slices
// of 2,000 are 30 slices and 29 pauses a block, and 64 bytes of SHA-256 output need two blocks,
// which gives 58.
TEST(SyncKeys, DerivationIsPbkdf2WithSixtyThousandRoundsAndLetsTheEventLoopRun) {
    Bytes salt(16);
    platform_crypto().randomBytes(salt);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    // A timer of 0 ms fires whenever the event loop gets a turn, so the count shows how often the
    // derivation gave control back.
    ticker.start(0);
    Bytes derived = run(derive_sync_key(platform_crypto(), "pässword", salt));
    ticker.stop();
    EXPECT_EQ(derived, platform_crypto().pbkdf2HmacSha256(as_bytes("pässword"), salt, 60'000, 64));
    EXPECT_GE(ticks, 58) << "one pause after every 2,000 rounds but the last, in each of the two blocks";
    EXPECT_EQ(run(derive_sync_key(platform_crypto(), "pässword", salt)), derived);

    // The 64 bytes split into two halves of 32, cipher key first and MAC key second. Devices
    // derive their keys on their own, so changing this order would make them disagree about blobs
    // and item keys.
    SyncKeys keys = SyncKeys::fromDerived(derived);
    EXPECT_TRUE(std::equal(keys.cipherKey.begin(), keys.cipherKey.end(), derived.begin()));
    EXPECT_TRUE(std::equal(keys.macKey.begin(), keys.macKey.end(), derived.begin() + 32));
}

// A blob is base64 over a 12-byte nonce, the ciphertext and a 16-byte tag. Anything that doesn't
// decode, authenticate and hold valid UTF-8 gives no value instead of partial text.
TEST(SyncKeys, BlobsOpenOnlyWhenWhole) {
    Key256 key{};
    platform_crypto().randomBytes(key);
    const std::string text = "{\"key\":\"halls/1\",\"json\":\"{\\\"name\\\":\\\"Zürich\\\"}\"}";
    std::string a = encrypt_blob(platform_crypto(), key, text);
    std::string b = encrypt_blob(platform_crypto(), key, text);
    EXPECT_NE(a, b) << "every blob has a fresh nonce";
    EXPECT_EQ(decrypt_blob(platform_crypto(), key, a), text);
    EXPECT_EQ(decrypt_blob(platform_crypto(), key, b), text);
    // GCM ciphertext is as long as its plaintext. size() counts bytes here, so the ü in the text
    // adds two.
    EXPECT_EQ(base64_decode(a)->size(), 12 + text.size() + 16);
    // An empty text is a valid message of 28 bytes, and its result "" must stay distinct from the
    // missing value that marks a refusal.
    EXPECT_EQ(decrypt_blob(platform_crypto(), key, encrypt_blob(platform_crypto(), key, "")), "");

    const Bytes bytes = base64_decode(a).value_or(Bytes(40));
    ASSERT_GE(bytes.size(), 28u);
    Bytes lastAltered = bytes;
    // The last byte lies in the tag and the first in the nonce, so one flipped bit at either end
    // must be enough to fail authentication.
    lastAltered.at(bytes.size() - 1) ^= 1;
    Bytes firstAltered = bytes;
    firstAltered.at(0) ^= 1;
    Key256 otherKey = key;
    otherKey[0] ^= 1;
    GcmNonce nonce{};
    GcmTag tag{};
    // 0xc3 announces a two-byte UTF-8 sequence and 0x28 can't continue it. The seal itself is
    // genuine under this key, so it takes the text check after decryption to refuse this blob. It
    // is put together by hand in the order nonce, ciphertext, tag.
    Bytes notUtf8 = platform_crypto().aes256GcmSeal(key, nonce, Bytes{0xc3, 0x28}, tag);
    notUtf8.insert(notUtf8.begin(), nonce.begin(), nonce.end());
    notUtf8.insert(notUtf8.end(), tag.begin(), tag.end());
    // The first entry keeps 27 bytes, one less than 12 + 16. The cut and the leading space show
    // that the base64 must be exact, with no tolerance for a missing character or white space.
    const std::string refused[] = {
        base64_encode(Bytes(bytes.begin(), bytes.begin() + 27)), // shorter than nonce and tag
        base64_encode(lastAltered),
        base64_encode(firstAltered),
        base64_encode(notUtf8),
        a.substr(0, a.size() - 1),
        " " + a,
        "",
        "not base64 at all",
    };
    for (const std::string& blob : refused)
        EXPECT_FALSE(decrypt_blob(platform_crypto(), key, blob)) << blob;
    EXPECT_FALSE(decrypt_blob(platform_crypto(), otherKey, a));
}

TEST(SyncKeys, ItemKeyIsTheHmacOfTheRecordKeyInLowerCaseHex) {
    Key256 macKey{};
    platform_crypto().randomBytes(macKey);
    auto mac = platform_crypto().hmacSha256(macKey);
    // This MAC object serves again for the second key below, while the expected value comes from a
    // fresh one. 32 bytes of HMAC output make 64 hex digits.
    std::string k = item_key(*mac, "bookings/abc");
    EXPECT_EQ(k, hex_lower(platform_crypto().hmacSha256(macKey)->compute(as_bytes("bookings/abc"))));
    EXPECT_EQ(k.size(), 64u);
    EXPECT_EQ(k.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_NE(item_key(*mac, "bookings/abd"), k);
}

// Both devices talk to one service through one transport, but each has its own storage, folder and
// client. The order of the members matters: the transport is built from the service and the
// devices from the transport.
class Enable : public ::testing::Test {
protected:
    test::FakeSyncService service;
    std::shared_ptr<test::ScriptedTransport> transport = test::transport_to(service);
    SyncDevice first{transport};
    SyncDevice second{transport};

    // Lists the operation names in the order the service got them. Tests clear service.requests
    // first when they care about the later calls alone.
    std::vector<std::string> operations() const {
        std::vector<std::string> out;
        for (const auto& r : service.requests)
            out.push_back(r.first);
        return out;
    }
    // Returns the message of the SyncError, or an empty string when turning sync on succeeded, so
    // comparing with "" checks for success.
    std::string enableFails(SyncDevice& device, const std::string& password, bool reset = false,
                            const std::string& account = test::testAccount) {
        return test::error_of<SyncError>(device.client->enable(account, password, reset));
    }
};

TEST_F(Enable, PasswordsShorterThanEightUnitsAreRefusedBeforeAnyRequest) {
    EXPECT_EQ(enableFails(first, "1234567"), "Use at least 8 characters.");
    EXPECT_EQ(enableFails(first, "ééééééé"), "Use at least 8 characters.")
        << "seven characters, fourteen bytes";
    EXPECT_TRUE(transport->addresses.empty());
    EXPECT_FALSE(first.client->isOn());
    // Length is counted in UTF-16 units: six letters and a surrogate pair make exactly 8.
    EXPECT_EQ(enableFails(first, "abcdef😀"), "") << "an emoji counts two";
    EXPECT_TRUE(first.client->isOn());
    // Eight characters pass the length check, so this refusal comes from the verifier of the space
    // the first device has just made.
    EXPECT_EQ(enableFails(second, "12345678"), "That is not the sync password set on your other device.");
}

TEST_F(Enable, FirstDeviceStartsASpaceAndKeepsTheKeysOutOfTheStateFile) {
    first.enable();
    // The first "state" finds no space, "init" makes one, and the second "state" reads it back
    // before sync counts as on.
    EXPECT_EQ(operations(), (std::vector<std::string>{"state", "init", "state"}));
    const json::object& init = service.requests[1].second;
    std::vector<std::string> fields;
    for (const auto& kv : init)
        fields.emplace_back(kv.key());
    // Comparing the names as a list pins their order too, so a field that is added, dropped or
    // moved fails here.
    EXPECT_EQ(fields, (std::vector<std::string>{"account", "device_id", "app", "salt", "verifier", "reset"}));
    EXPECT_EQ(init.at("account"), test::testAccount);
    EXPECT_EQ(init.at("app"), "tessaly");
    EXPECT_EQ(init.at("reset"), false);
    EXPECT_EQ(base64_decode(init.at("salt").as_string())->size(), 16u);
    // The verifier is a known text sealed with the cipher key. A device that can open it to that
    // text has derived the right key from its password.
    EXPECT_EQ(first.client->decryptBlob(init.at("verifier").as_string()), test::testCheckText);

    EXPECT_TRUE(first.client->isOn());
    // The whole file is compared as text, so key material saved beside these four fields would
    // show up.
    EXPECT_EQ(to_json_text(first.savedState()),
              "{\"on\":true,\"v\":" + to_json_text(init.at("verifier")) + ",\"cursor\":0,\"shadow\":{}}");
    EXPECT_EQ(first.storage->values.count("vm.sync.v1"), 1u);
    EXPECT_EQ(first.storage->values["vm.account.v1"], test::testAccount);
    EXPECT_TRUE(DeviceIdentity::isValid(first.storage->values["vm.device.v1"]));

    // The restart swaps in a new client over the same files and storage, so whatever is on
    // afterwards was loaded and not remembered.
    first.restart();
    run(first.client->loadState());
    EXPECT_TRUE(first.client->isOn()) << "the keys come back from the secure storage";
}

TEST_F(Enable, JoiningDeviceTakesTheSaltAndChecksTheVerifier) {
    first.enable();
    service.requests.clear();
    second.enable();
    // The space exists already, so one "state" request is enough and no "init" may follow.
    EXPECT_EQ(operations(), (std::vector<std::string>{"state"}));
    EXPECT_TRUE(second.client->isOn());
    // The same password and salt give the same keys, hence identical stored entries, while the
    // device ids must differ.
    EXPECT_EQ(second.storage->values["vm.sync.v1"], first.storage->values["vm.sync.v1"]);
    EXPECT_NE(second.storage->values["vm.device.v1"], first.storage->values["vm.device.v1"]);
    // Both devices must file a record under the same item key, or its edits would never meet on
    // the service.
    EXPECT_EQ(second.client->itemKey("halls/1"), first.client->itemKey("halls/1"));

    SyncDevice third{transport};
    EXPECT_EQ(enableFails(third, "the wrong password"),
              "That is not the sync password set on your other device.");
    EXPECT_FALSE(third.client->isOn());
    EXPECT_EQ(third.storage->values.count("vm.sync.v1"), 0u);
    EXPECT_FALSE(std::filesystem::exists(third.home.dataFolder() / "sync-state.json.json"));
    // Another account is another space.
    EXPECT_EQ(enableFails(third, "the wrong password", false, "someone@else.example"), "");
}

TEST_F(Enable, NewPasswordAlwaysStartsANewSpace) {
    first.enable();
    const std::string oldSalt = service.onlySpace()->salt;
    // A full cycle moves the saved state on from its starting form, so fields left over from the
    // old space would be seen below.
    first.cycle();
    service.requests.clear();
    first.enable("a brand new password", true);
    EXPECT_EQ(operations(), (std::vector<std::string>{"state", "init", "state"}));
    EXPECT_EQ(service.requests[1].second.at("reset"), true);
    EXPECT_NE(service.onlySpace()->salt, oldSalt);
    json::object state = first.savedState();
    // The four are on, v, cursor and shadow, as after a first start.
    EXPECT_EQ(state.size(), 4u) << to_json_text(state);
    EXPECT_FALSE(state.contains("joined"));
    EXPECT_FALSE(state.contains("last"));
}

TEST_F(Enable, FailuresLeaveStateAndKeysAsTheyWere) {
    first.enable();
    // These three snapshots cover the secure storage, the state file and the keys the running
    // client holds.
    const std::string keys = first.storage->values["vm.sync.v1"];
    const std::string before = to_json_text(first.savedState());
    const std::string itemKey = first.client->itemKey("halls/1");

    // The service refuses the new space.
    service.tamper = [](const std::string& operation, SyncHttpAnswer& answer) {
        if (operation == "init") answer = {409, R"({"error":"Try again tomorrow."})"};
    };
    // The service's own error text reaches the user as it is.
    EXPECT_EQ(enableFails(first, "another password", true), "Try again tomorrow.");
    service.tamper = nullptr;
    EXPECT_TRUE(first.client->isOn());
    EXPECT_EQ(first.client->itemKey("halls/1"), itemKey);
    EXPECT_EQ(first.storage->values["vm.sync.v1"], keys);
    EXPECT_EQ(to_json_text(first.savedState()), before);

    // No connection.
    transport->handler = nullptr;
    // With no handler the transport can't deliver anything. The second device was never on, so the
    // failure must leave it off.
    EXPECT_EQ(enableFails(second, test::testPassword), "No connection. Sync will try again later.");
    EXPECT_FALSE(second.client->isOn());
}

TEST_F(Enable, WithoutSecureStorageNothingIsSentOrChanged) {
    // Storage is tried before the network: a device that can't read its keys must not make a space
    // it couldn't use.
    first.storage->failReads = true;
    EXPECT_EQ(enableFails(first, test::testPassword), std::string(sync_messages::noSecureStorage));
    EXPECT_TRUE(service.requests.empty());
    EXPECT_FALSE(first.client->isOn());

    // Storage that reads but can't keep what it is given.
    first.storage->failReads = false;
    first.storage->failWrites = true;
    EXPECT_EQ(enableFails(first, test::testPassword), std::string(sync_messages::noSecureStorage));
    EXPECT_FALSE(first.client->isOn());
    // A state file without stored keys would say that sync is on at the next start, with nothing
    // to decrypt by.
    EXPECT_FALSE(std::filesystem::exists(first.home.dataFolder() / "sync-state.json.json"));
}

// Before, a "state" answer without a readable "ready" started a second space beside the one of
// the other devices (and kept a null verifier, so a password change went unnoticed).
TEST_F(Enable, AStateAnswerThatCantBeReadStartsNothing) {
    first.enable();
    // The rows below drop this text's opening brace with substr(1) to put a "ready" field in front
    // of a genuine salt and verifier.
    const std::string space = to_json_text(
        json::object{{"salt", service.onlySpace()->salt}, {"verifier", service.onlySpace()->verifier}});
    const std::string salt = R"("salt":")" + service.onlySpace()->salt + R"(")";
    // The redirect carries a body that would be fine with status 200, so its status alone must
    // refuse it. In the short salt, 20 base64 characters decode to 15 bytes, one fewer than the 16
    // a salt has.
    struct Case {
        const char* what;
        int status;
        std::string body;
    } cases[] = {
        {"no ready", 200, space},
        {"ready as text", 200, R"({"ready":"true",)" + space.substr(1)},
        {"ready null", 200, R"({"ready":null})"},
        {"a proxy's page", 200, "<html>Welcome to the airport</html>"},
        {"a redirect", 302, R"({"ready":false})"},
        {"ready without a salt", 200, R"({"ready":true,"verifier":"x"})"},
        {"ready without a verifier", 200, "{\"ready\":true," + salt + "}"},
        {"a salt of 15 bytes", 200, R"({"ready":true,"salt":"AAAAAAAAAAAAAAAAAAAA","verifier":"x"})"},
        {"a verifier that is no text", 200, "{\"ready\":true," + salt + ",\"verifier\":[1]}"},
    };
    for (const Case& c : cases) {
        // Reset is tried as well because it leads to "init" even where a space exists, and an
        // unreadable answer must stop it just the same.
        for (bool reset : {false, true}) {
            SyncDevice device{transport};
            service.requests.clear();
            service.tamper = [&c](const std::string& operation, SyncHttpAnswer& answer) {
                if (operation == "state") answer = {c.status, c.body};
            };
            EXPECT_EQ(enableFails(device, test::testPassword, reset), unreadableAnswerMessage) << c.what;
            service.tamper = nullptr;
            EXPECT_EQ(operations(), (std::vector<std::string>{"state"})) << c.what << ": nothing started";
            EXPECT_FALSE(device.client->isOn()) << c.what;
            EXPECT_FALSE(std::filesystem::exists(device.home.dataFolder() / "sync-state.json.json"))
                << c.what;
            EXPECT_EQ(device.storage->values.count("vm.sync.v1"), 0u) << c.what;
        }
    }
    // After a new space is made, "state" must give that space back.
    const std::string otherVerifier = encrypt_blob(platform_crypto(), Key256{}, test::testCheckText);
    int account = 0;
    for (const std::string& after :
         {std::string(R"({"ready":false})"), std::string("{}"),
          "{\"ready\":true," + salt + ",\"verifier\":\"" + otherVerifier + "\"}"}) {
        SyncDevice device{transport};
        int states = 0;
        service.tamper = [&](const std::string& operation, SyncHttpAnswer& answer) {
            // The first "state" and the "init" go through, and the second "state", which should
            // confirm the new space, is replaced.
            if (operation == "state" && ++states == 2) answer = {200, after};
        };
        // A new account in each round (new1, new2, new3) makes the first "state" find no space, so
        // that "init" is reached.
        EXPECT_EQ(enableFails(device, test::testPassword, false,
                              "new" + std::to_string(++account) + "@example.com"),
                  unreadableAnswerMessage)
            << after;
        service.tamper = nullptr;
        EXPECT_FALSE(device.client->isOn()) << after;
        EXPECT_FALSE(std::filesystem::exists(device.home.dataFolder() / "sync-state.json.json")) << after;
    }
}

TEST_F(Enable, AnEmptyAccountIsRefused) {
    EXPECT_EQ(enableFails(first, test::testPassword, false, "   "), "Enter your sync account.");
    EXPECT_TRUE(transport->addresses.empty());
    // Outer spaces are trimmed before the account is sent. Otherwise one stray space would lead to
    // a different, empty space.
    first.enable(test::testPassword, false, "  owner@example.com ");
    EXPECT_EQ(service.requests[0].second.at("account"), "owner@example.com");
}

} // namespace
} // namespace tessaly
