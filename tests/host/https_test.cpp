// HTTPS with the TLS backend that the delivered folder ships, against the local server of
// https_test.sh: the sync transport and the update check reach a server whose certificate a
// root authority of the system vouches for, and refuse one that nobody vouches for and one made
// out for another host.

#include "records/update_check.h"
#include "sync/sync_http_api.h"
#include "tests/support/async.h"

#include <QCoreApplication>
#include <QSslSocket>
#include <gtest/gtest.h>
#include <string>

namespace tessaly {
namespace {

std::string port(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? value : "";
}

std::string trusted_origin() {
    return "https://localhost:" + port("TESSALY_TRUSTED_PORT");
}

TEST(ShippedTls, TheSchannelBackendOfThePluginsFolderIsInUse) {
    ASSERT_FALSE(port("TESSALY_TRUSTED_PORT").empty()) << "started by https_test.sh";
    EXPECT_TRUE(QSslSocket::supportsSsl());
    EXPECT_EQ(QSslSocket::activeBackend(), QStringLiteral("schannel"));
}

TEST(ShippedTls, AServerThatTheSystemsAuthoritiesVouchForIsReached) {
    QtSyncTransport transport;
    SyncHttpAnswer answer = test::run(transport.post(trusted_origin() + "/api/sync/state", "{}"));
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, R"({"answered":true})");

    set_update_source_for_tests(trusted_origin() + "/downloads/", nullptr);
    EXPECT_EQ(test::run(fetch_latest_version("tessaly")), "9.0.0");
    set_update_source_for_tests("", nullptr);
}

TEST(ShippedTls, AnUntrustedCertificateAndAnotherHostsAreRefused) {
    const std::string refused[] = {
        "https://localhost:" + port("TESSALY_UNTRUSTED_PORT"), // nobody vouches for it
        "https://127.0.0.1:" + port("TESSALY_TRUSTED_PORT"),   // made out for localhost only
    };
    for (const std::string& origin : refused) {
        SCOPED_TRACE(origin);
        QtSyncTransport transport;
        EXPECT_THROW(test::run(transport.post(origin + "/api/sync/state", "{}")), std::exception);
        set_update_source_for_tests(origin + "/downloads/", nullptr);
        EXPECT_EQ(test::run(fetch_latest_version("tessaly")), std::nullopt);
        set_update_source_for_tests("", nullptr);
    }
}

} // namespace
} // namespace tessaly

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
