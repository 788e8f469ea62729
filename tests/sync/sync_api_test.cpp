// The service client's lowest layer: answers and their failures, the transport over HTTPS,
// the device identity.

#include "platform/secure_storage.h"
#include "records/sync_engine.h"
#include "sync/device_identity.h"
#include "sync/sync_http_api.h"
#include "tests/support/async.h"
#include "tests/sync/test_certificates.h"
#include "tests/sync/test_sync_server.h"

#include <QElapsedTimer>
#include <QSslCertificate>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::run;

// Each row gives either the object or the sentence of the failure. Redirects and interim statuses
// count as unreadable, whatever they hold, while 400 and up shows the service's own sentence if
// that is fit to show and a general one with the status if not.
TEST(SyncAnswer, StatusAndBodyGiveTheObjectOrTheSentence) {
    const std::string unreadable = unreadableAnswerMessage;
    // The longest sentence that is still shown. One more character brings the general sentence,
    // and so does the row with an emoji: 100 + 2 + 99 makes 201.
    const std::string line200(200, 'x');
    struct Case {
        int status;
        std::string body;
        std::string object; // the answer as JSON text, when it is no failure
        std::string error;  // the sentence of the failure
        bool bodyRead = true;
    } cases[] = {
        {200, R"({"ready":true,"salt":"x"})", R"({"ready":true,"salt":"x"})", ""},
        {204, R"({"a":1})", R"({"a":1})", ""},
        // Not the answer of the operation: a proxy's page, a redirect, an interim answer.
        {200, "<html>busy</html>", "", unreadable},
        {200, "[1,2]", "", unreadable},
        {200, "", "", unreadable},
        {200, "\"text\"", "", unreadable},
        {302, R"({"accepted":[]})", "", unreadable},
        {301, "", "", unreadable},
        {101, "{}", "", unreadable},
        // An operation whose answer is not read counts its status alone.
        {200, "", "{}", "", false},
        {201, "<html>", "{}", "", false},
        {307, "{}", "", unreadable, false},
        // The service's own sentence, when it is one short line of printable text.
        {409, R"({"error":"Taken by another device."})", "", "Taken by another device."},
        {403, R"({"error":42})", "", "42"},
        {500, R"({"error":")" + line200 + R"("})", "", line200},
        {500, R"({"error":"Ünïcödé, 日本語 and عربي are shown."})", "",
         "Ünïcödé, 日本語 and عربي are shown."},
        {500, R"({"error":")" + line200 + R"(x"})", "", "Sync failed (500)."},
        {500, R"({"error":")" + std::string(20'000, 'y') + R"("})", "", "Sync failed (500)."},
        {500, R"({"error":")" + std::string(100, 'z') + "\U0001F600" + std::string(99, 'z') + R"("})", "",
         "Sync failed (500)."}, // an emoji counts two
        {500, R"({"error":"First line.\nSecond line."})", "", "Sync failed (500)."},
        {500, R"({"error":"Tab\there"})", "", "Sync failed (500)."},
        {500, R"({"error":"Bell\u0007"})", "", "Sync failed (500)."},
        {500, R"({"error":"C1 \u0085 control"})", "", "Sync failed (500)."},
        {500, R"({"error":"Mirrored \u202e txet"})", "", "Sync failed (500)."},
        {500, R"({"error":"Isolated \u2067 text"})", "", "Sync failed (500)."},
        {500, R"({"error":"Separated \u2028 lines"})", "", "Sync failed (500)."},
        {500, R"({"error":""})", "", "Sync failed (500)."},
        {500, R"({"error":"   "})", "", "Sync failed (500)."},
        {500, R"({"error":{"text":"nested"}})", "", "Sync failed (500)."},
        {500, R"({"error":["a list"]})", "", "Sync failed (500)."},
        {500, "", "", "Sync failed (500)."},
        {503, R"({"error":null})", "", "Sync failed (503)."},
        {400, "not json", "", "Sync failed (400)."},
        {400, "not json", "", "Sync failed (400).", false},
    };
    for (const Case& c : cases) {
        // Both outcomes are checked against the same row. If a call returns where a failure was
        // expected, the check for an empty error reports it; if it throws where an object was
        // expected, the comparison of sentences does. The body is cut to 80 characters in messages
        // because one row holds 20,000.
        try {
            json::object answer = read_sync_answer({c.status, c.body}, c.bodyRead);
            EXPECT_EQ(c.error, "") << c.status << " " << c.body.substr(0, 80);
            EXPECT_EQ(to_json_text(answer), c.object);
        } catch (const SyncError& e) {
            EXPECT_EQ(e.message(), c.error) << c.status << " " << c.body.substr(0, 80);
        }
    }
}

TEST(SyncAnswer, AnAnswerPastTheBoundIsRefusedWhateverItHolds) {
    // Gives the sentence of the refusal, or "" when the answer is accepted, so that both sides of
    // a bound can be compared in the same way.
    const auto sentence = [](const SyncHttpAnswer& answer) {
        try {
            read_sync_answer(answer);
        } catch (const SyncError& e) {
            return e.message();
        }
        return std::string();
    };
    EXPECT_GE(maxSyncAnswerSize, 32u * 1024 * 1024);
    // The text around the padding takes 21 bytes, 19 before it and 2 after, so the whole is
    // exactly as long as the bound allows. The ASSERT below guards this sum if the text is edited.
    const std::string fits = "{\"items\":[],\"pad\":\"" + std::string(maxSyncAnswerSize - 21, 'a') + "\"}";
    ASSERT_EQ(fits.size(), maxSyncAnswerSize);
    EXPECT_EQ(sentence({200, fits}), "");
    // A space after the object is still valid JSON, so the extra byte alone is what gets this
    // answer refused.
    EXPECT_EQ(sentence({200, fits + " "}), answerTooLargeMessage);
    // So does an answer of more values than a page of records holds, however short.
    const auto zeros = [](std::size_t values) { // an object, its key, a list and its zeros
        std::string text = R"({"items":[)";
        // The loop adds values - 4 zeros and the return adds one more. For 6 values that makes 3
        // zeros, which with the object, the key and the list come to 6.
        for (std::size_t i = 0; i + 4 < values; ++i)
            text += "0,";
        return text + "0]}";
    };
    EXPECT_EQ(sentence({200, zeros(maxSyncAnswerValues)}), "");
    EXPECT_EQ(sentence({200, zeros(maxSyncAnswerValues + 1)}), answerTooLargeMessage);
    EXPECT_EQ(sentence({200, R"({"items":[],"pad":")" + std::string(3'000'000, ',') + R"("})"}), "")
        << "commas in a text are no values";
    // What the transport stopped reading counts the same, also for a failure status.
    EXPECT_EQ(sentence({200, "", true}), answerTooLargeMessage);
    // The size goes before the status here: without the flag, an empty body with status 500 would
    // give "Sync failed (500)."
    EXPECT_EQ(sentence({500, "", true}), answerTooLargeMessage);
}

// Each operation's answer holds the members it needs, of their kinds.
TEST(SyncAnswer, MembersOfEachOperationAreChecked) {
    // This salt decodes to 16 bytes. The row with 20 characters and no padding decodes to 15 and
    // is refused, so the decoded length counts and not just the alphabet.
    const std::string salt = R"("salt":"AAAAAAAAAAAAAAAAAAAAAA==")";
    struct Case {
        const char* operation;
        std::string answer;
        bool readable;
    } cases[] = {
        {"state", R"({"ready":false})", true},
        {"state", R"({"ready":true,)" + salt + R"(,"verifier":"blob"})", true},
        {"state", "{}", false},
        {"state", R"({"ready":null})", false},
        {"state", R"({"ready":"true"})", false},
        {"state", R"({"ready":1})", false},
        {"state", R"({"ready":true,"verifier":"blob"})", false},
        {"state", R"({"ready":true,)" + salt + "}", false},
        {"state", R"({"ready":true,)" + salt + R"(,"verifier":7})", false},
        {"state", R"({"ready":true,"salt":"AAAAAAAAAAAAAAAAAAAA","verifier":"blob"})", false}, // 15 bytes
        {"state", R"({"ready":true,"salt":"not base64!","verifier":"blob"})", false},
        {"state", R"({"ready":true,"salt":16,"verifier":"blob"})", false},
        {"pull", R"({"items":[]})", true},
        {"pull", R"({"items":[1,"x",{}],"seq":5,"more":true,"verifier":{"any":"kind"}})", true},
        {"pull", R"({"items":[],"seq":null,"more":null})", true},
        {"pull", "{}", false},
        {"pull", R"({"items":{}})", false},
        {"pull", R"({"items":"[]"})", false},
        {"pull", R"({"items":[],"more":"yes"})", false},
        {"pull", R"({"items":[],"seq":"9"})", false},
        {"pull", R"({"items":[],"seq":-5})", false},
        {"pull", R"({"items":[],"seq":1.5})", false},
        {"pull", R"({"items":[],"seq":1e300})", false},
        {"pull", R"({"items":[],"seq":18446744073709551615})", false},
        {"push", R"({"accepted":[]})", true},
        {"push", R"({"accepted":["a",1],"seq":3})", true},
        {"push", "{}", false},
        {"push", R"({"accepted":"all"})", false},
        {"push", R"({"accepted":null})", false},
        {"push", R"({"accepted":[],"seq":"3"})", false},
        {"init", "{}", true},
    };
    // The rows show that a pull may leave out "seq" and "more" or give them as null, but a value
    // of another kind is refused. A sequence number must be a whole number from zero up that fits
    // a signed 64-bit integer: 18446744073709551615 is 2^64 - 1 and does not. What the items of a
    // list hold is not checked at this level.
    for (const Case& c : cases) {
        std::string failure;
        try {
            // Each row's text must itself be a valid JSON object, as it is parsed and unwrapped
            // without a check.
            check_sync_answer(c.operation, parse_json_text(c.answer)->as_object());
        } catch (const SyncError& e) {
            failure = e.message();
        }
        EXPECT_EQ(failure, c.readable ? "" : unreadableAnswerMessage) << c.operation << " " << c.answer;
    }
}

// Checks the address and body that the transport is given, then makes the transport throw a plain
// runtime_error. The caller must see it as a SyncError with the sentence for a lost connection;
// error_of catches that type alone, so another exception would fail the test.
TEST(SyncHttpApi, PostsTheBodyToTheOperationAndTurnsEveryFailureIntoNoConnection) {
    std::vector<std::string> addresses, bodies;
    bool reachable = true;
    auto transport =
        std::make_shared<test::ScriptedTransport>([&](const std::string&, const std::string& body) {
            // The flag is captured by reference, so setting it to false further down changes how
            // the next request ends.
            if (!reachable) throw std::runtime_error("host not found");
            bodies.push_back(body);
            return SyncHttpAnswer{200, R"({"items":[],"seq":7})"};
        });
    // The base address ends with a slash and the operation's name is put right after it.
    SyncHttpApi api(transport, "https://sync.test/api/sync/");
    json::object body{{"account", "a"}, {"since", 7}};
    EXPECT_EQ(to_json_text(run(api.call("pull", body))), R"({"items":[],"seq":7})");
    EXPECT_EQ(transport->addresses, (std::vector<std::string>{"https://sync.test/api/sync/pull"}));
    EXPECT_EQ(bodies, (std::vector<std::string>{R"({"account":"a","since":7})"}));
    reachable = false;
    EXPECT_EQ(test::error_of<SyncError>(api.call("state", body)), noConnectionMessage);
}

// The real transport against the test service on 127.0.0.1.
class HttpsTransport : public ::testing::Test {
protected:
    // Declared before the server, which is built with it; members are destroyed in reverse order,
    // so the service also outlives the server.
    test::FakeSyncService service;
    test::TestSyncServer server{service};

    static std::shared_ptr<SyncTransport>
    transport(std::optional<QSslConfiguration> tls,
              std::chrono::milliseconds limit = QtSyncTransport::defaultTimeLimit) {
        return std::make_shared<QtSyncTransport>(std::move(tls), limit);
    }
    // The sentence with which a call fails, "" when it succeeds.
    std::string failure(std::shared_ptr<SyncTransport> t, std::string operation = "state",
                        std::string base = {}) {
        // An empty base stands for the test server's own address. The client is a local object,
        // which is enough because error_of drives the call to its end before this function
        // returns.
        SyncHttpApi api(std::move(t), base.empty() ? server.baseAddress() : base);
        return test::error_of<SyncError>(
            api.call(operation, {{"account", "a"}, {"device_id", "d"}, {"app", "tessaly"}}));
    }
};

TEST_F(HttpsTransport, TrustedCertificateGivesTheAnswer) {
    // No space has been made yet, so "state" answers that none is ready, and the "pull" further
    // down gets a 404 whose sentence must come through unchanged.
    SyncHttpApi api(transport(test::TestSyncServer::clientTls()), server.baseAddress());
    EXPECT_EQ(
        to_json_text(run(api.call("state", {{"account", "a"}, {"device_id", "d"}, {"app", "tessaly"}}))),
        R"({"ready":false})");
    // A status of 400 and up is an answer, not a lost connection.
    EXPECT_EQ(failure(transport(test::TestSyncServer::clientTls()), "pull"), "No sync space.");
}

TEST_F(HttpsTransport, UntrustedCertificatesAndPlainHttpNeverReachTheService) {
    // The system's authorities alone: the test authority is not among them.
    EXPECT_EQ(failure(transport(std::nullopt)), noConnectionMessage);

    // Trusts one authority that did not sign the server's certificate. The list is thus not empty,
    // and the refusal comes from checking the chain.
    QSslConfiguration stranger = QSslConfiguration::defaultConfiguration();
    stranger.setCaCertificates(QSslCertificate::fromData(test::test_certificates().stranger, QSsl::Pem));
    EXPECT_EQ(failure(transport(stranger)), noConnectionMessage);

    // A configuration that asks for no verification is verified all the same.
    stranger.setPeerVerifyMode(QSslSocket::VerifyNone);
    EXPECT_EQ(failure(transport(stranger)), noConnectionMessage);
    // The service records a request as soon as it has decoded the body, so an empty list shows
    // that none of the three attempts delivered one.
    EXPECT_TRUE(service.requests.empty());

    // The refused attempts above may already have opened connections, so the count is compared
    // with its value here and not with zero.
    const int before = server.connections;
    std::string plain = server.baseAddress();
    // Replaces the five letters of "https" and keeps host and port, so the server would notice a
    // connection if one were made.
    plain.replace(0, 5, "http");
    EXPECT_EQ(failure(transport(test::TestSyncServer::clientTls()), "state", plain), noConnectionMessage);
    EXPECT_EQ(server.connections, before) << "nothing is sent to an http address";
}

TEST_F(HttpsTransport, AnAnswerThatDoesNotComeInTimeIsNoConnection) {
    // Pins the default of 30 seconds without waiting for it; the call below is given 400 ms
    // instead.
    EXPECT_EQ(QtSyncTransport::defaultTimeLimit, std::chrono::milliseconds(30'000));
    server.misbehaviour = test::TestSyncServer::Misbehaviour::silent;
    QElapsedTimer clock;
    // Started before the call, so the measured time includes connecting and the TLS handshake.
    clock.start();
    EXPECT_EQ(failure(transport(test::TestSyncServer::clientTls(), std::chrono::milliseconds(400))),
              noConnectionMessage);
    // The lower bound shows that the call really waited and did not fail at once for another
    // reason; it lies 50 ms under the limit because timers may fire a little early. The upper
    // bound leaves room for a slow machine yet stays far below the default, so the limit passed in
    // must be the one at work.
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_LT(clock.elapsed(), 5000);
}

// The lengths 22 and 64 are the ends of the accepted range, and 21 and 65 lie just outside it. The
// rows with "=", "+" and a line break have a good length, so they are refused for that character
// alone.
TEST(DeviceIdentity, InvalidStoredValuesAreReplacedValidOnesKept) {
    struct Case {
        std::optional<std::string> stored;
        bool kept;
    } cases[] = {
        {std::nullopt, false},
        {std::string(""), false},
        {std::string(21, 'a'), false},
        {std::string(22, 'a'), true},
        {std::string(64, 'Z'), true},
        {std::string(65, 'Z'), false},
        {std::string("abcdefghijklmnopqrstuv="), false},
        {std::string("abcdefghijklmnopqrstu+w"), false},
        {std::string("abc-def_ghijklmnopqrstuvwx0123"), true},
        {std::string("abcdefghijklmnopqrstuvwx\n"), false},
    };
    for (const Case& c : cases) {
        auto storage = std::make_shared<MemorySecureStorage>();
        // With no value the key stays absent, which is a different case from a stored empty
        // string.
        if (c.stored) storage->values[deviceIdentityKey] = *c.stored;
        DeviceIdentity identity(storage, platform_crypto());
        std::string id = run(identity.getOrCreate());
        // A kept value comes back unchanged. A replaced one must be 32 characters long, pass the
        // identity's own check and be written to the storage, or the device would get another name
        // at its next start.
        if (c.kept) {
            EXPECT_EQ(id, *c.stored);
        } else {
            EXPECT_EQ(id.size(), 32u) << id;
            EXPECT_TRUE(DeviceIdentity::isValid(id));
            EXPECT_EQ(storage->values[deviceIdentityKey], id);
        }
        EXPECT_EQ(run(identity.getOrCreate()), id) << "read again, the same";
    }
}

// Follows one identity through two failures: a storage that cannot be read leads to a new value,
// while one that cannot be written makes the call throw, so the caller never gets an identity that
// was not stored.
TEST(DeviceIdentity, UnreadableStorageMakesANewOneAndAFailedWriteFails) {
    auto storage = std::make_shared<MemorySecureStorage>();
    // This value has a valid length and alphabet and would be kept if it could be read, so the
    // change seen below is due to the failed read.
    storage->values[deviceIdentityKey] = std::string(30, 'k');
    storage->failReads = true;
    DeviceIdentity identity(storage, platform_crypto());
    std::string id = run(identity.getOrCreate());
    EXPECT_NE(id, std::string(30, 'k'));
    // The test looks into the map directly, which the failing reads do not affect.
    EXPECT_EQ(storage->values[deviceIdentityKey], id);
    // Reads still fail at this point, so the second call has to make and store a value again and
    // runs into the failed write. With readable storage it would find the stored value and have
    // nothing to write.
    storage->failWrites = true;
    EXPECT_THROW(run(identity.getOrCreate()), std::exception);
}

} // namespace
} // namespace tessaly
