// The sync section of the settings page and its password dialog, offscreen.

#include "platform/crypto_encoding.h"
#include "records/hall/hall_definition.h"
#include "records/translation.h"
#include "sync/sync_keys.h"
#include "tests/support/async.h"
#include "tests/sync/sync_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/root/root_app.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/home_shell.h"
#include "ui/sync/sync_password_dialog.h"
#include "ui/sync/sync_screen.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/text_view.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

using test::run;
using test::settle;

// Each test gets its own service, storage and program. SetUp starts the program with sync off, and
// a test that needs another state calls start() again, which rebuilds the program but keeps the
// service, the transport and the storage.
class SyncPanel : public ::testing::Test {
protected:
    // Declared before transport, whose initialiser takes it: members are built in the order they
    // are declared.
    test::FakeSyncService service;
    std::shared_ptr<test::ScriptedTransport> transport = test::transport_to(service);
    // Shared with each client that start() sets up, so what one run of the program stores is there
    // for the next. Keys put in by a start with `on` true stay until the test ends.
    std::shared_ptr<MemorySecureStorage> storage = std::make_shared<MemorySecureStorage>();
    AppDefinition definition = test::venue_definition();
    std::unique_ptr<test::UiFixture> ui;

    // The handler has to be a plain function pointer, so the lambda captures nothing and reaches
    // the earlier handler through the static previousHandler.
    void SetUp() override {
        // The offscreen platform says so each time a dialog of fixed size is shown.
        previousHandler =
            qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& m) {
                if (m.contains("propagateSizeHints")) return;
                previousHandler(type, context, m);
            });
        start();
    }
    void TearDown() override {
        // A test that stops at a failed ASSERT may leave its dialog open, so it is closed while
        // the program behind it still exists. The handler goes back last, so that messages sent
        // while the program is taken down still pass the filter.
        if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        ui.reset();
        qInstallMessageHandler(previousHandler);
    }
    static inline QtMessageHandler previousHandler = nullptr;

    // The program as it starts with the given sync state (and keys, when `on`).
    void start(const std::string& stateText = {}, bool on = false) {
        // The old program has to be gone before the next one is built; the assignment alone would
        // build the new one while the old still stood.
        ui.reset();
        ui = std::make_unique<test::UiFixture>(definition);
        AppController& c = ui->controller();
        // Written before loadState() below reads it. With no text no file is written, and the
        // program starts with no recorded state.
        if (!stateText.empty())
            test::write_file(run(c.fileStore().dataFolder()) / "sync-state.json.json", stateText);
        // "k" is 32 bytes of 7. A test that encrypts items for the service has to use the same
        // bytes, or the client can't open them.
        if (on)
            storage->values["vm.sync.v1"] = R"({"k":")" + base64_encode(Bytes(32, 7)) + R"(","m":")" +
                                            base64_encode(Bytes(32, 9)) + R"("})";
        // Set before syncClient() is first asked for below. The client it makes talks to the fake
        // service through the fixture's transport and keeps its keys in the fixture's storage,
        // where the tests can look at them.
        c.syncClientFactory = [this](AppController& controller) -> std::unique_ptr<SyncEngine> {
            SyncClientSetup setup;
            setup.transport = transport;
            setup.baseAddress = "https://sync.test/api/sync/";
            setup.checkText = test::testCheckText;
            setup.secureStorage = storage;
            return std::make_unique<SyncClient>(controller.fileStore(), std::move(setup));
        };
        // The state is loaded before the settings page is opened, so the page is built from it.
        run(c.syncClient()->loadState());
        HomeShell* shell = ui->root().shell();
        // Settings is the last destination, whatever their number: with five of them, index 4 is
        // selected.
        shell->select(int(shell->destinations().size()) - 1);
        settle();
    }
    // Works while the settings page is the selected one. The section is looked up at each call and
    // not kept, so a test can ask again after a restart or a change of language.
    SyncScreen& screen() {
        auto* page = dynamic_cast<SettingsScreen*>(ui->root().shell()->page());
        EXPECT_NE(page, nullptr);
        return *page->syncScreen();
    }
    // Gives an empty text when no snack bar is showing, so a test can wait for a message or check
    // that there is none.
    QString snack() {
        SnackBar* bar = SnackBar::current(&ui->root());
        return bar ? bar->message() : QString();
    }
    // The click that opens the dialog returns while it is still open, so the tests find it as the
    // application's modal widget. The result is null when no dialog is open or when it is of
    // another type.
    SyncPasswordDialog* dialog() {
        return dynamic_cast<SyncPasswordDialog*>(QApplication::activeModalWidget());
    }
    // Keeps the event loop running until the condition holds, for at most 10 seconds. Running out
    // of time is recorded as a failure but doesn't end the test, so the checks after it still run.
    void waitUntil(const std::function<bool()>& done) {
        EXPECT_TRUE(QTest::qWaitFor(done, 10'000));
        settle();
    }
};

// Buttons of the other state don't exist and come back as null, while the error line is there but
// hidden. That is why one is compared with nullptr and the other asked whether it is visible.
TEST_F(SyncPanel, OffShowsTheIntroductionAndTurnOnSync) {
    SyncScreen& s = screen();
    EXPECT_EQ(test::children_of<TextView>(&s).front()->text(), "Sync between your devices");
    ASSERT_NE(s.turnOnButton(), nullptr);
    EXPECT_EQ(s.turnOnButton()->text(), "Turn on sync");
    EXPECT_EQ(s.turnOnButton()->kind(), AppButton::Kind::main);
    EXPECT_EQ(s.turnOnButton()->iconName(), "sync");
    EXPECT_EQ(s.syncNowButton(), nullptr);
    EXPECT_FALSE(s.errorLine()->isVisible());
}

TEST_F(SyncPanel, OffWithARecordedErrorShowsItInTheErrorColour) {
    // The state has no "on", which counts as off: the error has to appear together with the button
    // that turns sync on.
    start(
        R"({"error":"The sync password was changed on another device. Turn sync on again with the new password."})");
    SyncScreen& s = screen();
    ASSERT_NE(s.errorLine(), nullptr);
    EXPECT_TRUE(s.errorLine()->isVisible());
    EXPECT_EQ(s.errorLine()->text(),
              "The sync password was changed on another device. Turn sync on again with the new password.");
    // Compared with the theme the section itself uses, not with a fixed colour, so a change of
    // palette doesn't break the test.
    EXPECT_EQ(s.errorLine()->textColour(), theme_of(&s).scheme.error);
    EXPECT_NE(s.turnOnButton(), nullptr);
}

TEST_F(SyncPanel, StatusLineWhileOn) {
    // Built in local time, as the status line shows it, so the expected 21:05 doesn't depend on
    // the machine's time zone. Twelve hours earlier gives 09:05, which also checks the leading
    // zero.
    const qint64 evening = QDateTime(QDate(2026, 3, 5), QTime(21, 5)).toMSecsSinceEpoch();
    // The cases are: on but not yet synced, so without a time; two times of day; and an error,
    // which takes the place of the whole "Sync is on" sentence even though "last" is set.
    struct Case {
        std::string state;
        QString line;
    } cases[] = {
        {R"({"on":true,"v":"x"})", "Sync is on."},
        {R"({"on":true,"last":)" + std::to_string(evening) + "}", "Sync is on. Last synced 21:05."},
        {R"({"on":true,"last":)" + std::to_string(evening - 12 * 3600 * 1000) + "}",
         "Sync is on. Last synced 09:05."},
        {R"({"on":true,"last":1,"error":"No connection. Sync will try again later."})",
         "No connection. Sync will try again later."},
    };
    // Each case restarts the program, since the state is read from its file at the start.
    for (const Case& c : cases) {
        start(c.state, true);
        SyncScreen& s = screen();
        ASSERT_NE(s.statusLine(), nullptr) << c.state;
        EXPECT_EQ(s.statusLine()->text(), c.line);
        EXPECT_EQ(s.syncNowButton()->text(), "Sync now");
        EXPECT_EQ(s.syncNowButton()->kind(), AppButton::Kind::main);
        EXPECT_EQ(s.turnOffButton()->text(), "Turn off on this device");
        EXPECT_EQ(s.newPasswordButton()->text(), "Forgot the password? Set a new one");
        EXPECT_EQ(s.newPasswordButton()->kind(), AppButton::Kind::text);
        EXPECT_EQ(s.turnOnButton(), nullptr);
    }
}

TEST_F(SyncPanel, ASyncThatCouldNotOpenEverythingSaysHowMuch) {
    // None, one and several: no notice at all, the singular sentence, and the plural with its
    // number.
    for (int n : {0, 1, 4}) {
        start(R"({"on":true,"last":1,"unopened":)" + std::to_string(n) + "}", true);
        const QStringList lines = sync_notices(ui->controller());
        EXPECT_EQ(lines.size(), n ? 1 : 0);
        EXPECT_EQ(screen().notices()->isVisible(), n > 0);
        if (n == 1) {
            // value(0) gives an empty text for an empty list, so a missing notice fails the
            // comparison instead of ending the program.
            EXPECT_EQ(lines.value(0),
                      "One change from the sync service could not be opened in the last sync.");
        } else if (n == 4) {
            EXPECT_EQ(lines.value(0),
                      "4 changes from the sync service could not be opened in the last sync.");
        }
        // Changes that couldn't be opened don't make the sync a failed one: the status line still
        // gives the time of the last sync. The time itself is left out of the comparison, as
        // "last" is 1 here, a millisecond after the epoch.
        EXPECT_TRUE(screen().statusLine()->text().startsWith("Sync is on. Last synced "))
            << "the cycle itself ended";
    }
}

// Two devices booked offline: the same numbers, and one evening of one hall twice.
TEST_F(SyncPanel, RecordsBroughtTogetherAgainstTheRulesAreNamedInPairsUntilMended) {
    // The program from SetUp is taken down before its definition is replaced, and the next one is
    // started with the hall's.
    ui.reset();
    definition = hall_definition();
    start(R"({"on":true,"v":null,"joined":true,"cursor":0,"shadow":{}})", true);
    // The same account that the service's space below is filed under; without the match the sync
    // wouldn't meet the other device's bookings.
    storage->values["vm.account.v1"] = test::testAccount;
    AppController& c = ui->controller();
    // All bookings are for hall h1, so the date and the slot alone decide whether two of them take
    // the same evening.
    const auto booking = [](const std::string& customer, const std::string& number, const std::string& date,
                            const std::string& slot) {
        return json::object{
            {"customer", customer}, {"phone", "0300 1234567"}, {"hall", "h1"},     {"date", date},
            {"slot", slot},         {"guests", 100},           {"number", number}, {"status", "Confirmed"}};
    };
    // Asha's dinner meets Ravi's full day of the same date below. The slots differ by name, but a
    // full day takes in the dinner, so the pair breaks two rules: the same number and the same
    // evening.
    c.store().putRecord(Record{"bookings", "l1", booking("Asha", "BK-0001", "2026-03-05", "Dinner")});
    // Local bookings 2 to 7 fall on 2 to 7 April and the remote ones on the same days of May, so
    // these pairs share a number and nothing else.
    for (int i = 2; i <= 7; ++i)
        c.store().putRecord(Record{"bookings", "l" + std::to_string(i),
                                   booking("Local " + std::to_string(i), "BK-000" + std::to_string(i),
                                           "2026-04-0" + std::to_string(i), "Lunch")});
    // The other device's bookings, as the service holds them, and one item nobody can open.
    test::FakeSyncService::Space& space = service.spaces[std::string(test::testAccount) + "\ntessaly"];
    Key256 key;
    key.fill(7); // the keys the program starts with here
    // Stores a booking as another device would have sent it: the values as JSON text inside an
    // envelope that names the record, encrypted with the shared key. The space's counter is raised
    // before use, so each item gets a number higher than the one before.
    const auto put = [&space, &key](const std::string& id, const json::object& values) {
        const std::string envelope =
            to_json_text(json::object{{"key", "bookings/" + id}, {"json", to_json_text(values)}, {"rev", 5}});
        space.items[id] = {id, 5, false, encrypt_blob(platform_crypto(), key, envelope), ++space.seq};
    };
    put("r1", booking("Ravi", "BK-0001", "2026-03-05", "Full day"));
    for (int i = 2; i <= 7; ++i)
        put("r" + std::to_string(i), booking("Remote " + std::to_string(i), "BK-000" + std::to_string(i),
                                             "2026-05-0" + std::to_string(i), "Lunch"));
    // This text can't be decrypted. It has to be counted as one unopened change and must not keep
    // the other seven items from arriving.
    space.items["bad"] = {"bad", 1, false, "not a blob", ++space.seq};

    screen().syncNowButton()->click();
    waitUntil([&] { return !c.syncing(); });
    QStringList shown;
    for (TextView* line : screen().notices()->findChildren<TextView*>())
        shown << line->text();
    // There are eight clashes: seven shared numbers and one double booking. Five are named, and
    // the last line counts the other three: BK-0006, BK-0007 and the double booking. The line
    // about the unopened change stands outside that limit.
    EXPECT_EQ(shown, QStringList({"One change from the sync service could not be opened in the last sync.",
                                  "Two bookings have the number BK-0001: Asha and Ravi.",
                                  "Two bookings have the number BK-0002: Local 2 and Remote 2.",
                                  "Two bookings have the number BK-0003: Local 3 and Remote 3.",
                                  "Two bookings have the number BK-0004: Local 4 and Remote 4.",
                                  "Two bookings have the number BK-0005: Local 5 and Remote 5.",
                                  "And 3 more like these."}));
    for (TextView* line : screen().notices()->findChildren<TextView*>())
        EXPECT_EQ(line->textColour(), theme_of(line).scheme.error);
    // Seven local and seven remote bookings: a clash is reported, but neither side is dropped,
    // merged or renumbered.
    EXPECT_EQ(c.store().tableRecords("bookings").size(), 14u) << "nothing is changed about them";
    EXPECT_EQ(c.store().recordById("bookings", "r1")->textValue("number"), "BK-0001");

    // Mended one by one, each leaves the list; the double booking is named by number and customer.
    for (int i = 2; i <= 7; ++i) {
        // Works on a copy and saves it through the controller. r2 becomes BK-0012 and so on up to
        // r7 with BK-0017, numbers that no other booking has.
        Record mended = *c.store().recordById("bookings", "r" + std::to_string(i));
        mended.values["number"] = "BK-00" + std::to_string(10 + i);
        run(c.saveRecord(mended));
    }
    settle();
    // With two clashes left the limit of five isn't reached, so the double booking now gets its
    // own line. Asha and Ravi still share a number, hence BK-0001 twice in it.
    EXPECT_EQ(sync_notices(c),
              QStringList({"One change from the sync service could not be opened in the last sync.",
                           "Two bookings have the number BK-0001: Asha and Ravi.",
                           "BK-0001 Asha and BK-0001 Ravi book the same hall for the same date and slot."}));
    // One save ends both clashes: the new number ends the first, and a cancelled booking no longer
    // takes the evening. The line about the unopened change stays, as it tells of the last sync
    // and not of the records.
    Record ravi = *c.store().recordById("bookings", "r1");
    ravi.values["number"] = "BK-0020";
    ravi.values["status"] = "Cancelled";
    run(c.saveRecord(ravi));
    settle();
    EXPECT_EQ(sync_notices(c),
              QStringList({"One change from the sync service could not be opened in the last sync."}));
}

TEST_F(SyncPanel, SyncNowIsDisabledWhileItRunsAndStartsOneRun) {
    start(R"({"on":true,"v":null})", true);
    storage->values["vm.account.v1"] = test::testAccount;
    // The service holds this account's space, with a verifier that the keys above don't match:
    // it doesn't matter here, the state's "v" is null.
    transport->delay = std::chrono::milliseconds(50);
    // Every answer is replaced by an empty success, so the run ends well without moving any
    // records. The delay above holds it open long enough for the checks after settle() to see it
    // running.
    service.tamper = [](const std::string& operation, SyncHttpAnswer& answer) {
        answer = {200, operation == "push" ? R"({"accepted":[]})" : R"({"items":[]})"};
    };
    SyncScreen& s = screen();
    // Two clicks in a row: the second must not start another run, which the single pull counted
    // below confirms.
    s.syncNowButton()->click();
    s.syncNowButton()->click();
    settle();
    EXPECT_TRUE(ui->controller().syncing());
    // The same section is used before, during and after the run, so its line and button have to
    // change in place.
    EXPECT_EQ(s.statusLine()->text(), "Syncing…");
    EXPECT_FALSE(s.syncNowButton()->isEnabled());
    waitUntil([&] { return !ui->controller().syncing(); });
    // Pulls are counted at the transport, by address, since each run asks for the service's
    // changes: a second run would make it two.
    EXPECT_EQ(std::count(transport->addresses.begin(), transport->addresses.end(),
                         "https://sync.test/api/sync/pull"),
              1);
    EXPECT_TRUE(s.syncNowButton()->isEnabled());
    EXPECT_TRUE(s.statusLine()->text().startsWith("Sync is on. Last synced "))
        << s.statusLine()->text().toStdString();
}

TEST_F(SyncPanel, ConfirmedDialogTurnsSyncOnAndSaysSo) {
    screen().turnOnButton()->click();
    settle();
    SyncPasswordDialog* d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titleView()->text(), "Turn on sync");
    EXPECT_EQ(d->confirmButton()->text(), "Turn on");
    EXPECT_EQ(d->cancelButton()->text(), "Cancel");
    EXPECT_EQ(d->passwordField()->echoMode(), QLineEdit::Password);
    // No account has been stored yet, so there is nothing to offer. The dialog for a new password
    // further down starts with the account filled in.
    EXPECT_TRUE(d->accountField()->text().isEmpty());
    // The button stays disabled while the dialog is open, so the flow can't be started twice.
    EXPECT_FALSE(screen().turnOnButton()->isEnabled()) << "while the flow runs";
    d->accountField()->setText(test::testAccount);
    d->passwordField()->setText(test::testPassword);
    d->confirmButton()->click();
    // The message comes at the end of the flow, after the requests to the service, so waiting for
    // it also waits for those.
    waitUntil([&] { return snack() == "Sync is on."; });
    EXPECT_TRUE(ui->controller().isSyncOn());
    EXPECT_EQ(dialog(), nullptr);
    ASSERT_NE(screen().turnOffButton(), nullptr);
    EXPECT_TRUE(screen().statusLine()->text().startsWith("Sync is on. Last synced "));
    EXPECT_EQ(storage->values["vm.account.v1"], test::testAccount);

    // A new password: the other dialog, with the account offered again.
    screen().newPasswordButton()->click();
    settle();
    d = dialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->titleView()->text(), "Set a new sync password");
    EXPECT_EQ(d->confirmButton()->text(), "Set new password");
    EXPECT_EQ(d->accountField()->text(), test::testAccount);
    d->passwordField()->setText("a new password");
    QTest::keyClick(d->passwordField(), Qt::Key_Return);                  // Enter confirms
    waitUntil([&] { return screen().newPasswordButton()->isEnabled(); }); // the flow has ended
    // Turning sync on has already sent an "init", so the search runs from the newest request back:
    // the one that set the new password is the one that must carry "reset".
    auto lastInit = std::find_if(service.requests.rbegin(), service.requests.rend(),
                                 [](const auto& r) { return r.first == "init"; });
    EXPECT_EQ(lastInit->second.at("reset"), true);
}

TEST_F(SyncPanel, CancelledDialogLeavesSyncOffWithoutASnackBar) {
    // Both ways out run in the same program, so the second round also shows that the button works
    // again after a cancelled dialog.
    for (bool escape : {false, true}) {
        screen().turnOnButton()->click();
        settle();
        SyncPasswordDialog* d = dialog();
        ASSERT_NE(d, nullptr);
        // A password is typed first, so that the empty request list below shows that leaving the
        // dialog sends nothing, even when a field is filled in.
        d->passwordField()->setText(test::testPassword);
        if (escape)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->cancelButton()->click();
        // The button may be missing for a moment, so its existence is checked before its state.
        waitUntil([&] { return screen().turnOnButton() && screen().turnOnButton()->isEnabled(); });
        EXPECT_EQ(dialog(), nullptr);
        EXPECT_FALSE(ui->controller().isSyncOn());
        EXPECT_EQ(snack(), QString());
        EXPECT_TRUE(service.requests.empty());
    }
}

TEST_F(SyncPanel, EnablingFailuresShowTheirSentence) {
    screen().turnOnButton()->click();
    settle();
    dialog()->accountField()->setText(test::testAccount);
    // Five characters, below the minimum of eight, so the flow ends with a sentence instead of
    // turning sync on.
    dialog()->passwordField()->setText("short");
    dialog()->confirmButton()->click();
    waitUntil([&] { return !snack().isEmpty(); });
    EXPECT_EQ(snack(), "Use at least 8 characters.");
    EXPECT_FALSE(ui->controller().isSyncOn());
    EXPECT_NE(screen().turnOnButton(), nullptr);

    // Translated when shown.
    run(set_ui_language("ar"));
    settle();
    screen().turnOnButton()->click();
    settle();
    ASSERT_NE(dialog(), nullptr);
    EXPECT_EQ(dialog()->layoutDirection(), Qt::RightToLeft);
    dialog()->accountField()->setText(test::testAccount);
    dialog()->passwordField()->setText("short");
    dialog()->confirmButton()->click();
    // The English message from the first attempt may still be showing, so the wait has to rule it
    // out as well as an empty text.
    waitUntil([&] { return !snack().isEmpty() && snack() != "Use at least 8 characters."; });
    EXPECT_EQ(snack().toStdString(), translate("Use at least 8 characters."));
    // Needed next to the check above, which would also pass if the sentence had no translation and
    // came back in English.
    EXPECT_NE(snack(), "Use at least 8 characters.");
    // The language is set for the whole process and not for one program, so it is put back for the
    // tests that compare English sentences.
    run(set_ui_language("en"));
}

TEST_F(SyncPanel, TurnOffReturnsToTheOffBlock) {
    // Starts with keys in the storage as well as the state, so that there is something to turn
    // off. Turning off concerns this device alone, hence the check that the service hears nothing.
    start(R"({"on":true,"v":"x","last":5})", true);
    ASSERT_NE(screen().turnOffButton(), nullptr);
    screen().turnOffButton()->click();
    waitUntil([&] { return screen().turnOnButton() != nullptr; });
    EXPECT_FALSE(ui->controller().isSyncOn());
    EXPECT_EQ(service.requests.size(), 0u) << "nothing is sent to the service";
}

} // namespace
} // namespace tessaly
