/*
 * Tests the record editor page and the quick form, from the text typed into a field to the value
 * handed to the save. Some tests use Form, which puts an editor over made-up fields and keeps what
 * the save receives; others open the editor for a hall or booking and look in the store. Typed
 * values are read when saving: a refused field shows its message and keeps the page open, and an
 * accepted save closes it. Closing is followed through a task that gives true after a save and
 * false after leaving. Answers to dialogs are set up before the click or key that opens them.
 */
#include "records/hall/hall_definition.h"
#include "tests/support/async.h"
#include "tests/ui/record_pages_fixture.h"
#include "ui/dialogs/date_picker_dialog.h"
#include "ui/editor/date_field_editor.h"
#include "ui/editor/editor_values.h"
#include "ui/editor/field_frame.h"
#include "ui/editor/picker_field_editor.h"
#include "ui/editor/quick_form.h"
#include "ui/editor/record_editor_page.h"
#include "ui/editor/text_field_editor.h"
#include "ui/editor/toggle_field_editor.h"
#include "ui/records/record_pages.h"
#include "ui/shell/notice_banner.h"
#include "ui/shell/page_stack_bar.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/text_view.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// The key serves as the label too, which is enough for fields made up by a test.
FieldDefinition field(std::string key, FieldKind kind, bool required = false,
                      std::vector<std::string> choices = {}, std::optional<std::string> ref = {}) {
    return {key, key, kind, required, std::move(choices), std::move(ref)};
}

// An editor page over the given fields whose save keeps what it was given.
struct Form {
    // The save callback holds a pointer to this Form, so a Form must stay where it was made and
    // live as long as its page can save.
    Form(RecordPagesFixture& f, std::vector<FieldDefinition> fields, json::object initial = {}) {
        page = new RecordEditorPage("Form", "Save", f.controller(), std::move(fields), std::move(initial),
                                    [this](json::object values) -> QCoro::Task<void> {
                                        saved = std::move(values);
                                        ++saves;
                                        co_return;
                                    });
        PageStack::of(&f.window())->push(page);
        // Taken right after the push and before any event runs, so that no closing of the page can
        // be missed.
        closing = page->closed();
        settle();
    }
    // Gives null when the editor for the key is of another kind, so the key must belong to a field
    // edited as text.
    TextFieldEditor* text(const std::string& key) {
        return dynamic_cast<TextFieldEditor*>(page->editor(key));
    }
    PickerFieldEditor* picker(const std::string& key) {
        return dynamic_cast<PickerFieldEditor*>(page->editor(key));
    }
    // One settle is enough here, as the callback ends without waiting for anything.
    void save() {
        page->saveButton()->click();
        settle();
    }
    // Becomes null once the page is deleted. After an accepted save the page closes, so tests then
    // read saved and not the page.
    QPointer<RecordEditorPage> page;
    // Empty until a save is accepted, which tells a refused save from one that handed over an
    // empty object.
    std::optional<json::object> saved;
    int saves = 0;
    QCoro::Task<bool> closing;
};

TEST(RecordEditor, TextKindsAreReadWhenSaved) {
    // A case expects either a value or a message. An empty message means that the text must be
    // accepted.
    struct Case {
        FieldKind kind;
        bool required;
        QString typed;
        json::value saved;    // when it saves
        QString message = {}; // when it is refused
    };
    // Spaces at the ends are cut, but a line break inside a text stays. Brackets make a number
    // negative, and separators are dropped. An optional number left empty becomes the integer 0,
    // while typed numbers become doubles. Percentages have no range, and an e-mail address is not
    // checked for its form.
    const Case cases[] = {
        {FieldKind::money, false, "  12.50  ", 12.5},
        {FieldKind::money, false, "1,500.75", 1500.75},
        {FieldKind::money, false, "(250)", -250.0},
        {FieldKind::number, false, "", std::int64_t(0)},
        {FieldKind::percent, false, "250", 250.0},
        {FieldKind::percent, false, "-5", -5.0},
        {FieldKind::number, false, "abc", nullptr, "Enter a number"},
        {FieldKind::number, true, "  ", nullptr, "Required"},
        {FieldKind::text, false, "  Sana  ", "Sana"},
        {FieldKind::text, true, "   ", nullptr, "Required"},
        {FieldKind::multiline, false, " two\nlines ", "two\nlines"},
        {FieldKind::phone, false, "+92 (300) 12", "+92 (300) 12"},
        {FieldKind::email, true, "not quite an address", "not quite an address"},
    };
    RecordPagesFixture f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + " / " + field_kind_name(c.kind));
        // A new form for each case, on the same window, so no message or value is carried over
        // from the case before.
        Form form(f, {field("x", c.kind, c.required)});
        form.text("x")->setText(c.typed);
        form.save();
        if (c.message.isEmpty()) {
            ASSERT_TRUE(form.saved);
            EXPECT_EQ(form.saved->at("x"), c.saved);
            // The kind is compared as well, so that an integer 0 and a floating 0.0 cannot pass
            // for each other.
            EXPECT_EQ(form.saved->at("x").kind(), c.saved.kind());
            // The task is moved out because it can be awaited only once. True means that the page
            // closed by saving.
            EXPECT_TRUE(run(std::move(form.closing)));
        } else {
            // A refused value must not reach the callback at all. The page is then still open and
            // has to be closed by hand.
            EXPECT_EQ(form.saves, 0);
            EXPECT_EQ(form.page->editor("x")->message(), c.message);
            // The message is held by the editor and shown by its frame; both are checked, so that
            // it is not set without being visible.
            EXPECT_EQ(form.text("x")->frame()->message(), c.message);
            form.page->finish(false);
            settle();
        }
    }
}

TEST(RecordEditor, StoredNumbersOpenAsTyped) {
    RecordPagesFixture f;
    // Stored amounts are doubles, but a whole one opens without a decimal part: 1500.0 as "1500",
    // while 12.5 keeps its fraction. A null opens as an empty field.
    Form form(f, {field("a", FieldKind::money), field("b", FieldKind::money), field("c", FieldKind::text)},
              {{"a", 1500.0}, {"b", 12.5}, {"c", nullptr}});
    EXPECT_EQ(form.text("a")->text(), "1500");
    EXPECT_EQ(form.text("b")->text(), "12.5");
    EXPECT_EQ(form.text("c")->text(), "");
    EXPECT_EQ(initial_text(nullptr), "");
    form.page->finish(false);
    settle();
}

TEST(RecordEditor, ChoicesAndReferences) {
    RecordPagesFixture f;
    // Added in the reverse order of their titles, so the order seen in the picker must come from
    // sorting.
    f.add("halls", {{"name", "zinnia room"}});
    f.add("halls", {{"name", "Banquet"}});
    f.add("halls", {{"name", "Atrium"}});
    // The initial values are wrong on purpose: "Imported" and "Brunch" are not among the choices,
    // and no hall has the id "gone". Optional and required fields are paired to show how each
    // treats that.
    Form form(f,
              {field("status", FieldKind::choice, false, {"Tentative", "Confirmed"}),
               field("slot", FieldKind::choice, true, {"Lunch", "Dinner"}),
               field("hall", FieldKind::ref, false, {}, "halls"),
               field("room", FieldKind::ref, true, {}, "halls"),
               field("menu", FieldKind::ref, true, {}, "menus")},
              {{"status", "Imported"}, {"slot", "Brunch"}, {"hall", "gone"}, {"room", "gone"}});
    // A value that is not among the choices, or a record that is gone: nothing chosen.
    EXPECT_EQ(form.picker("status")->selectedIndex(), -1);
    // The optional picker shows nothing chosen, not "None", so a lost reference differs from one
    // the user has emptied.
    EXPECT_EQ(form.picker("hall")->selectedIndex(), -1);
    // An optional reference starts with "None"; the records by title, case left aside.
    EXPECT_EQ(form.picker("hall")->shownEntries(),
              (std::vector<QString>{"None", "Atrium", "Banquet", "zinnia room"}));
    EXPECT_EQ(form.picker("room")->shownEntries(),
              (std::vector<QString>{"Atrium", "Banquet", "zinnia room"}));
    EXPECT_EQ(form.picker("hall")->box()->popupMaxHeight(), 420);
    // A required reference to an empty table: a note, no entries, nothing opens.
    PickerFieldEditor* menu = form.picker("menu");
    EXPECT_EQ(menu->frame()->noteView()->text(), "Add menus first.");
    EXPECT_TRUE(menu->shownEntries().empty());
    // Asks for the list directly, without a click, so the box itself has to refuse to open when it
    // has no entries.
    menu->box()->showPopup();
    EXPECT_FALSE(menu->box()->view()->isVisible());

    form.save();
    EXPECT_EQ(form.saves, 0);
    // An unknown value in an optional field is no obstacle to saving. In the required fields
    // below, it counts as nothing chosen.
    EXPECT_EQ(form.picker("status")->message(), "");
    EXPECT_EQ(form.picker("slot")->message(), "Required");
    EXPECT_EQ(form.picker("room")->message(), "Required");
    EXPECT_EQ(menu->message(), "Required");

    // The menu is added before the second form is made, so that form's picker has an entry to
    // choose.
    f.add("menus", {{"name", "Royal"}});
    form.page->finish(false);
    settle();
    Form second(f,
                {field("status", FieldKind::choice, false, {"Tentative", "Confirmed"}),
                 field("slot", FieldKind::choice, true, {"Lunch", "Dinner"}),
                 field("hall", FieldKind::ref, false, {}, "halls"),
                 field("menu", FieldKind::ref, true, {}, "menus")},
                {{"status", "Imported"}, {"hall", "gone"}});
    // Entries count from 0, and a required field has no "None" in front, so 1 is "Dinner" here.
    second.picker("slot")->choose(1);
    second.picker("hall")->choose(0); // "None"
    second.picker("menu")->choose(0);
    second.save();
    ASSERT_TRUE(second.saved);
    EXPECT_EQ(second.saved->at("status"), "Imported"); // optional and untouched: kept
    EXPECT_EQ(second.saved->at("slot"), "Dinner");
    // Choosing "None" is an answer: it replaces the lost id with null, whereas the untouched
    // status keeps its old value.
    EXPECT_TRUE(second.saved->at("hall").is_null());
    // What is saved is the id of the menu, not the title shown in the picker.
    EXPECT_EQ(second.saved->at("menu"), json::string(f.store().recordsOf("menus")[0].id));
}

TEST(RecordEditor, TheOpenListOfAReferenceIsBounded) {
    RecordPagesFixture f;
    // Forty halls are more than the bounded list can show at once. They are put straight into the
    // store, each with its own new id.
    for (int i = 0; i < 40; ++i)
        f.store().tableRecords("halls").put(
            Record{"halls", f.store().newId(), {{"name", "Hall " + std::to_string(i)}}});
    Form form(f, {field("hall", FieldKind::ref, true, {}, "halls")});
    PickerBox* box = form.picker("hall")->box();
    box->showPopup();
    settle();
    EXPECT_TRUE(box->view()->isVisible());
    // The height is taken from the popup's window, not from the view alone, so any frame around
    // the entries counts towards the limit.
    EXPECT_LE(box->view()->window()->height(), 420);
    // The list is closed before its page, so no popup is left open over a page that is going away.
    box->hidePopup();
    form.page->finish(false);
    settle();
}

TEST(RecordEditor, SwitchAndDate) {
    RecordPagesFixture f;
    Form form(f,
              {field("paid", FieldKind::toggle), field("vip", FieldKind::toggle),
               field("when", FieldKind::date), field("old", FieldKind::date), field("far", FieldKind::date),
               field("none", FieldKind::date, true)},
              {{"paid", "true"}, {"when", "2026-03-20T10:00"}, {"old", "1900-06-01"}, {"far", "2200-01-01"}});
    auto* paid = dynamic_cast<ToggleFieldEditor*>(form.page->editor("paid"));
    auto* vip = dynamic_cast<ToggleFieldEditor*>(form.page->editor("vip"));
    // The stored value is the string "true", not the boolean, and the switch therefore shows off.
    EXPECT_FALSE(paid->row()->isChecked()); // only the value true is on
    vip->row()->click();
    auto* when = dynamic_cast<DateFieldEditor*>(form.page->editor("when"));
    // The time after the date is ignored for display, though it remains in the stored value.
    EXPECT_EQ(when->box()->text(), "20 Mar 2026");
    EXPECT_EQ(when->pickerStart(), QDate(2026, 3, 20));
    // A date outside the picker's range starts it at the nearest end: 1900 at the first day of
    // 1950, and 2200 at the first day of 2100.
    EXPECT_EQ(dynamic_cast<DateFieldEditor*>(form.page->editor("old"))->pickerStart(), QDate(1950, 1, 1));
    EXPECT_EQ(dynamic_cast<DateFieldEditor*>(form.page->editor("far"))->pickerStart(), QDate(2100, 1, 1));
    auto* none = dynamic_cast<DateFieldEditor*>(form.page->editor("none"));
    EXPECT_EQ(none->pickerStart(), QDate(2026, 3, 5)); // today

    // The picker opens over the window; choosing a day stores its date key.
    QTimer::singleShot(0, [] {
        // Runs once the dialog is open, which the click further down brings about. An ASSERT that
        // fails in here leaves this function only, not the test.
        QWidget* modal = QApplication::activeModalWidget();
        ASSERT_NE(modal, nullptr);
        auto* calendar = modal->findChild<QCalendarWidget*>();
        ASSERT_NE(calendar, nullptr);
        // The calendar has the same limits as the start dates above, so the start is a day that
        // can be chosen.
        EXPECT_EQ(calendar->minimumDate(), QDate(1950, 1, 1));
        EXPECT_EQ(calendar->maximumDate(), QDate(2100, 1, 1));
        calendar->setSelectedDate(QDate(2026, 4, 1));
        answer_dialog("OK");
    });
    none->box()->click();
    // The box was empty before, so any text in it means that the chosen day has arrived.
    ASSERT_TRUE(wait_for([&] { return !none->box()->text().isEmpty(); }));
    EXPECT_EQ(none->box()->text(), "01 Apr 2026");
    // Leaving the picker without a choice changes nothing.
    answer_dialog("Cancel");
    when->box()->click();
    ASSERT_TRUE(wait_for([] { return !QApplication::activeModalWidget(); }));
    settle();

    form.save();
    ASSERT_TRUE(form.saved);
    EXPECT_EQ(form.saved->at("paid"), "true"); // untouched: as it was
    EXPECT_EQ(form.saved->at("vip"), true);
    // Since the picker was left without a choice, the value is saved exactly as it came, with its
    // time.
    EXPECT_EQ(form.saved->at("when"), "2026-03-20T10:00");
    // A chosen day is stored as year, month and day without a time, whatever form the box shows.
    EXPECT_EQ(form.saved->at("none"), "2026-04-01");
}

TEST(RecordEditor, FieldWidthsFollowTheWindow) {
    // The layout changes between 819 and 820. Below, every kind gets the window's width less 40,
    // so 819 gives 779. From 820 on, widths are fixed, and a multiline field is more than twice as
    // wide as a text field.
    EXPECT_EQ(RecordEditorPage::fieldWidth(FieldKind::text, 819), 779);
    EXPECT_EQ(RecordEditorPage::fieldWidth(FieldKind::multiline, 819), 779);
    EXPECT_EQ(RecordEditorPage::fieldWidth(FieldKind::text, 820), 360);
    EXPECT_EQ(RecordEditorPage::fieldWidth(FieldKind::multiline, 820), 736);

    // The fixture opens at the last narrow width, so the real page is checked on both sides of the
    // change.
    RecordPagesFixture f({819, 600});
    const TableDefinition& bookings = *hall_definition().table("bookings");
    open_record_editor(&f.window(), f.controller(), f.controller().newRecord(bookings));
    settle();
    auto* page = f.topAs<RecordEditorPage>();
    ASSERT_NE(page, nullptr);
    for (FieldEditor* e : page->editors()) {
        EXPECT_EQ(e->width(), 779) << e->field().key;
        // The outlined box fills the editor's width.
        if (auto* text = dynamic_cast<TextFieldEditor*>(e)) {
            EXPECT_EQ(text->frame()->width(), 779);
        }
        if (auto* picker = dynamic_cast<PickerFieldEditor*>(e)) {
            EXPECT_EQ(picker->frame()->width(), 779);
        }
    }
    // The fields lie inside the window, the scroll bar beside them.
    for (FieldEditor* e : page->editors())
        EXPECT_LE(e->mapTo(page, QPoint(e->width(), 0)).x(), 819 - 10) << e->field().key;
    // One pixel more switches the open page to the wide layout. The same editors are measured
    // again, so they are resized and not made anew.
    f.ui().resize(820, 600);
    for (FieldEditor* e : page->editors())
        EXPECT_EQ(e->width(), e->field().kind == FieldKind::multiline ? 736 : 360) << e->field().key;
    f.ui().resize(1280, 720);
    settle();
    // Fields of one row stand at its top, beside a taller one too (the status next to the notes).
    FieldEditor* status = page->editor("status");
    FieldEditor* notes = page->editor("notes");
    ASSERT_TRUE(status && notes);
    // The heights must differ for the next check to mean anything: two fields of equal height
    // would share a top even if they were centred in the row.
    ASSERT_GT(notes->height(), status->height());
    EXPECT_EQ(status->geometry().top(), notes->geometry().top());
    page->finish(false);
    settle();
}

TEST(RecordEditor, ADoubleBookingIsRefusedAndTheFormKeepsItsValues) {
    RecordPagesFixture f;
    // This booking holds the hall for dinner on 20 March, the date that the new record below is
    // given.
    f.addBooking();
    const TableDefinition& bookings = *hall_definition().table("bookings");
    Record record = f.controller().newRecord(bookings, {{"hall", f.hallId}, {"date", "2026-03-20"}});
    // The task is kept, since it ends only when the editor closes. It is awaited after the second,
    // accepted save.
    auto opening = open_record_editor(&f.window(), f.controller(), record);
    settle();
    auto* page = f.topAs<RecordEditorPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->topBar()->titleView()->text(), "New booking");
    dynamic_cast<TextFieldEditor*>(page->editor("customer"))->setText("Omar");
    dynamic_cast<TextFieldEditor*>(page->editor("phone"))->setText("0321 7654321");
    dynamic_cast<TextFieldEditor*>(page->editor("guests"))->setText("120");
    // The whole day includes the dinner already booked, so slots can clash without being equal.
    dynamic_cast<PickerFieldEditor*>(page->editor("slot"))->choose(2); // "Full day"
    page->saveButton()->click();
    // The refusal comes from the save itself, not from a field, so it appears in a banner on the
    // page and no field has to be marked.
    ASSERT_TRUE(wait_for([&] { return page->banner() != nullptr; }));
    EXPECT_TRUE(page->banner()->isError());
    EXPECT_EQ(page->banner()->messageView()->text(),
              "This hall is already booked for that date and slot (BK-0001 Sana Malik).");
    EXPECT_EQ(dynamic_cast<TextFieldEditor*>(page->editor("customer"))->text(), "Omar");
    EXPECT_EQ(dynamic_cast<TextFieldEditor*>(page->editor("guests"))->text(), "120");
    // Still one booking: the refused record has not been stored.
    EXPECT_EQ(f.store().findTable("bookings")->size(), 1u);

    // Lunch does not touch the dinner booking, so changing this one field is enough. The rest is
    // saved as it was typed before.
    dynamic_cast<PickerFieldEditor*>(page->editor("slot"))->choose(0); // "Lunch"
    page->saveButton()->click();
    EXPECT_TRUE(run(std::move(opening)));
    ASSERT_EQ(f.store().findTable("bookings")->size(), 2u);
    const Record saved = f.store().recordsOf("bookings")[1];
    EXPECT_EQ(saved.textValue("customer"), "Omar");
    EXPECT_EQ(saved.textValue("slot"), "Lunch");
    EXPECT_EQ(saved.textValue("number"), "BK-0002"); // the number drawn by the refused save
    EXPECT_EQ(saved.numberValue("guests"), 120);
}

TEST(RecordEditor, TheKeyboardAloneFillsAndSaves) {
    RecordPagesFixture f;
    const TableDefinition& halls = *hall_definition().table("halls");
    auto opening = open_record_editor(&f.window(), f.controller(), f.controller().newRecord(halls));
    settle();
    auto* page = f.topAs<RecordEditorPage>();
    ASSERT_NE(page, nullptr);
    // The first field has the focus on opening, so typing can begin without the mouse.
    EXPECT_EQ(QApplication::focusWidget(), page->editor("name")->focusTarget());
    QTest::keyClicks(QApplication::focusWidget(), "Garden");
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->editor("capacity")->focusTarget());
    QTest::keyClicks(QApplication::focusWidget(), "250");
    press(Qt::Key_Tab);
    // Two presses, as one more field lies between the capacity and the save button.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->saveButton());
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->topBar()->backButton());
    // Goes back to the field that was passed over. The save that follows comes from the shortcut,
    // with the focus still in a field.
    page->editor("charge")->focusTarget()->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), "40,000");
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(run(std::move(opening)));
    // The one hall in the store is the one typed here; the fixture adds none of its own.
    ASSERT_EQ(f.store().findTable("halls")->size(), 1u);
    const Record hall = f.store().recordsOf("halls")[0];
    EXPECT_EQ(hall.textValue("name"), "Garden");
    EXPECT_EQ(hall.numberValue("capacity"), 250);
    EXPECT_EQ(hall.numberValue("charge"), 40000);
}

TEST(RecordEditor, EnterOnSaveAndEscLeavesAskingWhenChanged) {
    RecordPagesFixture f;
    const TableDefinition& halls = *hall_definition().table("halls");
    // Unchanged: Esc leaves at once.
    auto first = open_record_editor(&f.window(), f.controller(), f.controller().newRecord(halls));
    settle();
    press(Qt::Key_Escape);
    // The page closed without asking, and false tells the caller that nothing was saved.
    EXPECT_FALSE(run(std::move(first)));

    auto second = open_record_editor(&f.window(), f.controller(), f.controller().newRecord(halls));
    settle();
    auto* page = f.topAs<RecordEditorPage>();
    // Typing goes to the focused name field and makes the form changed, which is what brings up
    // the question on Esc.
    QTest::keyClicks(QApplication::focusWidget(), "Garden");
    answer_dialog("Keep editing");
    press(Qt::Key_Escape);
    ASSERT_TRUE(wait_for([] { return QApplication::activeModalWidget() == nullptr; }));
    settle();
    // "Keep editing" closes just the dialog. The page and the typed text must both have survived.
    EXPECT_EQ(f.top(), page);
    EXPECT_EQ(dynamic_cast<TextFieldEditor*>(page->editor("name"))->text(), "Garden");

    answer_dialog("Discard");
    press(Qt::Key_Escape);
    EXPECT_FALSE(run(std::move(second)));
    // The table itself is missing, not just empty, so neither leaving nor discarding has written
    // anything.
    EXPECT_EQ(f.store().findTable("halls"), nullptr);

    // Enter on the focused save button saves.
    auto third = open_record_editor(&f.window(), f.controller(), f.controller().newRecord(halls));
    settle();
    // The earlier pointer belongs to the page that was discarded, so the new page is fetched
    // before it is used.
    page = f.topAs<RecordEditorPage>();
    QTest::keyClicks(QApplication::focusWidget(), "Terrace");
    page->saveButton()->setFocus();
    press(Qt::Key_Return);
    EXPECT_TRUE(run(std::move(third)));
    EXPECT_EQ(f.store().recordsOf("halls").at(0).textValue("name"), "Terrace");
}

TEST(QuickForm, GivesOnlyItsKeysWithNumbersAsNumbers) {
    RecordPagesFixture f;
    const TableDefinition& payments = *hall_definition().table("payments");
    const TableDefinition& expenses = *hall_definition().table("expenses");
    // The fields come from two tables, and one belongs to none: the quick form works on a list of
    // fields and needs no record.
    std::vector<FieldDefinition> fields = {*payments.field("amount"), *payments.field("kind"),
                                           *payments.field("method"), *expenses.field("notes"),
                                           field("share", FieldKind::percent)};
    // The form is handed a pointer to this context, so it is declared first and outlives both
    // tasks.
    PageContext context(&f.window());
    // Opened through the hook instead of by name, so the test also covers that the hook leads to
    // this form. "extra" has no field and must not come back.
    auto asking = edit_values_hook()(
        &context, f.controller(), "Receive payment", fields,
        {{"amount", 60000}, {"kind", "Advance"}, {"method", "Cash"}, {"extra", 1}}, "Save");
    settle();
    auto* page = f.topAs<RecordEditorPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->topBar()->titleView()->text(), "Receive payment");
    EXPECT_EQ(dynamic_cast<TextFieldEditor*>(page->editor("amount"))->text(), "60000");
    // The currency sign and the separator are dropped when the text is read, so this gives 61500.
    dynamic_cast<TextFieldEditor*>(page->editor("amount"))->setText("Rs 61,500");
    page->saveButton()->click();
    std::optional<json::object> entered = run(std::move(asking));
    ASSERT_TRUE(entered);
    // One key for each of the five fields, including the notes and the share that were left empty.
    EXPECT_EQ(entered->size(), 5u);
    EXPECT_EQ(entered->at("amount"), 61500.0);
    EXPECT_EQ(entered->at("kind"), "Advance");
    EXPECT_EQ(entered->at("method"), "Cash");
    EXPECT_EQ(entered->at("notes"), "");
    // An empty number field gives the integer 0, not null and not an empty text.
    EXPECT_EQ(entered->at("share"), std::int64_t(0));
    EXPECT_FALSE(entered->contains("extra"));
    EXPECT_TRUE(f.store().recordsOf("payments").empty()); // the form stores nothing

    // Leaving it gives nothing.
    auto leaving = show_quick_form_dialog(&context, f.controller(), "Event cost", fields);
    settle();
    press(Qt::Key_Escape);
    // The result is an empty optional and not an object without keys, so the caller can tell
    // leaving from saving.
    EXPECT_FALSE(run(std::move(leaving)));
}

} // namespace
} // namespace tessaly::test
