/*
 * Drives record detail pages in a window, with bookings, halls, menus, payments and costs seeded
 * through the fixture. A test opens a page, acts on it with clicks and keys, and then calls settle
 * or wait_for so that saves, closings and redraws have run before anything is checked. A change in
 * the store makes the page build its rows, lists and buttons anew, so these are asked from the
 * page again after a save, while the page object itself stays the same. Tests whose page is still
 * open at the end close it and let the events run out before the fixture goes.
 */
#include "records/hall/booking_rules.h"
#include "records/hall/hall_definition.h"
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/ui/record_pages_fixture.h"
#include "ui/dashboard/dashboard_section.h"
#include "ui/dashboard/hero_card.h"
#include "ui/dashboard/home_screen.h"
#include "ui/dialogs/app_dialog.h"
#include "ui/editor/field_editor.h"
#include "ui/editor/picker_field_editor.h"
#include "ui/editor/record_editor_page.h"
#include "ui/editor/text_field_editor.h"
#include "ui/records/record_detail_page.h"
#include "ui/records/record_detail_parts.h"
#include "ui/records/record_list_tile.h"
#include "ui/records/record_pages.h"
#include "ui/records/related_list.h"
#include "ui/records/status_badge.h"
#include "ui/root/root_app.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/page_stack_bar.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/text_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Opens the page through the same call for all tables and reads the top of the stack after the
// events have settled. The pointer is to the live page: once the page has been closed and events
// have run, it must not be used.
RecordDetailPage* open_detail(RecordPagesFixture& f, const std::string& table, const std::string& id) {
    open_record_detail(&f.window(), f.controller(), table, id);
    settle();
    return f.topAs<RecordDetailPage>();
}

// Gives the titles in the order of the model's rows, so comparing the result checks order and
// count as well as content. A section without a list gives an empty vector instead of a null
// access.
std::vector<QString> titles_of(const RecordDetailPage::RelatedSection& section) {
    std::vector<QString> out;
    if (!section.list) return out;
    const RelatedRecordsModel* model = section.list->relatedModel();
    for (int row = 0; row < model->rowCount(); ++row)
        out.push_back(model->rowAt(row).title);
    return out;
}

TEST(RecordDetailPage, ABookingWithItsFieldsComputedValuesAndRelatedLists) {
    RecordPagesFixture f;
    std::string booking = f.addBooking();
    // The two payments make up the received sum checked below: 20,000 + 30,000 = 50,000, which
    // leaves 150,000 of the total open. They are added in order of date, so the later one also
    // draws the greater number.
    f.add("payments", {{"booking", booking}, {"date", "2026-03-01"}, {"amount", 20000}}, "PR-");
    f.add("payments", {{"booking", booking}, {"date", "2026-03-02"}, {"amount", 30000}}, "PR-");
    RecordDetailPage* page = open_detail(f, "bookings", booking);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->topBar()->titleView()->text(), QString::fromUtf8("Booking \u00B7 BK-0001"));
    ASSERT_NE(page->badge(), nullptr);
    EXPECT_EQ(page->badge()->label(), "Confirmed");

    // "Number" first, then every field; an empty value shows a dash.
    ASSERT_EQ(page->fieldRows().size(), 15u);
    // Later checks index up to row 11, which is why the count of rows is asserted first: a shorter
    // list stops the test there instead of being read past its end.
    EXPECT_EQ(page->fieldRows()[0]->labelText(), "Number");
    EXPECT_EQ(page->fieldRows()[0]->valueText(), "BK-0001");
    EXPECT_EQ(page->fieldRows()[3]->valueText(), "Grand hall");
    EXPECT_EQ(page->fieldRows()[4]->valueText(), "20 Mar 2026");
    EXPECT_EQ(page->fieldRows()[11]->labelText(), "Decor, stage and extras");
    EXPECT_EQ(page->fieldRows()[11]->valueText(), QString::fromUtf8("\u2014"));

    // Total 200,000, received 50,000: the balance in red, the profit in green.
    ASSERT_EQ(page->computedRows().size(), 5u);
    // The order of the computed rows is part of what is checked: 0 is the total, 1 the received
    // sum, 2 the balance and 4 the profit.
    EXPECT_EQ(page->computedRows()[0]->valueText(), "Rs 200,000");
    EXPECT_EQ(page->computedRows()[1]->valueText(), "Rs 50,000");
    // A QColor made from a plain RGB number is opaque, so the unset top byte does not make the
    // expected colour transparent.
    EXPECT_EQ(page->computedRows()[2]->colour(), QColor(0xF44336));
    EXPECT_EQ(page->computedRows()[4]->colour(), QColor(0x4CAF50));
    EXPECT_FALSE(page->computedRows()[0]->colour());

    // Payments with the greater number first; event costs with none yet.
    ASSERT_EQ(page->relatedSections().size(), 2u);
    const auto& payments = page->relatedSections()[0];
    EXPECT_EQ(payments.heading->text(), "Payments");
    EXPECT_EQ(payments.addButton->text(), "Add payment");
    // The payments are titled by their date, not by their number, so the order by number shows
    // here as 02 Mar before 01 Mar.
    EXPECT_EQ(titles_of(payments), (std::vector<QString>{"02 Mar 2026", "01 Mar 2026"}));
    const auto& costs = page->relatedSections()[1];
    EXPECT_EQ(costs.heading->text(), "Event costs");
    EXPECT_EQ(costs.addButton->text(), "Add event cost");
    // A section without records has a text in place of a list. The pointer is asserted before its
    // text is read.
    ASSERT_NE(costs.empty, nullptr);
    EXPECT_EQ(costs.empty->text(), "None yet.");
    // Closes the page by hand and lets the events run, so no page is left open when the fixture is
    // destroyed.
    page->finish(false);
    settle();
}

TEST(RecordDetailPage, AHallListsItsBookingsAMenuNothing) {
    RecordPagesFixture f;
    // The bookings come first: hallId and menuId are read only after addBooking, as a fresh
    // fixture has no hall and no menu in its store.
    std::string first = f.addBooking();
    std::string second = f.addBooking({{"slot", "Lunch"}, {"customer", "Omar"}});
    RecordDetailPage* hall = open_detail(f, "halls", f.hallId);
    ASSERT_NE(hall, nullptr);
    // No number prefix: no "Number" row; computed values of a hall.
    EXPECT_EQ(hall->fieldRows()[0]->labelText(), "Name");
    // A hall has no badge, and badge() is then null, so a caller has to test it before asking for
    // a label.
    EXPECT_EQ(hall->badge(), nullptr);
    ASSERT_EQ(hall->relatedSections().size(), 1u);
    EXPECT_EQ(hall->relatedSections()[0].heading->text(), "Bookings");
    // Bookings are titled by their number, unlike payments, so the descending order can be read
    // from the titles directly.
    EXPECT_EQ(titles_of(hall->relatedSections()[0]), (std::vector<QString>{"BK-0002", "BK-0001"}));
    hall->finish(false);
    settle();

    // Bookings do refer to a menu, as the refused delete further down shows, and yet the menu's
    // page has no section for them. A reference alone does not make a related list.
    RecordDetailPage* menu = open_detail(f, "menus", f.menuId);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->relatedSections().empty());
    EXPECT_TRUE(menu->computedRows().empty());
    menu->finish(false);
    settle();
}

// Whether the row stands wholly inside what the page's scrolling area shows.
bool row_in_view(RelatedListView* list, int row) {
    // Climbs from the list through its parents to the nearest scroll area. The list must stand
    // inside one, because the area found is used below without another test.
    auto* area = dynamic_cast<QScrollArea*>(list->parentWidget());
    for (QWidget* p = list->parentWidget(); p && !area; p = p->parentWidget())
        area = dynamic_cast<QScrollArea*>(p);
    // visualRect is relative to the list's own viewport, so the corner is mapped to the area's
    // viewport before the two are compared. Only the position moves; the size of the row stays.
    QRect rect = list->visualRect(list->model()->index(row, 0));
    rect.moveTopLeft(list->viewport()->mapTo(area->viewport(), rect.topLeft()));
    // The whole rectangle has to lie inside, so a row cut by the upper or lower edge counts as out
    // of view.
    return area->viewport()->rect().contains(rect);
}

// A hall with hundreds of bookings: one list in the page's column, each row at its place; the
// keyboard walks it with the page following, Enter and a click open a booking, and a redraw
// after a save keeps the row that was current.
TEST(RecordDetailPage, ManyRelatedRecordsAreOneListThatTheKeyboardWalksAndOpens) {
    // The window is far lower than 301 rows, so most rows start out of view and the page has to
    // scroll to follow the keyboard.
    RecordPagesFixture f({1000, 600});
    f.addBooking();
    // The days go round from 01 to 28, which keeps every date valid. For i = 8 the remainder is
    // below 9 and gives "09", i = 9 gives "10", and i = 28 starts again at "01". Many bookings
    // therefore share hall, date and slot, which seeding lets through.
    for (int i = 0; i < 300; ++i)
        seed_insert_record(
            f.store(), "bookings",
            {{"customer", "Guest " + std::to_string(i)},
             {"hall", f.hallId},
             {"date", "2027-01-" + std::string(i % 28 < 9 ? "0" : "") + std::to_string(1 + i % 28)},
             {"slot", "Lunch"},
             {"status", "Tentative"}},
            "BK-");
    // run waits for the task to end, so the seeded rows are not still being saved when the page
    // opens.
    run(f.controller().saveDirtyTables());
    settle();
    RecordDetailPage* hall = open_detail(f, "halls", f.hallId);
    ASSERT_NE(hall, nullptr);
    RelatedListView* list = hall->relatedSections()[0].list;
    ASSERT_NE(list, nullptr);
    // One booking from the fixture and 300 from the loop. The count is kept, as the End key is
    // checked against rows - 1 = 300.
    const int rows = list->model()->rowCount();
    ASSERT_EQ(rows, 301);
    // The list is as tall as all its rows together, so it has nothing to scroll itself. The page's
    // area does the scrolling, which is why row_in_view measures against that area.
    EXPECT_EQ(list->height(), rows * list->sizeHintForRow(0));
    EXPECT_EQ(list->relatedModel()->rowAt(0).title, "BK-0301"); // the greatest number first

    // Tab reaches the list after "Add booking", on a row in view.
    hall->relatedSections()[0].addButton->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->currentIndex().row(), 0);
    EXPECT_TRUE(row_in_view(list, 0));
    // A key and the row it must lead to. A row of -1 stands for a page key, where the target
    // depends on how many rows fit and only direction and distance are checked.
    struct Step {
        int key;
        int row;
    };
    // The steps build on each other, starting from row 0: 1, 2, a page further down, 300, a page
    // back up, and 0 again. Changing their order changes the expected rows.
    for (Step step : {Step{Qt::Key_Down, 1}, Step{Qt::Key_Down, 2}, Step{Qt::Key_PageDown, -1},
                      Step{Qt::Key_End, rows - 1}, Step{Qt::Key_PageUp, -1}, Step{Qt::Key_Home, 0}}) {
        const int before = list->currentIndex().row();
        press(step.key);
        const int now = list->currentIndex().row();
        SCOPED_TRACE(testing::Message() << "key " << step.key << " from " << before << " to " << now);
        if (step.row >= 0) {
            EXPECT_EQ(now, step.row);
        } else if (step.key == Qt::Key_PageDown) {
            // A page has to be more than one row. Coming from row 2, the key must reach row 4 or
            // beyond.
            EXPECT_GT(now, before + 1);
        } else {
            // The same the other way: coming from row 300, the key must reach row 298 or above.
            EXPECT_LT(now, before - 1);
        }
        // Checked after every key, because the current row can move correctly while the page
        // around the list fails to scroll along.
        EXPECT_TRUE(row_in_view(list, now));
        EXPECT_EQ(QApplication::focusWidget(), list);
    }

    // Enter opens the current booking; back again, the list has the focus on the same row.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    // Home left row 0 current and two presses of Down lead to row 2, the third from the top. Its
    // id is read now, to compare it with the page that Enter opens.
    const std::string second = list->relatedModel()->recordId(2);
    press(Qt::Key_Return);
    settle();
    auto* booking = f.topAs<RecordDetailPage>();
    // The hall's page is a RecordDetailPage too, so the cast would also succeed if nothing had
    // opened. Comparing the pointers shows that a new page is on top.
    ASSERT_NE(booking, hall);
    EXPECT_EQ(booking->recordId(), second);
    press(Qt::Key_Escape);
    settle();
    // Going back uncovers the same page object with the same list. Nothing was saved meanwhile, so
    // nothing was redrawn.
    ASSERT_EQ(f.top(), hall);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->currentIndex().row(), 2);

    // A save redraws the page: the new list has the focus, on the same booking.
    f.add("payments", {{"booking", second}, {"date", "2026-03-01"}, {"amount", 1000}}, "PR-");
    // The payment belongs to a booking, not to the hall, and still makes the hall's page build its
    // list anew. The old list pointer must not be followed from here on; it is only compared.
    RelatedListView* redrawn = hall->relatedSections()[0].list;
    ASSERT_NE(redrawn, list);
    EXPECT_EQ(QApplication::focusWidget(), redrawn);
    // The current row is found again by the id of its record, not by a kept index or widget.
    EXPECT_EQ(redrawn->currentRecordId(), second);

    // A click opens the row under it.
    const QModelIndex fourth = redrawn->model()->index(3, 0);
    // The click goes to the viewport, because visualRect gives coordinates there and the viewport
    // is what receives the mouse of an item view.
    QTest::mouseClick(redrawn->viewport(), Qt::LeftButton, {}, redrawn->visualRect(fourth).center());
    settle();
    booking = f.topAs<RecordDetailPage>();
    ASSERT_NE(booking, hall);
    // The id is compared with the model's row 3, so a click that lands one row off would be
    // noticed.
    EXPECT_EQ(booking->recordId(), redrawn->relatedModel()->recordId(3));
    booking->finish(false);
    settle();

    // Scrolled away with the mouse, Tab into the list lands on a row in view.
    auto* area = dynamic_cast<QScrollArea*>(hall->body());
    ASSERT_NE(area, nullptr);
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
    hall->relatedSections()[0].addButton->setFocus(Qt::TabFocusReason);
    // The position is set a second time because giving the button the focus can scroll it back
    // into view. Without this, Tab might start from the top of the page.
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 2);
    press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), redrawn);
    // The clicked row 3 is now far above the visible part. A greater row shows that Tab picks a
    // row from what is on screen and does not jump back to the earlier one.
    EXPECT_GT(redrawn->currentIndex().row(), 3);
    EXPECT_TRUE(row_in_view(redrawn, redrawn->currentIndex().row()));
    // Esc leaves the page from the list too.
    QPointer<RecordDetailPage> alive(hall);
    // A QPointer becomes null when its object is destroyed, so the check below proves that the
    // page is deleted and not merely hidden. For the same reason the test needs no finish.
    press(Qt::Key_Escape);
    settle();
    EXPECT_TRUE(alive.isNull());
}

TEST(RecordDetailPage, DashboardRowsOpenTheRecord) {
    RecordPagesFixture f;
    std::string booking = f.addBooking({{"status", "Tentative"}});
    // The shell's page is taken as the home screen without any navigation, so the test relies on
    // the dashboard being shown at the start.
    auto* home = dynamic_cast<HomeScreen*>(f.ui().root().shell()->page());
    ASSERT_NE(home, nullptr);
    RecordListTile* row = nullptr;
    // Searches the rows of every section for the booking's id, so the test does not depend on
    // which section holds it. With several matches the last one is clicked.
    for (DashboardSection* section : home->sections())
        for (RecordListTile* tile : section->rows())
            if (tile->row().recordId == booking) row = tile;
    ASSERT_NE(row, nullptr);
    QTest::mouseClick(row, Qt::LeftButton);
    settle();
    auto* page = f.topAs<RecordDetailPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->recordId(), booking);
    page->finish(false);
    settle();
}

// Keeps the order of the buttons, so a comparison also checks which action comes first.
std::vector<QString> labels_of(const std::vector<AppButton*>& buttons) {
    std::vector<QString> out;
    for (AppButton* b : buttons)
        out.push_back(b->text());
    return out;
}

TEST(RecordDetailPage, OnlyTheActionsThatApplyAreOffered) {
    RecordPagesFixture f;
    std::string ahead = f.addBooking();
    // The fixture's today is 5 March 2026, so this booking takes place today, while the one before
    // it lies ahead on 20 March. That difference alone brings the offer to mark it completed.
    std::string today = f.addBooking({{"date", "2026-03-05"}, {"slot", "Lunch"}});
    // A cancelled booking must offer no action at all, although its date still lies ahead.
    std::string cancelled = f.addBooking({{"status", "Cancelled"}, {"slot", "Full day"}});
    RecordDetailPage* page = open_detail(f, "bookings", ahead);
    EXPECT_EQ(labels_of(page->actionButtons()), (std::vector<QString>{"Receive payment", "Add event cost"}));
    // No printing yet: no document button.
    EXPECT_TRUE(page->documentButtons().empty());
    page->finish(false);
    settle();
    // Each page is closed before the next one opens, so the top of the stack is the booking just
    // asked for.
    page = open_detail(f, "bookings", today);
    EXPECT_EQ(labels_of(page->actionButtons()),
              (std::vector<QString>{"Receive payment", "Add event cost", "Mark completed"}));
    page->finish(false);
    settle();
    page = open_detail(f, "bookings", cancelled);
    EXPECT_TRUE(page->actionButtons().empty());
    page->finish(false);
    settle();
}

TEST(RecordDetailPage, ReceivePaymentAsksThroughTheQuickForm) {
    RecordPagesFixture f;
    // Starts as tentative so that the change of status made by the payment can be seen at the end.
    std::string booking = f.addBooking({{"status", "Tentative"}});
    RecordDetailPage* page = open_detail(f, "bookings", booking);
    // The keyboard: Edit has the focus, then Delete, then the first action.
    EXPECT_EQ(QApplication::focusWidget(), page->editButton());
    press(Qt::Key_Tab);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), page->actionButtons()[0]);
    press(Qt::Key_Return);
    settle();
    auto* form = f.topAs<RecordEditorPage>();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->topBar()->titleView()->text(), "Receive payment");
    ASSERT_EQ(form->editors().size(), 3u);
    // The proposed amount is put in as plain digits. It is saved untouched, so the same 60,000
    // must come back in the payment and in the received sum.
    EXPECT_EQ(dynamic_cast<TextFieldEditor*>(form->editor("amount"))->text(), "60000");
    press(Qt::Key_S, Qt::ControlModifier);
    // Two conditions, because the page is on top as soon as the form has closed, while the list
    // appears only after the redraw with the first payment.
    ASSERT_TRUE(wait_for([&] { return f.top() == page && page->relatedSections()[0].list != nullptr; }));
    // The result is not used: if the focus does not arrive, the check below fails and names the
    // widget that has it.
    wait_for([&] { return QApplication::focusWidget() == page->actionButtons()[0]; }, 1000);
    EXPECT_EQ(QApplication::focusWidget(), page->actionButtons()[0]) // made anew, found again
        << qPrintable(QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : "none");
    // Receiving a payment changes two records in one action: the payment is added and the booking
    // goes from Tentative to Confirmed.
    EXPECT_EQ(f.store().recordById("bookings", booking)->textValue("status"), "Confirmed");
    const Record payment = f.store().recordsOf("payments").at(0);
    EXPECT_EQ(payment.value("amount")->as_double(), 60000.0);
    // The form has no field for the number; it is given when the payment is stored.
    EXPECT_EQ(payment.textValue("number"), "PR-0001");
    EXPECT_EQ(page->badge()->label(), "Confirmed");
    EXPECT_EQ(page->computedRows()[1]->valueText(), "Rs 60,000");
    page->finish(false);
    settle();
}

TEST(RecordDetailPage, ARefusedActionShowsItsSentenceInASnackBar) {
    RecordPagesFixture f;
    // Inserted past the save's checks: more guests than the hall seats.
    std::string booking = f.addBooking({{"guests", 400}});
    RecordDetailPage* page = open_detail(f, "bookings", booking);
    page->actionButtons()[0]->click();
    settle();
    auto* form = f.topAs<RecordEditorPage>();
    ASSERT_NE(form, nullptr);
    // The form closes with its values first and the action is refused after that. The sentence
    // therefore appears over the detail page, not in the form.
    form->saveButton()->click();
    ASSERT_TRUE(wait_for([&] { return SnackBar::current(&f.window()) != nullptr; }));
    EXPECT_EQ(SnackBar::current(&f.window())->message(), "Grand hall seats up to 300 guests.");
    EXPECT_EQ(SnackBar::current(&f.window())->durationMs(), 4000);
    EXPECT_EQ(f.top(), page);
    // The booking itself breaks the rule, with 400 guests for 300 seats, and that is enough to
    // keep the new payment out of the store.
    EXPECT_TRUE(f.store().recordsOf("payments").empty());
    page->finish(false);
    settle();
}

TEST(RecordDetailPage, AddRelatedOpensTheEditorWithTheParentChosen) {
    RecordPagesFixture f;
    std::string booking = f.addBooking();
    RecordDetailPage* page = open_detail(f, "bookings", booking);
    page->relatedSections()[0].addButton->setFocus();
    press(Qt::Key_Return);
    settle();
    auto* editor = f.topAs<RecordEditorPage>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->topBar()->titleView()->text(), "New payment");
    auto* parent = dynamic_cast<PickerFieldEditor*>(editor->editor("booking"));
    // An index of -1 means that nothing is chosen, so this has to hold before the index is used on
    // the entries.
    ASSERT_GE(parent->selectedIndex(), 0);
    EXPECT_EQ(parent->shownEntries()[std::size_t(parent->selectedIndex())], "BK-0001");
    // Typed with a separator, as a user may do. The date is left alone, so the payment gets
    // today's, which the title 05 Mar 2026 shows below.
    dynamic_cast<TextFieldEditor*>(editor->editor("amount"))->setText("15,000");
    editor->saveButton()->click();
    ASSERT_TRUE(wait_for([&] { return f.top() == page; }));
    settle();
    EXPECT_EQ(titles_of(page->relatedSections()[0]), (std::vector<QString>{"05 Mar 2026"}));
    // The focus is back on the button that opened the editor, made anew by the redraw.
    EXPECT_EQ(QApplication::focusWidget(), page->relatedSections()[0].addButton);
    page->finish(false);
    settle();
}

TEST(RecordDetailPage, EditWorksOnACopy) {
    RecordPagesFixture f;
    f.addBooking();
    // Both bookings are for the same hall and day. They can stand side by side only because this
    // one is at lunch and the first at dinner.
    std::string second = f.addBooking({{"slot", "Lunch"}, {"customer", "Omar"}});
    RecordDetailPage* page = open_detail(f, "bookings", second);
    page->editButton()->setFocus();
    press(Qt::Key_Return);
    settle();
    auto* editor = f.topAs<RecordEditorPage>();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->topBar()->titleView()->text(), "Edit booking");
    dynamic_cast<TextFieldEditor*>(editor->editor("customer"))->setText("Omar Farooq");
    dynamic_cast<PickerFieldEditor*>(editor->editor("slot"))->choose(1); // "Dinner": taken
    editor->saveButton()->click();
    ASSERT_TRUE(wait_for([&] { return editor->banner() != nullptr; }));
    // The stored record is untouched by the refused save.
    EXPECT_EQ(f.store().recordById("bookings", second)->textValue("customer"), "Omar");
    EXPECT_EQ(f.store().recordById("bookings", second)->textValue("slot"), "Lunch");
    // Back to "Lunch", the booking's own slot. The changed name is still in the form from before
    // the refusal, so this save stores it.
    dynamic_cast<PickerFieldEditor*>(editor->editor("slot"))->choose(0);
    editor->saveButton()->click();
    ASSERT_TRUE(wait_for([&] { return f.top() == page; }));
    EXPECT_EQ(f.store().recordById("bookings", second)->textValue("customer"), "Omar Farooq");
    // Row 0 is the number, so the customer, the first field of the table, stands in row 1.
    EXPECT_EQ(page->fieldRows()[1]->valueText(), "Omar Farooq");
    EXPECT_EQ(QApplication::focusWidget(), page->editButton());
    page->finish(false);
    settle();
}

TEST(RecordDetailPage, DeleteAsksAndCascades) {
    RecordPagesFixture f;
    std::string booking = f.addBooking();
    f.add("payments", {{"booking", booking}, {"date", "2026-03-01"}, {"amount", 20000}}, "PR-");
    f.add("expenses", {{"booking", booking}, {"date", "2026-03-01"}, {"amount", 5000}});
    RecordDetailPage* page = open_detail(f, "bookings", booking);
    QPointer<RecordDetailPage> alive(page);

    // Cancel, and closing the dialog without an answer, delete nothing.
    QString title, text;
    // The texts are read while the dialog is open, as it is gone by the time they are compared.
    // The timer is set before the click, so it is waiting when the dialog comes up.
    QTimer::singleShot(0, [&] {
        if (auto* d = dynamic_cast<AppDialog*>(QApplication::activeModalWidget())) {
            title = d->titleView()->text();
            text = d->textView()->text();
        }
    });
    answer_dialog("Cancel");
    page->deleteButton()->click();
    ASSERT_TRUE(wait_for([] { return QApplication::activeModalWidget() == nullptr; }));
    settle();
    EXPECT_EQ(title, "Delete this booking?");
    EXPECT_EQ(text, "BK-0001 will be removed from this device with its 1 payment and 1 event cost. This "
                    "cannot be undone.");
    // No button has this label, so the dialog ends without an answer, which must count as a no.
    answer_dialog("no such button");
    page->deleteButton()->click();
    ASSERT_TRUE(wait_for([] { return QApplication::activeModalWidget() == nullptr; }));
    settle();
    EXPECT_NE(f.store().recordById("bookings", booking), nullptr);
    EXPECT_EQ(f.top(), page);

    answer_dialog("Delete");
    page->deleteButton()->click();
    // Waits for the page object to be destroyed. The store is looked at after that, and the page
    // needs no finish.
    ASSERT_TRUE(wait_for([&] { return alive.isNull(); }));
    EXPECT_EQ(f.store().recordById("bookings", booking), nullptr);
    // Payments and costs refer to the booking and go with it, so no record is left pointing to a
    // missing one.
    EXPECT_TRUE(f.store().recordsOf("payments").empty());
    EXPECT_TRUE(f.store().recordsOf("expenses").empty());
    EXPECT_EQ(f.depth(), 0);
}

TEST(RecordDetailPage, ARefusedDeleteKeepsThePage) {
    RecordPagesFixture f;
    f.addBooking();
    f.addBooking({{"slot", "Lunch"}});
    RecordDetailPage* page = open_detail(f, "menus", f.menuId);
    answer_dialog("Delete");
    page->deleteButton()->click();
    ASSERT_TRUE(wait_for([&] { return SnackBar::current(&f.window()) != nullptr; }));
    // The sentence counts both bookings that use the menu but names only the first.
    EXPECT_EQ(SnackBar::current(&f.window())->message(),
              "This record is used by 2 other records (booking BK-0001). Delete or change those first.");
    EXPECT_EQ(f.top(), page);
    EXPECT_NE(f.store().recordById("menus", f.menuId), nullptr);
    // The button works again after the refusal, so the user can retry once the bookings have been
    // changed.
    EXPECT_TRUE(page->deleteButton()->isEnabled());
    page->finish(false);
    settle();
}

TEST(RecordDetailPage, TheDeletedStateAndBack) {
    RecordPagesFixture f;
    std::string booking = f.addBooking();
    RecordDetailPage* page = open_detail(f, "bookings", booking);
    // A copy, not the pointer: the stored record is removed next, and the copy is what puts it
    // back later.
    const Record stored = *f.store().recordById("bookings", booking);
    // Gone by other means (a sync, a restore): the page says so.
    f.store().tableRecords("bookings").remove(booking);
    // The store was changed directly, so the page learns of it through this call.
    f.controller().notifyListeners();
    settle();
    EXPECT_TRUE(page->isDeleted());
    ASSERT_NE(page->deletedState(), nullptr);
    auto heroes = children_of<HeroCard>(page->deletedState());
    ASSERT_EQ(heroes.size(), 1u);
    EXPECT_EQ(heroes[0]->titleView()->text(), "Deleted");
    EXPECT_EQ(page->topBar()->titleView()->text(), "");
    // With the record gone there is nothing to edit or delete. The back button stays as the way
    // out.
    EXPECT_FALSE(page->editButton()->isVisible());
    EXPECT_FALSE(page->deleteButton()->isVisible());
    EXPECT_TRUE(page->topBar()->backButton()->isVisible());

    // The record returns under its old id. The page looks its record up by id, so the same page
    // object comes back to life.
    f.store().putRecord(stored);
    f.controller().notifyListeners();
    settle();
    EXPECT_FALSE(page->isDeleted());
    EXPECT_TRUE(page->editButton()->isVisible());
    EXPECT_EQ(page->fieldRows()[0]->valueText(), "BK-0001");
    page->finish(false);
    settle();
}

} // namespace
} // namespace tessaly::test
