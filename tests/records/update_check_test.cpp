/*
 * Checks how a published version is compared with the running one, fetched and remembered. A local
 * server plays the download site, and its answer is set before each request. fetch_latest_version
 * asks the server on each call, while check_latest_version keeps the first outcome for a slug.
 * Anything but a readable, newer version counts as no update.
 */
#include "records/update_check.h"
#include "tests/support/async.h"
#include "tests/support/http_test_server.h"

#include <QNetworkAccessManager>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

TEST(UpdateCheck, ComparesTheFirstThreePartsWithTheRunningVersion) {
    // The cases hold for a running version of 1.0.1. Parts compare as numbers, so 1.0.10 is newer;
    // suffixes and a fourth part do not count. The result for "1..2" fits an empty part read as
    // zero, 1.0.2.
    struct Case {
        const char* candidate;
        bool newer;
    } cases[] = {
        {"1.0.1", false}, {"1.0.2", true},    {"1.1", true},    {"1.0.1+7", false}, {"2.0.0-beta", true},
        {"1.0.0", false}, {"0.9.9", false},   {"1.0.10", true}, {"", false},        {"garbage", false},
        {"1", false},     {"1.0.1.9", false}, {"01.0.2", true}, {"1.0.1.", false},  {"1..2", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_newer_version(c.candidate), c.newer) << c.candidate;
}

class UpdateCheckServer : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembered outcomes last for the whole run of the program, so they are cleared before
        // and after each test.
        reset_update_checks_for_tests();
        set_update_source_for_tests(server.address("/downloads/"), &network, 1'000);
    }
    void TearDown() override {
        // The source holds a pointer to this fixture's network object and must let go of it before
        // the fixture is destroyed.
        set_update_source_for_tests({}, nullptr);
        reset_update_checks_for_tests();
    }
    std::optional<std::string> fetch() { return test::run(fetch_latest_version("tessaly")); }

    test::HttpTestServer server;
    QNetworkAccessManager network;
};

TEST_F(UpdateCheckServer, AsksForTheSlugsVersionFileAndGivesOnlyANewerVersion) {
    // The status decides before the body: 404 and 500 give nothing although their body names a
    // newer version.
    struct Case {
        int status;
        QByteArray body;
        std::optional<std::string> expected;
    } cases[] = {
        {200, "1.0.2", "1.0.2"},
        {200, "  1.0.2\r\n", "1.0.2"},     // white space around it is not part of it
        {200, "2.0.0-beta", "2.0.0-beta"}, // shown as it came
        {200, "1.0.1", std::nullopt},
        {200, "", std::nullopt},
        {404, "1.0.2", std::nullopt},
        {500, "1.0.2", std::nullopt},
        {204, "", std::nullopt},
        {200, QByteArray(5000, '9'), std::nullopt}, // not a version file
        {200, "1.0.2\xff", std::nullopt},           // not text
    };
    for (const Case& c : cases) {
        server.answer = {c.status, c.body};
        EXPECT_EQ(fetch(), c.expected) << c.status << " " << c.body.left(20).toStdString();
    }
    EXPECT_EQ(server.lastRequestLine, "GET /downloads/tessaly.version HTTP/1.1");
}

TEST_F(UpdateCheckServer, ARedirectIsNotFollowed) {
    // The place a redirect names would give a newer version; the answer is the redirect itself.
    test::HttpTestServer elsewhere;
    elsewhere.answer = {200, "1.0.2"};
    for (const int status : {301, 302, 303, 307, 308}) {
        server.answer = {status, "", 0,
                         "Location: " + QByteArray::fromStdString(elsewhere.address("/x")) + "\r\n"};
        EXPECT_EQ(fetch(), std::nullopt) << status;
    }
    // No result alone would not prove it, since a followed redirect might fail as well; the count
    // shows that the other server was not asked.
    EXPECT_EQ(elsewhere.requests, 0);
}

TEST_F(UpdateCheckServer, AnAnswerThatTakesTooLongCountsAsNone) {
    // The answer is held back for 3,000 ms, well past the fixture's limit of 1,000.
    server.answer = {200, "1.0.2", 3'000};
    EXPECT_EQ(fetch(), std::nullopt);
}

TEST_F(UpdateCheckServer, NoServerCountsAsNone) {
    set_update_source_for_tests("http://127.0.0.1:1/downloads/", &network, 1'000);
    EXPECT_EQ(fetch(), std::nullopt);
}

TEST_F(UpdateCheckServer, EachSlugIsAskedOncePerRunWhateverTheOutcome) {
    // The delay of 200 ms keeps the first request open while the other two checks start, so they
    // have to share it.
    server.answer = {200, "1.0.2", 200};
    // Three checks start while the first is still pending, two more after it ended.
    auto a = check_latest_version("tessaly");
    auto b = check_latest_version("tessaly");
    auto c = check_latest_version("tessaly");
    EXPECT_EQ(test::run(std::move(a)), "1.0.2");
    EXPECT_EQ(test::run(std::move(b)), "1.0.2");
    EXPECT_EQ(test::run(std::move(c)), "1.0.2");
    // A second request would now bring 9.9.9, so 1.0.2 shows that the kept outcome was used.
    server.answer = {200, "9.9.9"};
    EXPECT_EQ(test::run(check_latest_version("tessaly")), "1.0.2");
    EXPECT_EQ(server.requests, 1);

    // A failure is kept too: the good answer set afterwards is not fetched. The count of 2 is one
    // request for each slug.
    server.answer = {500, ""};
    EXPECT_EQ(test::run(check_latest_version("other")), std::nullopt);
    server.answer = {200, "1.0.2"};
    EXPECT_EQ(test::run(check_latest_version("other")), std::nullopt);
    EXPECT_EQ(server.requests, 2);
}

TEST(UpdateCheck, TheInstallerLiesBesideTheVersionFile) {
    EXPECT_EQ(version_file_address("tessaly"), download_folder_address() + "tessaly.version");
    EXPECT_EQ(installer_address("tessaly"), download_folder_address() + "tessaly-setup.exe");
    EXPECT_TRUE(download_folder_address().starts_with("https://"));
    // The file names are appended directly to this address, so it has to end with the slash.
    EXPECT_TRUE(download_folder_address().ends_with("/downloads/"));
}

} // namespace
} // namespace tessaly
