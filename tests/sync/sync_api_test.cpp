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

TEST(SyncAnswer, StatusAndBodyGiveTheObjectOrTheSentence) {
    struct Case {
        int status;
        std::string body;
        std::string object; // the answer as JSON text, when it is no failure
        std::string error;  // the sentence of the failure
    } cases[] = {
        {200, R"({"ready":true,"salt":"x"})", R"({"ready":true,"salt":"x"})", ""},
        {200, "<html>busy</html>", "{}", ""},
        {200, "[1,2]", "{}", ""},
        {200, "", "{}", ""},
        {204, R"({"a":1})", R"({"a":1})", ""},
        {302, R"({"a":1})", R"({"a":1})", ""}, // below 400, whatever it is
        {409, R"({"error":"Taken by another device."})", "", "Taken by another device."},
        {403, R"({"error":42})", "", "42"},
        {500, "", "", "Sync failed (500)."},
        {503, R"({"error":null})", "", "Sync failed (503)."},
        {400, "not json", "", "Sync failed (400)."},
    };
    for (const Case& c : cases) {
        try {
            json::object answer = read_sync_answer({c.status, c.body});
            EXPECT_EQ(c.error, "") << c.status << " " << c.body;
            EXPECT_EQ(to_json_text(answer), c.object);
        } catch (const SyncError& e) {
            EXPECT_EQ(e.message(), c.error) << c.status << " " << c.body;
        }
    }
}

TEST(SyncHttpApi, PostsTheBodyToTheOperationAndTurnsEveryFailureIntoNoConnection) {
    std::vector<std::string> addresses, bodies;
    bool reachable = true;
    auto transport =
        std::make_shared<test::ScriptedTransport>([&](const std::string&, const std::string& body) {
            if (!reachable) throw std::runtime_error("host not found");
            bodies.push_back(body);
            return SyncHttpAnswer{200, R"({"ok":true})"};
        });
    SyncHttpApi api(transport, "https://sync.test/api/sync/");
    json::object body{{"account", "a"}, {"since", 7}};
    EXPECT_EQ(to_json_text(run(api.call("pull", body))), R"({"ok":true})");
    EXPECT_EQ(transport->addresses, (std::vector<std::string>{"https://sync.test/api/sync/pull"}));
    EXPECT_EQ(bodies, (std::vector<std::string>{R"({"account":"a","since":7})"}));
    reachable = false;
    EXPECT_EQ(test::error_of<SyncError>(api.call("state", body)), noConnectionMessage);
}

// The real transport against the test service on 127.0.0.1.
class HttpsTransport : public ::testing::Test {
protected:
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
        SyncHttpApi api(std::move(t), base.empty() ? server.baseAddress() : base);
        return test::error_of<SyncError>(
            api.call(operation, {{"account", "a"}, {"device_id", "d"}, {"app", "tessaly"}}));
    }
};

TEST_F(HttpsTransport, TrustedCertificateGivesTheAnswer) {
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

    QSslConfiguration stranger = QSslConfiguration::defaultConfiguration();
    stranger.setCaCertificates(QSslCertificate::fromData(test::test_certificates().stranger, QSsl::Pem));
    EXPECT_EQ(failure(transport(stranger)), noConnectionMessage);

    // A configuration that asks for no verification is verified all the same.
    stranger.setPeerVerifyMode(QSslSocket::VerifyNone);
    EXPECT_EQ(failure(transport(stranger)), noConnectionMessage);
    EXPECT_TRUE(service.requests.empty());

    const int before = server.connections;
    std::string plain = server.baseAddress();
    plain.replace(0, 5, "http");
    EXPECT_EQ(failure(transport(test::TestSyncServer::clientTls()), "state", plain), noConnectionMessage);
    EXPECT_EQ(server.connections, before) << "nothing is sent to an http address";
}

TEST_F(HttpsTransport, AnAnswerThatDoesNotComeInTimeIsNoConnection) {
    EXPECT_EQ(QtSyncTransport::defaultTimeLimit, std::chrono::milliseconds(30'000));
    server.silent = true;
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(failure(transport(test::TestSyncServer::clientTls(), std::chrono::milliseconds(400))),
              noConnectionMessage);
    EXPECT_GE(clock.elapsed(), 350);
    EXPECT_LT(clock.elapsed(), 5000);
}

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
        if (c.stored) storage->values[deviceIdentityKey] = *c.stored;
        DeviceIdentity identity(storage, platform_crypto());
        std::string id = run(identity.getOrCreate());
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

TEST(DeviceIdentity, UnreadableStorageMakesANewOneAndAFailedWriteFails) {
    auto storage = std::make_shared<MemorySecureStorage>();
    storage->values[deviceIdentityKey] = std::string(30, 'k');
    storage->failReads = true;
    DeviceIdentity identity(storage, platform_crypto());
    std::string id = run(identity.getOrCreate());
    EXPECT_NE(id, std::string(30, 'k'));
    EXPECT_EQ(storage->values[deviceIdentityKey], id);
    storage->failWrites = true;
    EXPECT_THROW(run(identity.getOrCreate()), std::exception);
}

} // namespace
} // namespace tessaly
