// Paths through the hall business walked with the keyboard alone: after every step some control
// that is shown has the focus, and it is the one the user would expect (where the user was, or
// the control that stands in its place), never nothing and never the first control of the window.

#include "platform/file_dialogs.h"
#include "platform/ui/native_file_dialogs.h"
#include "records/backup.h"
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"
#include "tests/ui/record_pages_fixture.h"
#include "ui/dashboard/home_screen.h"
#include "ui/dialogs/app_dialog.h"
#include "ui/editor/record_editor_page.h"
#include "ui/records/record_list_screen.h"
#include "ui/records/record_list_tile.h"
#include "ui/records/record_list_view.h"
#include "ui/records/record_pages.h"
#include "ui/root/root_app.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/app_header.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/navigation_rail.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/focus.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/snack_bar.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoroTimer>
#include <QFileDialog>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

QWidget* focused() {
    return QApplication::focusWidget();
}

std::string focus_name() {
    QWidget* f = focused();
    if (!f) return "nothing";
    return (f->objectName().isEmpty() ? f->accessibleName() : f->objectName()).toStdString();
}

// The keyboard is somewhere a user can see it: on a shown control that takes the focus, in a
// window that shows focus rings.
void expect_focus_shown(const char* step) {
    SCOPED_TRACE(step);
    QWidget* f = focused();
    ASSERT_NE(f, nullptr) << "nothing has the focus";
    EXPECT_TRUE(is_tab_stop(f)) << focus_name();
    EXPECT_TRUE(f->window()->testAttribute(Qt::WA_KeyboardFocusChange));
}

// Tab until the control of that name has the focus; false when a long walk finds none.
bool tab_to(const QString& name) {
    for (int i = 0; i < 60; ++i) {
        if (focused() && focused()->objectName() == name) return true;
        press(Qt::Key_Tab);
        settle();
    }
    return false;
}

bool tab_to(const QWidget* control) {
    for (int i = 0; i < 60; ++i) {
        if (focused() == control) return true;
        press(Qt::Key_Tab);
        settle();
    }
    return false;
}

// File dialogs of the system: while one is open the program's window is not the active one, and
// it is active again before the answer is read.
class SystemFileDialogs : public ScriptedFileDialogs {
public:
    explicit SystemFileDialogs(QWidget* window)
        : window_(window) {}
    QCoro::Task<std::optional<OpenedFile>> openFile(std::vector<std::string> extensions) override {
        QPointer<QWidget> window = window_;
        QApplication::setActiveWindow(nullptr);
        co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        if (window) QApplication::setActiveWindow(window);
        auto answering = ScriptedFileDialogs::openFile(std::move(extensions));
        co_return co_await std::move(answering);
    }

private:
    QPointer<QWidget> window_;
};

class KeyboardPaths : public ::testing::Test {
protected:
    void SetUp() override {
        f.window().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window()));
    }
    HomeShell& shell() { return *f.ui().root().shell(); }

    RecordPagesFixture f;
};

TEST_F(KeyboardPaths, AnActionWhoseButtonGoesLeavesTheFocusOnTheOneInItsPlace) {
    struct Case {
        const char* name;
        json::object booking;
        double advance; // paid before, 0 for nothing
        const char* action;
        bool asks; // the action asks through the quick form, saved with Ctrl+S
        const char* focusAfter;
    };
    const std::vector<Case> cases = {
        // The event is today: once completed, the action is offered no more.
        {"Mark completed", {{"date", "2026-03-05"}}, 0, "action-Mark completed", false, "add-payments"},
        // The form offers the balance: once it is paid, nothing is left to receive.
        {"the last Receive payment", {}, 20000, "action-Receive payment", true, "action-Add event cost"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string id = f.addBooking(c.booking);
        if (c.advance > 0)
            f.add("payments", {{"booking", id}, {"date", "2026-03-01"}, {"amount", c.advance}}, "PR-");
        open_record_detail(&f.window(), f.controller(), "bookings", id);
        settle();
        StackPage* page = f.top();
        ASSERT_NE(page, nullptr);
        ASSERT_TRUE(tab_to(c.action)) << focus_name();
        press(Qt::Key_Return);
        if (c.asks) {
            ASSERT_TRUE(wait_for([&] { return f.topAs<RecordEditorPage>() != nullptr; }));
            expect_focus_shown("the form");
            press(Qt::Key_S, Qt::ControlModifier);
        }
        wait_for([&] { return focus_name() == c.focusAfter; });
        EXPECT_EQ(focus_name(), c.focusAfter);
        EXPECT_EQ(f.top(), page);
        expect_focus_shown("after the action");
        // Esc still leaves the page.
        press(Qt::Key_Escape);
        settle();
        EXPECT_EQ(f.depth(), 0);
        expect_focus_shown("back on the list");
        f.controller().store().tableRecords("bookings").remove(id);
    }
}

TEST_F(KeyboardPaths, TheSampleDataLeavesTheFocusOnTheDashboardsFirstRow) {
    ASSERT_TRUE(tab_to("sample-data"));
    press(Qt::Key_Return);
    ASSERT_TRUE(wait_for([&] { return !f.store().recordsOf("bookings").empty() && focused(); }));
    settle();
    std::vector<QWidget*> stops = tab_stops_in(shell().page());
    ASSERT_FALSE(stops.empty());
    EXPECT_NE(dynamic_cast<RecordListTile*>(stops.front()), nullptr);
    EXPECT_EQ(focused(), stops.front()) << focus_name();
    expect_focus_shown("on the dashboard");
}

TEST_F(KeyboardPaths, ARestoredBackupLeavesTheFocusOnRestoreBackup) {
    TempDataHome home;
    auto dialogs = std::make_shared<SystemFileDialogs>(&f.window());
    set_file_dialogs(dialogs);
    f.addBooking();
    std::filesystem::path file = home.root() / "backup.json";
    write_file(file, build_backup_json(f.controller()));
    dialogs->openAnswers.push_back(opened_local_file(file));
    shell().select(int(shell().destinations().size()) - 1);
    settle();
    ASSERT_TRUE(tab_to("settings-restore-backup"));
    press(Qt::Key_Return);
    // The question before the restore, answered from the keyboard: from Cancel to Restore.
    ASSERT_TRUE(wait_for([] { return QApplication::activeModalWidget() != nullptr; }));
    press(Qt::Key_Tab);
    press(Qt::Key_Return);
    ASSERT_TRUE(wait_for([&] { return SnackBar::current(&f.window()) != nullptr; }));
    settle();
    EXPECT_EQ(SnackBar::current(&f.window())->message(), "Backup restored.");
    EXPECT_EQ(focus_name(), "settings-restore-backup");
    expect_focus_shown("after the restore");
    set_file_dialogs(nullptr);
}

TEST_F(KeyboardPaths, ALanguageChosenInTheSettingsKeepsTheFocusOnTheDropDown) {
    shell().select(int(shell().destinations().size()) - 1);
    settle();
    ASSERT_TRUE(tab_to("settings-language"));
    // Opened, moved down to the next language and chosen, as with the keyboard.
    press(Qt::Key_Space);
    ASSERT_TRUE(wait_for([] { return QApplication::activePopupWidget() != nullptr; }));
    press(Qt::Key_Down);
    press(Qt::Key_Return);
    ASSERT_TRUE(wait_for([] { return Translations::instance().currentLanguage.value() != "en"; }));
    wait_for([] { return focus_name() == "settings-language"; }, 1000);
    EXPECT_EQ(focus_name(), "settings-language");
    expect_focus_shown("after the language");
    run(set_ui_language("en"));
    settle();
}

TEST_F(KeyboardPaths, DiscardingAnEditGivesTheFocusBackToTheControlThatOpenedIt) {
    shell().select(1); // bookings
    settle();
    auto* list = dynamic_cast<RecordListScreen*>(shell().page());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(tab_to(list->newButton()));
    press(Qt::Key_Return);
    ASSERT_TRUE(wait_for([&] { return f.topAs<RecordEditorPage>() != nullptr; }));
    press(Qt::Key_A);
    QWidget* window = &f.window();
    QTimer::singleShot(0, [window] {
        QWidget* dialog = QApplication::activeModalWidget();
        ASSERT_NE(dialog, nullptr);
        dialog->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
        // Keep editing has the focus: Tab to Discard and press it.
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(dynamic_cast<QAbstractButton*>(dialog->focusWidget())->text(), "Discard");
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
        // As over X: once the dialog has gone no window is active, and the news that the window
        // is active again comes only after the editor has closed, while its opener still ends.
        QApplication::setActiveWindow(nullptr);
        QTimer::singleShot(0, [window] { QApplication::setActiveWindow(window); });
    });
    press(Qt::Key_Escape);
    ASSERT_TRUE(wait_for([&] { return f.depth() == 0 && QApplication::activeWindow() == &f.window(); }));
    wait_for([&] { return focused() == list->newButton(); }, 1000);
    EXPECT_EQ(focused(), list->newButton()) << focus_name();
    expect_focus_shown("after the discard");
}

// A page opened with the mouse and left with Esc: the user is at the keyboard now, so the
// control the focus comes back to shows its ring.
TEST_F(KeyboardPaths, APageOpenedWithTheMouseAndLeftWithEscShowsTheRingWhereTheFocusLands) {
    shell().select(1); // bookings
    settle();
    auto* list = dynamic_cast<RecordListScreen*>(shell().page());
    ASSERT_NE(list, nullptr);
    f.window().setAttribute(Qt::WA_KeyboardFocusChange, false);
    QTest::mouseClick(list->newButton(), Qt::LeftButton);
    ASSERT_TRUE(wait_for([&] { return f.topAs<RecordEditorPage>() != nullptr; }));
    f.window().setAttribute(Qt::WA_KeyboardFocusChange, false);
    press(Qt::Key_Escape);
    ASSERT_TRUE(wait_for([&] { return f.depth() == 0; }));
    wait_for([&] { return focused() == list->newButton(); }, 1000);
    EXPECT_EQ(focused(), list->newButton()) << focus_name();
    expect_focus_shown("after Esc");
}

TEST_F(KeyboardPaths, TabIntoAListScrolledWithTheMouseFocusesARowInView) {
    for (int i = 0; i < 40; ++i)
        f.addBooking(
            {{"customer", "Guest " + std::to_string(i)}, {"date", "2026-04-" + std::to_string(10 + i % 18)}});
    shell().select(1);
    settle();
    auto* list = dynamic_cast<RecordListScreen*>(shell().page());
    ASSERT_NE(list, nullptr);
    RecordListView* view = list->list();
    auto expectCurrentInView = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(focused(), view);
        ASSERT_TRUE(view->currentIndex().isValid());
        EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(view->currentIndex())));
    };
    // Scrolled down as the wheel does before the list ever had the focus.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum() / 2);
    settle();
    const int scrolled = view->verticalScrollBar()->value();
    ASSERT_TRUE(tab_to(list->moreButton()));
    press(Qt::Key_Tab);
    expectCurrentInView("Tab");
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    const int first = view->currentIndex().row();
    EXPECT_GT(first, 0);
    // A current row scrolled away: Shift+Tab from the control after the list, round from the top.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    settle();
    press(Qt::Key_Tab);
    ASSERT_NE(focused(), view);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    expectCurrentInView("Shift+Tab");
    EXPECT_EQ(view->currentIndex().row(), int(f.store().recordsOf("bookings").size()) - 1);
    // Down moves on from the row in view.
    press(Qt::Key_Down);
    EXPECT_EQ(view->currentIndex().row(), int(f.store().recordsOf("bookings").size()) - 1);
    press(Qt::Key_Up);
    EXPECT_EQ(view->currentIndex().row(), int(f.store().recordsOf("bookings").size()) - 2);
    // A current row in view stays the one.
    press(Qt::Key_Tab);
    press(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(view->currentIndex().row(), int(f.store().recordsOf("bookings").size()) - 2);
}

TEST_F(KeyboardPaths, StartWithMyOwnRecordsPutsTheFocusOnTheSectionItOpens) {
    for (int width : {1280, 800}) {
        SCOPED_TRACE(width);
        f.ui().resize(width);
        shell().select(0);
        settle();
        ASSERT_TRUE(tab_to("own-records"));
        press(Qt::Key_Return);
        settle();
        EXPECT_EQ(shell().selectedIndex(), 1);
        QWidget* section = width >= 900 ? static_cast<QWidget*>(shell().rail()->items()[1])
                                        : shell().header()->drawerButton();
        EXPECT_EQ(focused(), section) << focus_name();
        expect_focus_shown("on the section");
    }
}

TEST_F(KeyboardPaths, AFileDialogGivesTheFocusBackToTheControlThatOpenedIt) {
    std::shared_ptr<FileDialogs> native = make_native_file_dialogs();
    set_file_dialogs(native);
    f.addBooking();
    shell().select(1);
    settle();
    auto* list = dynamic_cast<RecordListScreen*>(shell().page());
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(tab_to(list->moreButton()));
    press(Qt::Key_Return);
    ASSERT_TRUE(wait_for([] { return QApplication::activePopupWidget() != nullptr; }));
    auto* menu = dynamic_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(menu, nullptr);
    // "Export CSV", the second entry; the save dialog comes and is left with Esc.
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(wait_for([] { return dynamic_cast<QFileDialog*>(QApplication::activeModalWidget()); }));
    auto* dialog = dynamic_cast<QFileDialog*>(QApplication::activeModalWidget());
    EXPECT_EQ(dialog->parentWidget(), &f.window());
    dialog->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
    QTest::keyClick(dialog->focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(
        wait_for([&] { return !operation_running(list->moreButton()) && QApplication::activeWindow(); }));
    wait_for([&] { return focused() == list->moreButton(); }, 1000);
    EXPECT_EQ(focused(), list->moreButton()) << focus_name();
    expect_focus_shown("after the file dialog");
    set_file_dialogs(nullptr);
}

} // namespace
} // namespace tessaly::test
