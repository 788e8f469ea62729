// When sync runs and how it is turned on and off: the controller with the real client over
// the service in memory.

#include "records/app_controller.h"
#include "records/errors.h"
#include "tests/support/async.h"
#include "tests/sync/sync_fixture.h"

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::run;
namespace fs = std::filesystem;

// One installation: data folder, secure storage and a controller whose sync client talks to
// the shared service.
struct Installation {
    // Starts the controller at once, so a test begins with a program that is already running.
    explicit Installation(std::shared_ptr<SyncTransport> transport)
        : transport(std::move(transport)) {
        start();
    }
    // Calling this again acts as a restart: the controller is replaced, while the folder, secure
    // storage and clock stay. Only what was written to those survives. The client factory and the
    // listener are set before startUp, because with sync on in the saved state the start itself
    // leads to a run.
    void start() {
        controller = std::make_unique<AppController>(test::sync_definition(), home.root());
        controller->syncClientFactory = [this](AppController& c) -> std::unique_ptr<SyncEngine> {
            SyncClientSetup setup;
            setup.transport = transport;
            setup.baseAddress = "https://sync.test/api/sync/";
            setup.checkText = test::testCheckText;
            setup.secureStorage = storage;
            // Reads the member on each call, so a test can move the time of a client that already
            // exists. The captured pointer also means an Installation must stay where it was
            // built.
            setup.nowMillis = [this] { return clock; };
            return std::make_unique<SyncClient>(c.fileStore(), std::move(setup));
        };
        // The kinds pile up across start-up and restarts, so a test clears the list just before
        // the action it wants to observe.
        controller->addListener([this](const DataChange& change) { changes.push_back(change.kind); });
        run(controller->startUp());
    }
    std::vector<std::string> files() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(home.dataFolder()))
            out.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting lets the tests compare whole lists.
        std::sort(out.begin(), out.end());
        return out;
    }
    // Saves through the controller and not straight into the store, because it is the controller's
    // save that schedules a sync run.
    void addHall(const std::string& name) {
        Record r = controller->newRecord(*controller->definition().table("halls"), {{"name", name}});
        run(controller->saveRecord(r));
    }
    SyncEngine& sync() { return *controller->syncClient(); }

    // Declared before the controller and so destroyed after it: the folder still exists while the
    // controller is torn down.
    test::TempDataHome home;
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    std::shared_ptr<SyncTransport> transport;
    // Milliseconds, standing still unless a test changes them.
    long long clock = 1'767'225'600'000;
    std::unique_ptr<AppController> controller;
    std::vector<DataChange::Kind> changes;
};

// Installations made in one test share this service and transport, so two of them act as two
// devices of one account.
class Control : public ::testing::Test {
protected:
    test::FakeSyncService service;
    std::shared_ptr<test::ScriptedTransport> transport = test::transport_to(service);
};

TEST_F(Control, EnablingStartsTheTimerAndRunsTheFirstSync) {
    Installation a(transport);
    EXPECT_FALSE(a.controller->isSyncOn());
    EXPECT_EQ(a.controller->periodicSyncTimer(), nullptr);
    // Drops what start-up announced, so the list compared below holds only the effects of
    // enabling.
    a.changes.clear();
    run(a.controller->enableSync(test::testAccount, test::testPassword, false));
    EXPECT_TRUE(a.controller->isSyncOn());
    ASSERT_NE(a.controller->periodicSyncTimer(), nullptr);
    // 10 * 60 * 1000 is 600,000 ms, ten minutes.
    EXPECT_EQ(a.controller->periodicSyncTimer()->interval(), 10 * 60 * 1000);
    EXPECT_TRUE(a.controller->periodicSyncTimer()->isActive());
    // Enabling waits for the first run, so its pull and push have already been counted here. The
    // push happens even though no record exists.
    EXPECT_EQ(service.count("pull"), 1);
    EXPECT_EQ(service.count("push"), 1);
    EXPECT_EQ(a.changes,
              (std::vector<DataChange::Kind>{DataChange::Kind::SyncStarted, DataChange::Kind::SyncEnded}));
    EXPECT_FALSE(a.controller->syncing());
    EXPECT_TRUE(a.sync().lastSyncTime());
    // Nothing was pulled, so no data file was written.
    EXPECT_EQ(a.files(), (std::vector<std::string>{"sync-state.json.json"}));
    // A repeated run with nothing to apply must not create data files either.
    run(a.controller->syncNow());
    EXPECT_EQ(a.files(), (std::vector<std::string>{"sync-state.json.json"}));
}

TEST_F(Control, ASecondRunAskedForDuringARunIsDropped) {
    Installation a(transport);
    run(a.controller->enableSync(test::testAccount, test::testPassword, false));
    // Enabling has already pulled once, so the test counts from here.
    const int pulls = service.count("pull");
    // The task is held without being waited for. It has begun by the time the call returns, which
    // is why syncing() is already true on the next line.
    QCoro::Task<void> first = a.controller->syncNow();
    EXPECT_TRUE(a.controller->syncing());
    run(a.controller->syncNow()); // returns at once
    run(std::move(first));
    // Two calls, one more pull: the second was neither run nor queued for later.
    EXPECT_EQ(service.count("pull"), pulls + 1);
    EXPECT_FALSE(a.controller->syncing());
}

TEST_F(Control, PulledChangesAreSavedWithoutStartingAnotherRun) {
    Installation a(transport), b(transport);
    run(a.controller->enableSync(test::testAccount, test::testPassword, false));
    a.addHall("Grand");
    ASSERT_NE(a.controller->pendingSyncTimer(), nullptr) << "a save with sync on schedules a run";
    // The run is delayed by 8000 ms after a save.
    EXPECT_EQ(a.controller->pendingSyncTimer()->interval(), 8000);
    // Runs at once instead of waiting for the delayed run, so the hall is at the service before b
    // joins.
    run(a.controller->syncNow());

    run(b.controller->enableSync(test::testAccount, test::testPassword, false));
    // b has saved a pulled hall, yet no run is pending. If applying counted as a local save, every
    // pull would schedule another run.
    EXPECT_EQ(b.controller->pendingSyncTimer(), nullptr);
    // The mark for applying remote changes must be taken back afterwards, or later saves by the
    // user could be mistaken for pulled ones.
    EXPECT_FALSE(b.controller->applyingRemote);
    ASSERT_EQ(b.controller->store().tableRecords("halls").size(), 1u);
    EXPECT_TRUE(fs::exists(b.home.dataFolder() / "halls.json.json"));
    EXPECT_TRUE(fs::exists(b.home.dataFolder() / "counters.json.json"));
}

// Before, the state said a pulled record was taken before its data file held it: a stop in
// between lost the record, and the next sync pushed its deletion to every device.
TEST_F(Control, PulledChangesAreWrittenBeforeTheStateSaysTheyWereTaken) {
    Installation a(transport), b(transport);
    run(a.controller->enableSync(test::testAccount, test::testPassword, false));
    // b joins before the hall exists, so the hall reaches it in a later pull, the one that is made
    // to fail.
    run(b.controller->enableSync(test::testAccount, test::testPassword, false));
    a.addHall("Grand");
    run(a.controller->syncNow());
    // Kept as raw text, so that any rewrite of the state that alters it shows up.
    const std::string stateBefore = test::read_file(b.home.dataFolder() / "sync-state.json.json");
    // b can't write its halls file, as if it stopped before it could: a folder stands where the
    // file's temporary copy goes.
    const fs::path blocker = b.home.dataFolder() / "halls.json.json.tmp";
    fs::create_directory(blocker);
    // A failure to store leaves syncNow as an exception, unlike a lost connection, which is only
    // recorded as the last error.
    EXPECT_THROW(run(b.controller->syncNow()), StorageError);
    EXPECT_EQ(test::read_file(b.home.dataFolder() / "sync-state.json.json"), stateBefore)
        << "the pull is not recorded as taken";
    fs::remove(blocker);
    // The failed run has pulled as well, so the count is taken after it.
    const int pulls = service.count("pull");
    b.start(); // the program starts again over the same folder, and syncs
    // The run at start-up goes on in the background. Waiting for syncing() to be false would not
    // be enough, as that also holds before the run begins; the higher pull count shows that it
    // took place.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !b.controller->syncing() && service.count("pull") > pulls; }, 5000));
    // The hall arrives after all, because the saved state never said it had been taken.
    ASSERT_EQ(b.controller->store().tableRecords("halls").size(), 1u);
    EXPECT_TRUE(fs::exists(b.home.dataFolder() / "halls.json.json"));
    // If b had taken the missing hall for a local deletion and pushed it, this run would remove it
    // from a.
    run(a.controller->syncNow());
    EXPECT_EQ(a.controller->store().tableRecords("halls").size(), 1u) << "no deletion went out";
}

TEST_F(Control, TurningOffCancelsTheTimersAndKeepsTheRecords) {
    Installation a(transport);
    run(a.controller->enableSync(test::testAccount, test::testPassword, false));
    // The save leaves a delayed run pending, so that both timers exist when sync is turned off.
    a.addHall("Grand");
    ASSERT_NE(a.controller->pendingSyncTimer(), nullptr);
    a.changes.clear();
    run(a.controller->disableSync());
    EXPECT_EQ(a.controller->periodicSyncTimer(), nullptr);
    EXPECT_EQ(a.controller->pendingSyncTimer(), nullptr);
    EXPECT_FALSE(a.controller->isSyncOn());
    // Turning off is announced exactly once.
    EXPECT_EQ(a.changes.size(), 1u);
    EXPECT_EQ(a.controller->store().tableRecords("halls").size(), 1u);
    a.addHall("Small");
    EXPECT_EQ(a.controller->pendingSyncTimer(), nullptr) << "no run is scheduled while sync is off";
}

TEST_F(Control, StartUpWithSyncOnRunsOnceAndThenEveryTenMinutes) {
    Installation a(transport);
    run(a.controller->enableSync(test::testAccount, test::testPassword, false));
    const int pulls = service.count("pull");
    a.start(); // the program starts again over the same folder and secure storage
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return !a.controller->syncing() && service.count("pull") > pulls; }, 5000));
    // Start-up leads to one run and not two, although the periodic timer is set up as well.
    EXPECT_EQ(service.count("pull"), pulls + 1);
    ASSERT_NE(a.controller->periodicSyncTimer(), nullptr);
    EXPECT_EQ(a.controller->periodicSyncTimer()->interval(), 10 * 60 * 1000);

    // Has its own folder and secure storage and shares only the service, so nothing tells it that
    // sync is on.
    Installation fresh(transport);
    EXPECT_EQ(fresh.controller->periodicSyncTimer(), nullptr) << "a first run with sync off starts no timer";
}

TEST_F(Control, AFailedRunIsRecordedNotThrown) {
    Installation a(transport);
    run(a.controller->enableSync(test::testAccount, test::testPassword, false));
    // Without a handler the transport gives no answer, which the client reports as a missing
    // connection.
    transport->handler = nullptr;
    EXPECT_NO_THROW(run(a.controller->syncNow()));
    EXPECT_EQ(a.sync().lastError(), "No connection. Sync will try again later.");
    // A failure must not turn sync off, or the later attempt that the message promises would not
    // come.
    EXPECT_TRUE(a.controller->isSyncOn());
}

TEST_F(Control, EnablingFailuresAreThrownAndChangeNothing) {
    Installation a(transport);
    // "short" has five characters, below the eight required. The empty request list below shows
    // that it is refused before the service is asked.
    EXPECT_EQ(test::error_of<SyncError>(a.controller->enableSync(test::testAccount, "short", false)),
              "Use at least 8 characters.");
    EXPECT_EQ(a.controller->periodicSyncTimer(), nullptr);
    EXPECT_FALSE(a.controller->isSyncOn());
    EXPECT_TRUE(service.requests.empty());

    // This controller gets no syncClientFactory, so it has no client to enable, and the call must
    // fail with a message.
    AppController bare(test::sync_definition(), a.home.root());
    EXPECT_EQ(test::error_of<SyncError>(bare.enableSync(test::testAccount, test::testPassword, false)),
              "Sync is not available.");
}

} // namespace
} // namespace tessaly
