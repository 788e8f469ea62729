// Saves the sync section and its password dialog as PNG files for looking at: sync off, on,
// with an error, after a sync that brought records together against the rules and could not open
// everything, and both dialogs, in the light and dark themes and in Arabic.
//   sync_screenshots <output folder>

#include "platform/assets.h"
#include "platform/clock.h"
#include "platform/crypto_encoding.h"
#include "platform/secure_storage.h"
#include "platform/system_locales.h"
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

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <cstdio>
#include <cstdlib>

using namespace tessaly;

namespace {

// One state of the section to be pictured. The name becomes part of the file names and also
// decides, for "on", whether the dialog is pictured too.
struct Scene {
    const char* name;
    std::string state; // the sync state document; "" for none
    // Whether keys are put in the storage. It has to agree with "on" in the state text, which is
    // set separately.
    bool on;
    // Syncs first with a service that holds another device's events: one with the number of an
    // event here, and one that can't be opened.
    bool clashes = false;
};

// The space is filed under the account that main() puts in the storage, and the key has to be the
// one stored there as "k". If either differs, the sync finds no events or can't open r1, and the
// picture lacks the notice about the shared number.
void hold_clashing_events(test::FakeSyncService& service, const Key256& key) {
    test::FakeSyncService::Space& space = service.spaces["owner@example.com\ntessaly"];
    const json::object values{{"customer", "Ravi Verma"}, {"date", "2026-03-20"}, {"number", "EV-0001"}};
    const std::string envelope =
        to_json_text(json::object{{"key", "events/r1"}, {"json", to_json_text(values)}, {"rev", 5}});
    space.items["r1"] = {"r1", 5, false, encrypt_blob(platform_crypto(), key, envelope), ++space.seq};
    space.items["r2"] = {"r2", 5, false, "not a blob", ++space.seq};
}

// Waits before taking the picture, so that it doesn't show a half-finished change of theme. A file
// that can't be written is reported on stderr and the run goes on with the next one, without
// changing the exit code.
void save(QWidget& widget, const QString& path) {
    test::settle();
    QTest::qWait(260); // past the theme's fade
    test::settle();
    if (!widget.grab().save(path))
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
    else
        std::printf("%s\n", qPrintable(path));
}

} // namespace

int main(int argc, char** argv) {
    // Has to come before QApplication is built, as that is when Qt picks its platform. A platform
    // already set in the environment is kept, so the program can also be run on a real display.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Tessaly");
    if (argc < 2) {
        std::fprintf(stderr, "usage: sync_screenshots <output folder>\n");
        return 2;
    }
    // Drops all of Qt's messages, so the output is the list of files written. The program's own
    // lines use printf and aren't affected.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    QDir out(QString::fromLocal8Bit(argv[1]));
    out.mkpath(".");
    set_assets_folder(test::source_path("assets"));
    // The clock stands still on 5 March 2026, so pictures from different days can be compared.
    set_app_clock(std::make_shared<FixedClock>(
        Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{5}}));

    // Five past nine on the day the clock stands at, in local time as the status line shows it, so
    // the text is the same in every time zone.
    const qint64 last = QDateTime(QDate(2026, 3, 5), QTime(9, 5)).toMSecsSinceEpoch();
    // The last scene gives no time or notices of its own: both come from the sync that is run for
    // it before the page is opened.
    const Scene scenes[] = {
        {"off", "", false},
        {"off-error",
         R"({"error":"The sync password was changed on another device. Turn sync on again with the new password."})",
         false},
        {"on", R"({"on":true,"last":)" + std::to_string(last) + "}", true},
        {"on-error", R"({"on":true,"last":1,"error":"No connection. Sync will try again later."})", true},
        {"on-notices", R"({"on":true,"v":null,"joined":true,"cursor":0,"shadow":{}})", true, true},
    };
    const AppDefinition definition = test::venue_definition();
    // Two languages, two themes and five scenes make 20 rounds. Each saves the section in two
    // sizes, 40 pictures, and the scenes "off" and "on" add a dialog each, 8 more.
    for (const char* language : {"en", "ar"}) {
        for (bool dark : {false, true}) {
            for (const Scene& scene : scenes) {
                // Storage, program and service are new for each round, so nothing carries over
                // from one scene to the next.
                auto storage = std::make_shared<MemorySecureStorage>();
                if (scene.on)
                    storage->values["vm.sync.v1"] = R"({"k":")" + base64_encode(Bytes(32, 1)) + R"(","m":")" +
                                                    base64_encode(Bytes(32, 2)) + R"("})";
                storage->values["vm.account.v1"] = "owner@example.com";
                test::UiFixture ui(definition, {1280, 720}, dark);
                AppController& controller = ui.controller();
                test::FakeSyncService service;
                if (scene.clashes) {
                    // The same 32 bytes of 1 that are stored as "k" above, so that the client can
                    // open the event r1.
                    Key256 key;
                    key.fill(1);
                    hold_clashing_events(service, key);
                    // Shares the number EV-0001 with the other device's event but not its date, 12
                    // March against 20 March, so the number is the one thing to report.
                    ui.addRecord("events",
                                 {{"customer", "Asha Khan"}, {"date", "2026-03-12"}, {"number", "EV-0001"}});
                }
                if (!scene.state.empty())
                    test::write_file(test::run(controller.fileStore().dataFolder()) / "sync-state.json.json",
                                     scene.state);
                // The storage is held by the factory as a shared pointer, while the service is
                // used by reference and has to exist for as long as the client sends requests.
                controller.syncClientFactory = [storage,
                                                &service](AppController& c) -> std::unique_ptr<SyncEngine> {
                    SyncClientSetup setup;
                    setup.transport = test::transport_to(service);
                    setup.baseAddress = "https://sync.test/api/sync/";
                    setup.checkText = test::testCheckText;
                    setup.secureStorage = storage;
                    return std::make_unique<SyncClient>(c.fileStore(), std::move(setup));
                };
                // The order matters: the state file is written, then loaded, then the sync runs on
                // it, and the page is opened last, so the first picture already shows the result.
                test::run(controller.syncClient()->loadState());
                if (scene.clashes) test::run(controller.syncNow());
                test::run(set_ui_language(language));
                HomeShell* shell = ui.root().shell();
                shell->select(int(shell->destinations().size()) - 1);
                const QString stem =
                    QString("sync-%1-%2-%3").arg(scene.name, language, dark ? "dark" : "light");
                for (QSize size : {QSize(1280, 720), QSize(800, 600)}) {
                    // The same window is resized for the second picture, so the section is
                    // scrolled into view again for each size.
                    ui.resize(size.width(), size.height());
                    // The sync section is the last of the settings page: show it.
                    if (auto* settings = dynamic_cast<SettingsScreen*>(shell->page()))
                        if (auto* scroll = settings->findChild<QScrollArea*>())
                            scroll->ensureWidgetVisible(settings->syncScreen(), 0, 0);
                    save(ui.root(),
                         out.filePath(stem + QString("-%1x%2.png").arg(size.width()).arg(size.height())));
                }
                // Picks the scenes "off", which has no state text, and "on". The other three would
                // open the same two dialogs again.
                if (scene.state.empty() || std::string(scene.name) == "on") {
                    auto* page = dynamic_cast<SettingsScreen*>(shell->page());
                    SyncScreen* screen = page->syncScreen();
                    // The two buttons are cast to their common base because both sides of the
                    // choice need one type. With sync on it opens the dialog for a new password,
                    // otherwise the one that turns sync on.
                    QAbstractButton* button = scene.on
                                                  ? static_cast<QAbstractButton*>(screen->newPasswordButton())
                                                  : static_cast<QAbstractButton*>(screen->turnOnButton());
                    button->click();
                    test::settle();
                    if (auto* dialog = dynamic_cast<SyncPasswordDialog*>(QApplication::activeModalWidget())) {
                        // Filled in so that the picture shows the field in use; the text is masked
                        // there.
                        dialog->passwordField()->setText("secret password");
                        save(*dialog, out.filePath(QString("sync-dialog-%1-%2-%3.png")
                                                       .arg(scene.on ? "new-password" : "turn-on", language,
                                                            dark ? "dark" : "light")));
                        // Leaves the dialog as a cancel would, then gives the flow that opened it
                        // time to end before the program is taken down at the end of the round.
                        dialog->reject();
                        QTest::qWait(50);
                        test::settle();
                    }
                }
                // Back to English, so that each round builds its program in the same language.
                test::run(set_ui_language("en"));
            }
        }
    }
    return 0;
}
