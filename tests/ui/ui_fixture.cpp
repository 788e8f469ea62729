/*
 * Builds what the UI tests run on: a small app definition, and a root view over a controller that
 * has loaded a temporary data folder. The fixture's constructor first sets state shared by the
 * whole program (translations, secure storage, preferred locales, app locale), then starts the
 * controller, then shows the view. Its destructor takes the view and controller down in reverse
 * and resets the language settings, so that one test doesn't colour the next. Changes made through
 * the fixture end in settle(), which lets the widgets catch up before a test looks at them.
 */
#include "tests/ui/ui_fixture.h"

#include "platform/secure_storage.h"
#include "platform/system_locales.h"
#include "records/money_formatter.h"
#include "records/translation.h"
#include "records/update_check.h"
#include "tests/support/async.h"
#include "ui/root/app_locale.h"
#include "ui/root/root_app.h"

#include <QApplication>
#include <QTest>

namespace tessaly::test {

AppDefinition venue_definition(int tiles, bool reports) {
    AppDefinition d;
    d.slug = "tessaly";
    d.title = "Venue";
    d.description = "Rooms and events.";
    d.icon = "celebration";
    d.defaultCurrency = "Rs";

    TableDefinition events;
    events.key = "events";
    events.pluralLabel = "Events";
    events.singularLabel = "Event";
    events.icon = "event";
    events.numberPrefix = "EV-";
    events.fields = {
        {"customer", "Customer", FieldKind::text, true, {}, {}, true},
        {"room", "Room", FieldKind::ref, false, {}, "rooms", true},
        {"date", "Date", FieldKind::date, false, {}, {}, true},
        {"status", "Status", FieldKind::choice, false, {"Tentative", "Confirmed"}},
        {"total", "Total", FieldKind::money},
    };
    events.computedValues = {
        {"Total", [](const Record& r, const RecordStore&) { return r.numberValue("total"); }, true}};
    // A tentative event, or one without a status, gets no badge.
    events.statusBadge = [](const Record& r, const RecordStore&) -> std::optional<Badge> {
        if (r.textValue("status") == "Confirmed") return Badge{"Confirmed", Colour{0x4CAF50}};
        return std::nullopt;
    };

    TableDefinition rooms;
    rooms.key = "rooms";
    rooms.pluralLabel = "Rooms";
    rooms.singularLabel = "Room";
    rooms.icon = "meeting_room";
    rooms.titleField = "name";
    rooms.fields = {{"name", "Name", FieldKind::text, true}};

    TableDefinition notes;
    notes.key = "notes";
    notes.pluralLabel = "Notes";
    notes.singularLabel = "Note";
    notes.icon = "receipt";
    notes.fields = {{"text", "Text", FieldKind::multiline}};

    d.tables = {events, rooms, notes};
    // The first tile has a colour and shows the plain number of events; the others have none and
    // show that number times 1000 as money. With three events, "Figure 1" shows 3 and "Figure 2"
    // the formatted 3000. The index is captured by value because the functions outlive the loop.
    for (int i = 0; i < tiles; ++i) {
        std::optional<Colour> colour;
        if (i == 0) colour = Colour{0x2196F3};
        d.dashboardTiles.push_back({"Figure " + std::to_string(i + 1),
                                    [i](const RecordStore& store, const MoneyFormatter& formatter) {
                                        const RecordTable* events = store.findTable("events");
                                        // A store without an events table counts as zero events.
                                        double n = events ? double(events->size()) : 0;
                                        return i == 0 ? std::to_string(int(n))
                                                      : formatter.formatMoney(n * 1000);
                                    },
                                    colour});
    }
    d.dashboardLists = {{"Upcoming", "No events coming.", [](const RecordStore& store) {
                             std::vector<const Record*> rows;
                             // The records are taken by reference, as the list returns their
                             // addresses and a copy would be gone after its turn of the loop.
                             if (const RecordTable* events = store.findTable("events"))
                                 for (const Record& r : *events)
                                     rows.push_back(&r);
                             return rows;
                         }}};
    if (reports)
        d.reports = {{"Calendar", "Every event.", [](const RecordStore&) { return ReportResult{}; }}};
    d.loadSampleData = [](RecordStore& store) {
        store.tableRecords("rooms").put(Record{"rooms", store.newId(), {{"name", "Garden room"}}});
    };
    return d;
}

namespace {
// No window of a test asks the real download folder: port 1 of this machine refuses at once.
const bool offlineUpdateChecks = [] {
    set_update_source_for_tests("http://127.0.0.1:1/downloads/", nullptr);
    return true;
}();
} // namespace

UiFixture::UiFixture(const AppDefinition& definition, QSize size, bool dark) {
    Translations::instance().reset();
    set_secure_storage(std::make_shared<MemorySecureStorage>()); // no language stored yet
    set_system_preferred_locales(std::vector<std::string>{"en-GB"});
    apply_app_locale("en");
    controller_ = std::make_unique<AppController>(definition, home_.root());
    // Runs to its end before the root view is built, so the view starts on a loaded controller.
    run(controller_->startUp());
    theme_ = std::make_shared<FixedSystemTheme>(dark);
    root_ = std::make_unique<RootApp>(*controller_, theme_);
    root_->resize(size);
    root_->show();
    settle();
}

UiFixture::~UiFixture() {
    // The root view was built on a reference to the controller, so it has to go first.
    root_.reset();
    controller_.reset();
    Translations::instance().reset();
    apply_app_locale("en");
    set_system_preferred_locales(std::nullopt);
    // Runs the deletions that closing the view may have put off, so they don't reach into the next
    // test.
    settle();
}

void UiFixture::resize(int width, int height) {
    root_->resize(width, height);
    settle();
}

void UiFixture::addRecord(const std::string& table, json::object values) {
    RecordStore& store = controller_->store();
    store.putRecord(Record{table, store.newId(), std::move(values)});
    // Writing to the store directly doesn't go through the controller, so its listeners are told
    // here.
    controller_->notifyListeners();
    settle();
}

void settle() {
    // Deferred deletions are sent by name because processEvents() leaves them waiting when no
    // event loop is running. Handling one event can post another, such as a layout request after a
    // deletion, hence several rounds. Timers and network replies aren't waited for; tests that
    // need those use qWait or qWaitFor.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

} // namespace tessaly::test
