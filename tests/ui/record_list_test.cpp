/*
 * Drives the record list screen inside the home shell, on the events and rooms tables of the venue
 * definition, and checks it against what a user would see. A test usually seeds records through
 * the fixture, which saves and settles, then takes the screen from the shell and reads its model,
 * its widgets or the focus. Edits, deletions and a replaced store go through the controller, so
 * the list learns of them by notification. File dialogs are scripted: answers are queued before
 * the action that asks for them. The last test leaves the screen out and compares two ways of
 * preparing the search.
 */
#include "platform/file_dialogs.h"
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/ui/record_pages_fixture.h"
#include "ui/dashboard/hero_card.h"
#include "ui/editor/record_editor_page.h"
#include "ui/records/record_detail_page.h"
#include "ui/records/record_list_controls.h"
#include "ui/records/record_list_model.h"
#include "ui/records/record_list_screen.h"
#include "ui/records/record_list_view.h"
#include "ui/root/root_app.h"
#include "ui/shell/home_shell.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/text_view.h"

#include <QAbstractItemModelTester>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// The venue business, its events listed newest first.
AppDefinition events_newest_first() {
    AppDefinition d = venue_definition();
    // Table 0 is events. The rooms keep the order in which they were added, so both orders can be
    // tested on one definition.
    d.tables[0].newestFirst = true;
    return d;
}

class RecordList : public ::testing::Test {
protected:
    // Runs once the members are built, so the scripted dialogs exist by then. TearDown takes them
    // out while the members are still alive.
    void SetUp() override { set_file_dialogs(dialogs); }
    void TearDown() override { set_file_dialogs(nullptr); }

    // Destination 1 is the events list and 2 the rooms list. The result is null when the page
    // shown there is of another type.
    RecordListScreen* open(int destination) {
        f.ui().root().shell()->select(destination);
        settle();
        return dynamic_cast<RecordListScreen*>(f.ui().root().shell()->page());
    }
    RecordListScreen* events() { return open(1); }
    std::string room(const std::string& name) { return f.add("rooms", {{"name", name}}); }
    // The prefix numbers the events as they are added: the second one is titled EV-0002, which the
    // search cases and the row titles rely on.
    std::string event(json::object values) { return f.add("events", std::move(values), "EV-"); }
    // The customers of the rows, in row order.
    static std::vector<std::string> customers(RecordListScreen* screen, AppController& controller) {
        // Goes from row to id to stored record instead of reading the row's text, so the result
        // doesn't depend on language or layout. The record behind each row must still be in the
        // store, since the lookup is dereferenced directly.
        std::vector<std::string> out;
        RecordListModel* model = screen->model();
        for (int row = 0; row < model->rowCount(); ++row)
            out.push_back(
                controller.store().recordById("events", model->recordId(row))->textValue("customer"));
        return out;
    }
    // Matches the stored value behind an entry, not its label, so it works in any language. An
    // empty value picks "All" and thereby lifts the filter; a value that isn't offered leaves the
    // filter as it was.
    static void pickFilter(RecordListScreen* screen, const std::string& value) {
        FilterDropDown* filter = screen->filterBox();
        for (int i = 0; i < filter->count(); ++i)
            if (filter->itemData(i).toString().toStdString() == value) filter->setCurrentIndex(i);
    }

    // Has to stand before the fixture: members are built in the order of their declaration, and
    // the fixture's constructor reads the definition through the pointer it gets.
    AppDefinition definition = events_newest_first();
    RecordPagesFixture f{{1280, 720}, &definition};
    std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
};

TEST_F(RecordList, EachTableItsOwnScreenWithTheToolRow) {
    RecordListScreen* list = events();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->tableKey(), "events");
    EXPECT_EQ(list->searchBox()->placeholderText(), "Search events");
    EXPECT_EQ(list->searchBox()->width(), SearchBox::boxWidth);
    EXPECT_EQ(list->newButton()->text(), "New event");
    EXPECT_EQ(list->moreButton()->toolTip(), "More");
    ASSERT_EQ(list->moreMenu()->actions().size(), 2);
    EXPECT_EQ(list->moreMenu()->actions()[0]->text(), "Import from CSV or Excel");
    EXPECT_EQ(list->moreMenu()->actions()[0]->data().toString(), "import");
    EXPECT_EQ(list->moreMenu()->actions()[1]->text(), "Export CSV");
    EXPECT_EQ(list->moreMenu()->actions()[1]->data().toString(), "export");
    // The filter is on the first choice field: "All", then its choices.
    ASSERT_NE(list->filterBox(), nullptr);
    // Label and stored value are compared as pairs, since the two part ways once the labels are
    // translated.
    std::vector<std::pair<QString, QString>> entries;
    for (int i = 0; i < list->filterBox()->count(); ++i)
        entries.emplace_back(list->filterBox()->itemText(i), list->filterBox()->itemData(i).toString());
    EXPECT_EQ(entries, (std::vector<std::pair<QString, QString>>{
                           {"All", ""}, {"Tentative", "Tentative"}, {"Confirmed", "Confirmed"}}));
    EXPECT_LE(list->filterBox()->width(), FilterDropDown::maxBoxWidth);

    // A search typed here does not follow to another table, nor back.
    list->searchBox()->setText("anna");
    RecordListScreen* rooms = open(2);
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(rooms->tableKey(), "rooms");
    EXPECT_EQ(rooms->filterBox(), nullptr); // no choice field
    EXPECT_EQ(rooms->newButton()->text(), "New room");
    EXPECT_TRUE(events()->searchBox()->text().isEmpty());
}

TEST_F(RecordList, SearchAndFilterRules) {
    const std::string garden = room("Garden room");
    event({{"customer", "Anna Berg"}, {"room", garden}, {"date", "2026-03-05"}, {"status", "Confirmed"}});
    event({{"customer", "Bob Stone"}, {"status", "Tentative"}, {"total", 1500}});
    event({{"customer", "Zed"}, {"status", "Tentative"}});
    // A language in which the choices read otherwise: the search finds what is shown, the filter
    // compares what is stored.
    Translations::instance().translationTable = {{"Confirmed", "Bestätigt"}, {"Tentative", "Vorläufig"}};
    Translations::instance().currentLanguage.set("de");
    settle();

    RecordListScreen* list = events();
    struct Case {
        const char* search;
        const char* filter;
        std::vector<std::string> shown;
    };
    // An empty search or filter lets everything through; with both set a record must pass both.
    // Thus "b" alone would find Anna Berg and Bob Stone, but Anna is Confirmed, so together with
    // "Tentative" only Bob is left.
    const std::vector<Case> cases = {
        {"", "", {"Zed", "Bob Stone", "Anna Berg"}}, // newest first
        {"anna", "", {"Anna Berg"}},
        {"ANNA", "", {"Anna Berg"}},
        {"ber", "", {"Anna Berg"}},            // inside a word
        {" ", "", {"Bob Stone", "Anna Berg"}}, // one blank: Zed shows no blank anywhere
        {"garden", "", {"Anna Berg"}},         // a reference, by its title
        {"ev-0002", "", {"Bob Stone"}},        // the number, as the title
        {"rs 1,500", "", {"Bob Stone"}},       // money as shown
        {"05 mar", "", {"Anna Berg"}},         // a date as shown
        {"bestät", "", {"Anna Berg"}},         // a choice by its translated text
        {"confirmed", "", {}},                 // ... not by the stored one
        {"", "Confirmed", {"Anna Berg"}},      // the filter compares the stored text
        {"", "Tentative", {"Zed", "Bob Stone"}},
        {"b", "Tentative", {"Bob Stone"}},
        {"anna", "Tentative", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("search \"") + c.search + "\", filter \"" + c.filter + "\"");
        // Nothing settles between the input and the checks, so the list has to answer at once. The
        // screen is reused, and each case starts from the rows that the previous one left.
        list->searchBox()->setText(QString::fromUtf8(c.search));
        pickFilter(list, c.filter);
        EXPECT_EQ(customers(list, f.controller()), c.shown);
        // Checked in both directions: the empty state must be there without rows and must be gone
        // as soon as there is one.
        EXPECT_EQ(list->emptyState() != nullptr, c.shown.empty());
    }
    // The filter shows the choices translated.
    EXPECT_EQ(list->filterBox()->itemText(2), QString::fromUtf8("Bestätigt"));
}

TEST_F(RecordList, OrdersNewestFirstOrAsAddedAndEditingMovesNothing) {
    for (const char* name : {"First", "Second", "Third"}) {
        event({{"customer", name}});
        room(name);
    }
    EXPECT_EQ(customers(events(), f.controller()), (std::vector<std::string>{"Third", "Second", "First"}));
    // Row 1 of three is the middle one. An edit that counted as new would move it to the top,
    // giving "Second, edited" before "Third". The record is a copy, so the store changes only
    // through the save.
    Record second = *f.store().recordById("events", events()->model()->recordId(1));
    second.values["customer"] = "Second, edited";
    run(f.controller().saveRecord(second));
    settle();
    EXPECT_EQ(customers(events(), f.controller()),
              (std::vector<std::string>{"Third", "Second, edited", "First"}));

    RecordListScreen* rooms = open(2);
    std::vector<QString> titles;
    for (int row = 0; row < rooms->model()->rowCount(); ++row)
        titles.push_back(rooms->model()->rowAt(row).title);
    EXPECT_EQ(titles, (std::vector<QString>{"First", "Second", "Third"}));
}

TEST_F(RecordList, EmptyStates) {
    RecordListScreen* list = events();
    // A failed ASSERT leaves only this lambda, which must return void for that; the test itself
    // goes on with its next step.
    auto shows = [&](const QString& title, const QString& text) {
        settle();
        ASSERT_NE(list->emptyState(), nullptr);
        EXPECT_FALSE(list->list()->isVisible());
        EXPECT_EQ(list->emptyState()->titleView()->text(), title);
        EXPECT_EQ(list->emptyState()->textView()->text(), text);
    };
    shows("No events yet", "Add your first one with the New button.");
    list->searchBox()->setText("zzz"); // an empty table says so whatever the search
    shows("No events yet", "Add your first one with the New button.");

    // The search still reads "zzz", so the first record turns an empty table into one without
    // matches.
    event({{"customer", "Anna"}, {"status", "Tentative"}});
    shows("No matches", "Try another search.");
    list->searchBox()->clear();
    settle();
    EXPECT_EQ(list->emptyState(), nullptr);
    EXPECT_TRUE(list->list()->isVisible());
    pickFilter(list, "Confirmed"); // a filter that hides every record
    shows("No matches", "Try another search.");
    // The last record goes while none is shown: the table is empty now.
    run(f.controller().deleteRecord(f.store().recordsOf("events").front()));
    shows("No events yet", "Add your first one with the New button.");
}

TEST_F(RecordList, ALanguageChangeRelabelsTheScreenAndKeepsTheSearch) {
    event({{"customer", "Anna"}, {"status", "Confirmed"}});
    RecordListScreen* list = events();
    list->searchBox()->setText("ann");
    // The placeholder {what} takes the table's label, which is translated too: "Search {what}"
    // with "Events" becomes "Suche in Veranstaltungen".
    Translations::instance().translationTable = {
        {"Search {what}", "Suche in {what}"}, {"Events", "Veranstaltungen"}, {"All", "Alle"}};
    Translations::instance().currentLanguage.set("de");
    settle();
    EXPECT_EQ(f.ui().root().shell()->page(), list); // the same screen, relabelled
    EXPECT_EQ(list->searchBox()->placeholderText(),
              "Suche in Veranstaltungen"); // German nouns keep their capital
    EXPECT_EQ(list->searchBox()->text(), "ann");
    EXPECT_EQ(list->filterBox()->itemText(0), "Alle");
    EXPECT_EQ(list->model()->rowCount(), 1);
}

TEST_F(RecordList, RowsWithABadgeOrAChevron) {
    const std::string garden = room("Garden room");
    event({{"customer", "Anna Berg"}, {"room", garden}, {"date", "2026-03-05"}, {"status", "Confirmed"}});
    event({{"customer", "Bob Stone"}, {"status", "Tentative"}, {"total", 1500}});
    RecordListModel* model = events()->model();
    // Newest first, so Bob, added last, is row 0. He has no room and no date, and both parts
    // vanish from the summary together with their separators.
    const RecordRow& bob = model->rowAt(0);
    EXPECT_EQ(bob.title, "EV-0002");
    EXPECT_EQ(bob.summary, QString::fromUtf8("Bob Stone \u00B7 Total: Rs 1,500")); // no empty parts
    EXPECT_FALSE(bob.badge); // the badge function gives nothing: a chevron
    const RecordRow& anna = model->rowAt(1);
    EXPECT_EQ(anna.summary,
              QString::fromUtf8("Anna Berg \u00B7 Garden room \u00B7 05 Mar 2026 \u00B7 Total: Rs 0"));
    ASSERT_TRUE(anna.badge);
    EXPECT_EQ(anna.badge->label, "Confirmed");
    EXPECT_FALSE(open(2)->model()->rowAt(0).badge); // a table without a badge function
}

// Records the model tester's complaints, which it gives as warnings.
class TesterComplaints {
public:
    // Qt has one message handler for the whole process. The previous one is kept and put back by
    // the destructor, so the capture lasts as long as the object.
    TesterComplaints() { previous_ = qInstallMessageHandler(&TesterComplaints::handle); }
    ~TesterComplaints() { qInstallMessageHandler(previous_); }
    // Static because the handler is a plain function without an object to write to. The list
    // therefore outlives each instance, and a test clears it before use.
    static std::vector<std::string>& all() {
        static std::vector<std::string> complaints;
        return complaints;
    }

private:
    // The tester marks a broken rule with "FAIL" in its message. Other messages are dropped and
    // not passed on to the previous handler.
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& message) {
        if (type != QtDebugMsg && message.contains("FAIL")) all().push_back(message.toStdString());
    }
    QtMessageHandler previous_;
};

TEST_F(RecordList, TheModelKeepsQtsRulesThroughSearchesSavesAndChanges) {
    TesterComplaints complaints;
    TesterComplaints::all().clear();
    RecordListScreen* list = events();
    // Checks the model's signals from here on. Warning mode reports a broken rule as a message
    // instead of ending the program. Declared after the complaints object, the tester is destroyed
    // first, so the handler is in place for its whole life.
    QAbstractItemModelTester tester(list->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
    // Events 0, 3, 6 and 9 are Confirmed, so the filter below takes rows out at several places and
    // not in one block.
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i)
        ids.push_back(event(
            {{"customer", "Customer " + std::to_string(i)}, {"status", i % 3 ? "Tentative" : "Confirmed"}}));
    // The searches narrow and widen again: "c" and "cu" keep all 12 events, "customer 1" keeps 1,
    // 10 and 11, "customer 11" keeps one, and "zz" keeps none before everything returns. Rows thus
    // go and come at both ends and in between.
    for (const char* search : {"c", "cu", "customer 1", "customer 11", "customer 1", "", "zz", ""})
        list->searchBox()->setText(search);
    pickFilter(list, "Confirmed");
    pickFilter(list, "");
    run(f.controller().deleteRecord(*f.store().recordById("events", ids[4])));
    Record edited = *f.store().recordById("events", ids[5]);
    edited.values["status"] = "Confirmed";
    run(f.controller().saveRecord(edited));
    Translations::instance().currentLanguage.set("de");
    RecordStore replaced; // a restore: a new store in place, in another order
    // The deleted ids[4] is no longer found and is passed over, so 11 records move across, the
    // count expected below. Going from the back turns the row order round.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (const Record* r = f.store().recordById("events", *it)) replaced.putRecord(*r);
    // The assignment changes the contents of the store that the controller already uses, but tells
    // nobody. The notice has to follow before the list is looked at.
    f.store() = std::move(replaced);
    f.controller().notifyListeners({DataChange::Kind::StoreReplaced});
    settle();
    EXPECT_EQ(list->model()->rowCount(), 11);
    // The text after << is evaluated only when the check fails, so front() isn't called on an
    // empty list.
    EXPECT_TRUE(TesterComplaints::all().empty()) << TesterComplaints::all().front();
}

TEST_F(RecordList, ASaveElsewhereChangesRowsWithoutAResetAndKeepsThePlace) {
    std::vector<std::string> ids;
    for (int i = 0; i < 30; ++i)
        ids.push_back(f.store().newId());
    // Written straight to the store with one save at the end, whereas event() would save and
    // settle thirty times.
    for (int i = 0; i < 30; ++i)
        f.store().putRecord(
            Record{"events", ids[std::size_t(i)], {{"customer", "Customer " + std::to_string(i)}}});
    run(f.controller().saveDirtyTables());
    RecordListScreen* list = events();
    RecordListView* view = list->list();
    // With the newest first, row r shows ids[29 - r]: row 10 is ids[19], and ids[25], edited
    // below, is row 4.
    view->setCurrentIndex(list->model()->index(10));
    const std::string current = list->model()->recordId(10);
    view->verticalScrollBar()->setValue(400);
    // Read back because a scroll bar limits a value to its range. Above zero means the list is
    // really scrolled, without which the last comparison would prove nothing.
    const int scrolled = view->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    // The spies start after the list is filled and placed, so they count only what the saves below
    // cause. A model reset would make the view lose its current row.
    QSignalSpy resets(list->model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserted(list->model(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(list->model(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(list->model(), &QAbstractItemModel::dataChanged);

    // An edit elsewhere (a detail page, a sync) redraws the rows.
    Record edited = *f.store().recordById("events", ids[25]);
    edited.values["customer"] = "Renamed";
    run(f.controller().saveRecord(edited));
    settle();
    EXPECT_GE(changed.count(), 1);
    // Only the start is compared, as further parts may follow the customer in the summary.
    EXPECT_EQ(list->model()->rowAt(4).summary.left(7), "Renamed");
    // A new record comes in as one row, a deleted one goes as one.
    Record added = f.controller().newRecord(definition.tables[0], {{"customer", "New one"}});
    run(f.controller().saveRecord(added));
    run(f.controller().deleteRecord(*f.store().recordById("events", ids[0])));
    settle();
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(list->model()->rowCount(), 30);
    // The new record came in at row 0 and pushed the current one from row 10 to 11, while the
    // deleted ids[0] was at the far end. Comparing ids instead of row numbers allows for the
    // shift.
    EXPECT_EQ(list->model()->recordId(view->currentIndex().row()), current);
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    // A save of another table that none of the texts shows changes no row.
    inserted.clear();
    // Events show their room by its title, but none of these has a room, so no text of theirs can
    // change.
    room("Cellar");
    EXPECT_EQ(inserted.count(), 0);
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(RecordList, KeyboardReachesTheListMovesAndOpensARow) {
    for (const char* name : {"Anna", "Bob", "Cara"})
        event({{"customer", name}});
    RecordListScreen* list = events();
    // The application reports a focus widget only for its active window, and that widget is where
    // press() sends its keys.
    f.window().activateWindow();
    list->searchBox()->setFocus(Qt::TabFocusReason);
    settle();
    int tabs = 0;
    // The limit of 8 ends the loop should the focus never get to the list; the ASSERT after it
    // then fails.
    while (QApplication::focusWidget() != list->list() && tabs < 8) {
        press(Qt::Key_Tab);
        ++tabs;
    }
    ASSERT_EQ(QApplication::focusWidget(), list->list());
    EXPECT_EQ(tabs, 4); // the filter, New, More, the list
    // Receiving the focus already makes the first row current, so one press of Down leads to row 1
    // and not to row 0.
    EXPECT_EQ(list->list()->currentIndex().row(), 0);
    press(Qt::Key_Down);
    EXPECT_EQ(list->list()->currentIndex().row(), 1);
    press(Qt::Key_Return);
    settle();
    auto* detail = f.topAs<RecordDetailPage>();
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->tableKey(), "events");
    EXPECT_EQ(detail->recordId(), list->model()->recordId(1));
}

TEST_F(RecordList, NewOpensTheEditorOnANewRecord) {
    RecordListScreen* list = events();
    QTest::mouseClick(list->newButton(), Qt::LeftButton);
    settle();
    ASSERT_NE(f.topAs<RecordEditorPage>(), nullptr);
    EXPECT_FALSE(list->newButton()->isEnabled()); // while the editor is open
    // Opening the editor stores nothing, so leaving it at this point leaves no blank event behind.
    EXPECT_TRUE(f.store().recordsOf("events").empty());
}

TEST_F(RecordList, TheFocusComesBackToNewWhenTheEditorCloses) {
    RecordListScreen* list = events();
    list->newButton()->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(wait_for([&] { return f.topAs<RecordEditorPage>() != nullptr; }));
    settle();
    press(Qt::Key_Escape); // nothing was entered: it leaves without asking
    // Both conditions count: the button is disabled while the editor is open, and a disabled
    // widget can't take the focus.
    ASSERT_TRUE(wait_for([&] { return f.depth() == 0 && list->newButton()->isEnabled(); }));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), list->newButton());
}

TEST_F(RecordList, ImportAndExportFromTheMenu) {
    TempDataHome files;
    const std::string csv = path_to_utf8(files.root() / "events.csv");
    // Three rows follow the header. The middle one has no customer, which gives the two imported
    // and one skipped in the message; Bob comes later in the file than Anna and so is listed above
    // her.
    write_file(files.root() / "events.csv", "Customer,Status\nAnna,Confirmed\n,Tentative\nBob,Tentative\n");
    RecordListScreen* list = events();

    dialogs->openAnswers.push_back(opened_local_file(files.root() / "events.csv"));
    list->moreMenu()->actions()[0]->trigger();
    ASSERT_TRUE(wait_for([&] { return SnackBar::current(&f.window()) != nullptr; }));
    EXPECT_EQ(SnackBar::current(&f.window())->message(),
              "Imported 2 events. 1 row was skipped: 1 without customer.");
    EXPECT_EQ(customers(list, f.controller()), (std::vector<std::string>{"Bob", "Anna"}));
    EXPECT_FALSE(list->busyIndicator()->isVisible());

    // A file known to be too large is refused before it is read.
    dialogs->openAnswers.push_back(OpenedFile{"big.csv", 15'728'641, [] { return std::string(); }});
    // The stated size is 15 * 1024 * 1024 + 1, one byte over 15 MB. The reader would return an
    // empty text, so the refusal can come only from the stated size.
    list->importFile();
    // The first import's message may still be up, so the text is compared and not just the
    // presence of a bar.
    ASSERT_TRUE(wait_for([&] {
        return SnackBar::current(&f.window()) &&
               SnackBar::current(&f.window())->message() == "The file is larger than 15 MB.";
    }));

    // The button is disabled while its operation runs, which moves the keyboard focus on; it
    // comes back to the button afterwards.
    f.window().activateWindow();
    list->moreButton()->setFocus(Qt::TabFocusReason);
    const std::size_t asked = dialogs->openRequests.size();
    list->importFile(); // cancelled: no answer left
    // The button is enabled before the import starts as well, so that alone proves nothing; the
    // count of requests shows that the dialog was really asked for.
    ASSERT_TRUE(wait_for(
        [&] { return dialogs->openRequests.size() == asked + 1 && list->moreButton()->isEnabled(); }));
    settle();
    // Asks the window for its own focus widget, which it keeps even while another window is
    // active.
    EXPECT_EQ(f.window().focusWidget(), list->moreButton());

    dialogs->saveAnswers.push_back(path_to_utf8(files.root() / "out.csv"));
    list->moreMenu()->actions()[1]->trigger();
    // The rows are made off the interface thread while the busy ring shows; it is gone when the
    // save dialog opens.
    EXPECT_TRUE(list->busyIndicator()->isVisible());
    ASSERT_TRUE(wait_for([&] { return dialogs->saveRequests.size() == 1; }));
    EXPECT_FALSE(list->busyIndicator()->isVisible());
    EXPECT_EQ(dialogs->saveRequests[0], "events.csv");
    // Done when the button is back: the file is written by then.
    ASSERT_TRUE(wait_for([&] { return list->moreButton()->isEnabled(); }));
    // The file starts with the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // encoding. The escape ends before "Number" only because N is no hex digit; a heading starting
    // with A to F would need a split literal.
    EXPECT_TRUE(read_file(files.root() / "out.csv").starts_with("\xEF\xBB\xBFNumber,Customer,Room,Date"));
}

TEST_F(RecordList, TheToolRowWrapsInANarrowWindow) {
    event({{"customer", "Anna"}});
    RecordListScreen* list = events();
    // Settles first, so that the layout has run for the current width. Centres are compared
    // because the button and the box may differ in height.
    auto oneLine = [&] {
        settle();
        return list->newButton()->geometry().center().y() == list->searchBox()->geometry().center().y();
    };
    EXPECT_TRUE(oneLine());
    f.ui().resize(520, 600);
    EXPECT_FALSE(oneLine());
    // Both positions are converted to the screen's coordinates before they are compared. The list
    // has to move down for the second line of tools and not lie beneath it.
    const int newBottom = list->newButton()->mapTo(list, QPoint(0, list->newButton()->height())).y();
    EXPECT_GT(list->list()->mapTo(list, QPoint(0, 0)).y(), newBottom);
}

} // namespace
} // namespace tessaly::test

namespace tessaly::test {
namespace {

// The texts are made as the search needs them, or all beforehand in idle moments and then
// searched in one piece: both give the same records, and neither finds text that runs from one
// field into the next.
TEST(RecordListSearch, SameRecordsWhetherTheTextsAreMadeLateOrEarly) {
    AppDefinition definition = events_newest_first();
    TempDataHome home;
    AppController controller(definition, home.root());
    RecordStore& store = controller.store();
    store.putRecord(Record{"rooms", "r1", {{"name", "Cd hall"}}});
    const char* customers[] = {"Ab", "Anna Berg", "", "ZED", "bob stone"};
    // Even numbers are Tentative without a room, odd ones Confirmed in "Cd hall": e1 is Anna Berg
    // and e3 is ZED. The counter goes up only in the last statement, since status and room must
    // use the same value as the id.
    int i = 0;
    for (const char* customer : customers) {
        json::object values{{"customer", customer}, {"status", i % 2 ? "Confirmed" : "Tentative"}};
        if (i % 2) values["room"] = "r1";
        store.putRecord(Record{"events", "e" + std::to_string(i++), values});
    }
    RecordListSearch search(controller, definition.tables[0]);
    struct Case {
        const char* search;
        const char* filter;
    };
    const Case cases[] = {
        {"", ""},  {"a", ""},  {"bc", ""},        {"b", ""},          {"cd", ""},           {"zed", ""},
        {" ", ""}, {"e1", ""}, {"", "Confirmed"}, {"a", "Tentative"}, {"hall", "Confirmed"}};
    std::vector<std::vector<std::string>> late;
    for (const Case& c : cases)
        late.push_back(search.visible(c.search, c.filter).ids);
    EXPECT_EQ(late[0], (std::vector<std::string>{"e4", "e3", "e2", "e1", "e0"})); // the newest first
    EXPECT_EQ(late[5], std::vector<std::string>{"e3"});
    EXPECT_TRUE(late[2].empty()); // "Ab" then "Cd hall": no "bc" in any one text
    // Drops the texts made during the first round, which the second would otherwise find ready.
    search.invalidate();
    // Each call works within a time budget, here one second, and returns true once all texts are
    // made. The loop goes on until then, so the searches below make none themselves.
    while (!search.prepare(std::chrono::microseconds(1'000'000))) {
    }
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].search);
        EXPECT_EQ(search.visible(cases[k].search, cases[k].filter).ids, late[k]);
    }
}

} // namespace
} // namespace tessaly::test
