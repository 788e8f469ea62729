/*
 * Drives the settings page inside a real shell and checks what it shows, what it stores and which
 * messages it gives. A test sets widgets or queues dialog answers, clicks a button, waits until
 * the button is enabled again, then reads the snack bar, the controller's store or the files on
 * disk. Answers to file pickers and question dialogs have to be in place before the click that
 * needs them. The fixture swaps the program-wide file dialogs for scripted ones and takes them out
 * again after each test.
 */
#include "platform/file_dialogs.h"
#include "records/backup.h"
#include "records/text_utils.h"
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"
#include "tests/ui/record_pages_fixture.h"
#include "ui/editor/picker_field_editor.h"
#include "ui/editor/toggle_field_editor.h"
#include "ui/root/root_app.h"
#include "ui/settings/settings_screen.h"
#include "ui/shell/home_shell.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

class Settings : public ::testing::Test {
protected:
    // The scripted dialogs go in before the page is opened, so no click on it can reach a real
    // file picker.
    void SetUp() override {
        set_file_dialogs(dialogs);
        open();
    }
    // Runs before the fixture's members are destroyed, so the global slot is cleared while the
    // scripted dialogs still exist.
    void TearDown() override { set_file_dialogs(nullptr); }
    // A fresh settings page: its copy of the settings is taken when it is made.
    void open() {
        // Going to the first destination leaves the settings page, so selecting the last one,
        // which is Settings, makes a new page even if it was showing already.
        HomeShell* shell = f.ui().root().shell();
        shell->select(0);
        shell->select(int(shell->destinations().size()) - 1);
        settle();
    }
    // Looked up on every call, since the shell may have replaced its page. The result is null when
    // the shell shows another kind of page.
    SettingsScreen* page() { return dynamic_cast<SettingsScreen*>(f.ui().root().shell()->page()); }
    // An empty string means that no bar is showing, so a comparison with a sentence also fails
    // cleanly when the bar is missing.
    QString snack() {
        SnackBar* bar = SnackBar::current(&f.window());
        return bar ? bar->message() : QString();
    }
    std::filesystem::path dataFolder() { return run(f.controller().fileStore().dataFolder()); }
    // Saving and restoring may finish after the click returns; the button being enabled again
    // marks the end. The button must stay alive until then, because the wait keeps reading it
    // through the pointer.
    void click(QAbstractButton* button) {
        button->click();
        EXPECT_TRUE(wait_for([button] { return button->isEnabled(); }));
        settle();
    }

    RecordPagesFixture f;
    TempDataHome home; // for files the dialogs pick or write
    // The test keeps its own handle, so it can add answers and read the recorded requests after
    // handing the dialogs over.
    std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
};

TEST_F(Settings, AFirstRunShowsTheCurrencyInUseAndEmptyDetails) {
    SettingsScreen* s = page();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->field("currency")->text(), "Rs");
    for (const char* key : {"business", "address", "phone", "footer"})
        EXPECT_TRUE(s->field(key)->text().isEmpty()) << key;
    EXPECT_EQ(s->field("currency")->placeholderText(), "Rs, $, AED, ₹, €");
    EXPECT_EQ(s->field("footer")->placeholderText(), "Thank you for your business.");
    EXPECT_FALSE(s->decimalsSwitch()->isChecked());
    // Tied to the number of languages offered: adding one means changing this count, and perhaps
    // the index used for Deutsch further down.
    EXPECT_EQ(s->languageBox()->count(), 17);
    EXPECT_EQ(s->languageBox()->currentText(), "English");
    // Content that needs more room would push the window wider than 1280 pixels.
    EXPECT_LE(s->field("business")->window()->width(), 1280);
}

TEST_F(Settings, SaveTrimsTheTextsKeepsOtherKeysAndSaysSaved) {
    // Written straight into the store without a notification, so the page already open would not
    // learn of it.
    f.controller().store().settings = {{"own", "kept"}, {"decimals", 0}};
    open(); // a page made after the settings above
    SettingsScreen* s = page();
    s->field("business")->setText("  Royal Marquee  ");
    s->field("address")->setText("\tMall Road, Lahore ");
    s->field("currency")->setText("");
    // Decimals start at 0, so one click turns the switch on, and Save stores that as 2.
    s->decimalsSwitch()->click();
    click(s->saveButton());
    EXPECT_EQ(snack(), "Saved.");
    const json::object& saved = f.controller().store().settings;
    EXPECT_EQ(saved.at("business"), "Royal Marquee");
    EXPECT_EQ(saved.at("address"), "Mall Road, Lahore");
    // A cleared currency is stored as an empty text; it is neither left out nor replaced by the
    // placeholder.
    EXPECT_EQ(saved.at("currency"), "");
    EXPECT_EQ(saved.at("decimals"), 2);
    EXPECT_EQ(saved.at("own"), "kept");
    // The exact text also fixes the key order: "own" and "decimals" keep their places, with
    // decimals changed where it stands, and the keys that are new follow in the order business,
    // address, phone, currency, footer.
    std::string file = read_file(dataFolder() / "settings.json.json");
    EXPECT_EQ(file, R"({"own":"kept","decimals":2,"business":"Royal Marquee","address":"Mall Road, Lahore",)"
                    R"("phone":"","currency":"","footer":""})");
}

TEST_F(Settings, SwitchingDecimalsWithoutSaveChangesNoFile) {
    SettingsScreen* s = page();
    // The click changes the page's copy only; the file and the store are both checked below to be
    // without it.
    s->decimalsSwitch()->click();
    settle();
    EXPECT_TRUE(s->decimalsSwitch()->isChecked());
    EXPECT_FALSE(std::filesystem::exists(dataFolder() / "settings.json.json"));
    EXPECT_EQ(f.controller().store().settings.if_contains("decimals"), nullptr);
    // The page keeps its copy across the redraws that other changes cause.
    f.addBooking();
    EXPECT_TRUE(page()->decimalsSwitch()->isChecked());
}

TEST_F(Settings, TheLanguageListFollowsTheHeaderAndChoosesTheLanguage) {
    SettingsScreen* s = page();
    // Setting the index from code does not emit activated, which Qt keeps for choices made by the
    // user, so the test emits it itself.
    s->languageBox()->setCurrentIndex(3); // Deutsch
    emit s->languageBox()->activated(3);
    EXPECT_TRUE(wait_for([] { return Translations::instance().currentLanguage.value() == "de"; }));
    settle();
    EXPECT_EQ(page()->languageBox()->currentText(), "Deutsch");
    // Here the language changes without the page's doing, and the notification is what makes its
    // list follow.
    run(set_ui_language("en"));
    f.controller().notifyListeners({DataChange::Kind::Language});
    settle();
    EXPECT_EQ(page()->languageBox()->currentText(), "English");
}

TEST_F(Settings, ABackupSavedAndRestoredGivesTheSameData) {
    f.addBooking();
    std::string before = build_backup_json(f.controller());
    // The folder name has a letter outside ASCII, so the path must survive the conversion to UTF-8
    // and back.
    std::filesystem::path file = home.root() / "Dąbrowski" / "backup.json";
    std::filesystem::create_directories(file.parent_path());
    // One answer for two clicks: the second save finds the queue empty, which counts as choosing
    // no file.
    dialogs->saveAnswers.push_back(path_to_utf8(file));
    click(page()->saveBackupButton());
    ASSERT_EQ(dialogs->saveRequests.size(), 1u);
    EXPECT_EQ(dialogs->saveRequests[0], backup_file_name(f.controller().definition(), today_date()));
    EXPECT_EQ(read_file(file), before);
    EXPECT_EQ(snack(), "Backup saved.");
    // No file chosen: nothing said.
    SnackBar::show(&f.window(), "earlier");
    click(page()->saveBackupButton());
    EXPECT_EQ(snack(), "earlier");

    // The second booking makes the data differ from the backup, so a restore has something to take
    // away and a cancelled one has something to keep.
    f.addBooking({{"customer", "Made after the backup"}, {"date", "2026-04-01"}});
    const std::string changed = build_backup_json(f.controller());
    // Asked first: Cancel restores nothing and says nothing.
    dialogs->openAnswers.push_back(opened_local_file(file));
    // Set up before the click; the list is filled when the dialog appears, which is why it is
    // shared and read only afterwards.
    std::shared_ptr<QStringList> asked = answer_dialog("Cancel");
    click(page()->restoreBackupButton());
    EXPECT_EQ(*asked, (QStringList{"Restore this backup?",
                                   "Every record, record number and setting on this computer is replaced by "
                                   "the backup's.",
                                   "Cancel", "Restore"}));
    EXPECT_EQ(snack(), "earlier");
    EXPECT_EQ(build_backup_json(f.controller()), changed);

    // From the keyboard: the focus comes back to the button afterwards.
    dialogs->openAnswers.push_back(opened_local_file(file));
    answer_dialog("Restore");
    // Qt reports a focus widget only for the active window, so the focus check at the end needs
    // this.
    f.window().activateWindow();
    page()->restoreBackupButton()->setFocus(Qt::TabFocusReason);
    click(page()->restoreBackupButton());
    EXPECT_EQ(snack(), "Backup restored.");
    EXPECT_EQ(dialogs->openRequests.back(), std::vector<std::string>{"json"});
    EXPECT_EQ(build_backup_json(f.controller()), before);
    EXPECT_TRUE(wait_for([&] { return QApplication::focusWidget() == page()->restoreBackupButton(); }));
}

TEST_F(Settings, ARestoreThatIsRefusedChangesNothingAndSaysWhy) {
    // With a booking present, a refused restore that had already cleared the data would show up in
    // the comparison.
    f.addBooking();
    std::string before = build_backup_json(f.controller());
    // Writes the bytes to a file and returns it in the form in which a dialog hands over a picked
    // file.
    auto file = [this](const std::string& name, const std::string& bytes) {
        std::filesystem::path path = home.root() / name;
        write_file(path, bytes);
        return opened_local_file(path);
    };
    // The limit is 15 x 1024 x 1024 = 15,728,640 bytes. A file of exactly that size passes it and
    // fails later, since blanks alone are not JSON; one byte more is refused for its size. The
    // lone byte E9 in latin1.json is not valid UTF-8, so that file is refused as JSON although its
    // format name is right.
    struct Case {
        OpenedFile picked;
        QString sentence;
        bool asked = true; // a file too large is refused before the question
    } cases[] = {
        {file("other.json", R"({"format":"velmora-other-backup"})"), "This is not a Tessaly backup file."},
        {file("list.json", "[]"), "This is not a Tessaly backup file."},
        {file("bad.json", "{\"format\":"), "This file can't be restored: it is not a valid JSON document."},
        {file("latin1.json",
              "{\"format\":\"velmora-tessaly-backup\",\"settings\":{\"business\":\"Caf\xe9\"}}"),
         "This file can't be restored: it is not a valid JSON document."},
        {file("big.json", std::string(15'728'641, ' ')), "The file is larger than 15 MB.", false},
        {file("exact.json", std::string(15'728'640, ' ')),
         "This file can't be restored: it is not a valid JSON document."},
    };
    for (const Case& c : cases) {
        dialogs->openAnswers.push_back(c.picked);
        // No answer is prepared for the oversized file, because no question should appear for it.
        std::shared_ptr<QStringList> asked = c.asked ? answer_dialog("Restore") : nullptr;
        click(page()->restoreBackupButton());
        EXPECT_EQ(snack(), c.sentence) << c.picked.name;
        EXPECT_EQ(build_backup_json(f.controller()), before) << c.picked.name;
        // A filled list proves that the question really was shown before the refusal.
        if (asked) {
            EXPECT_FALSE(asked->isEmpty()) << c.picked.name;
        }
    }
    // Cancelled: nothing at all.
    SnackBar::show(&f.window(), "earlier");
    // Each pass of the loop used up its own answer, so none is left and this click counts as
    // cancelled.
    click(page()->restoreBackupButton());
    EXPECT_EQ(snack(), "earlier");
}

// The page shows the stored settings after a restore or a sync changed them, and its Save no
// longer writes the settings of before back over them; what the user changed on the page and has
// not saved stays as they left it.
TEST_F(Settings, ThePageFollowsSettingsChangedElsewhereAndKeepsWhatTheUserChanged) {
    f.controller().store().settings = {{"business", "Old name"}, {"currency", "AED"}, {"decimals", 0}};
    open();
    SettingsScreen* s = page();
    // The only field edited before the restore, and so the only one that must not take the
    // backup's value.
    s->field("address")->setText("Typed here");
    std::filesystem::path backup = home.root() / "backup.json";
    write_file(backup,
               R"({"format":"velmora-tessaly-backup","settings":{"business":"Restored","currency":"€",)"
               R"("decimals":2,"footer":"Thanks","own":"kept"},"tables":{}})");
    dialogs->openAnswers.push_back(opened_local_file(backup));
    answer_dialog("Restore");
    click(s->restoreBackupButton());
    ASSERT_EQ(snack(), "Backup restored.");
    // The same page object must still be there, updated in place; otherwise the pointer used below
    // would be stale.
    ASSERT_EQ(page(), s);
    struct Shown {
        const char* key;
        QString text;
    } shown[] = {{"business", "Restored"},
                 {"address", "Typed here"},
                 {"phone", ""},
                 {"currency", "€"},
                 {"footer", "Thanks"}};
    // Phone is in neither the old settings nor the backup, so it stays empty, while address keeps
    // the typed text.
    for (const Shown& field : shown)
        EXPECT_EQ(s->field(field.key)->text(), field.text) << field.key;
    EXPECT_TRUE(s->decimalsSwitch()->isChecked());

    click(s->saveButton());
    // Restored keys keep the backup's order, and address and phone, which the backup lacks, are
    // added at the end.
    EXPECT_EQ(read_file(dataFolder() / "settings.json.json"),
              R"({"business":"Restored","currency":"€","decimals":2,"footer":"Thanks","own":"kept",)"
              R"("address":"Typed here","phone":""})");

    // A sync brings other settings: shown at once, unless the user has changed them here.
    s->decimalsSwitch()->click();
    // Starts from a copy of the saved settings, so only the four keys set below differ from what a
    // sync would leave alone.
    json::object synced = f.controller().store().settings;
    synced["business"] = "From the other device";
    synced["phone"] = "0300 1234567";
    synced["decimals"] = 2;
    synced["address"] = "Mall Road";
    f.controller().store().settings = synced;
    // Typed after the save and before the notification, so it counts as unsaved and wins over the
    // synced number.
    s->field("phone")->setText("Typed again");
    f.controller().notifyListeners({DataChange::Kind::SyncEnded});
    settle();
    EXPECT_EQ(s->field("business")->text(), "From the other device");
    // The address typed earlier has been saved since, so it no longer counts as a change and gives
    // way to the synced one.
    EXPECT_EQ(s->field("address")->text(), "Mall Road");
    EXPECT_EQ(s->field("phone")->text(), "Typed again");
    // The user switched decimals off after the save, so the synced 2 does not switch them on
    // again.
    EXPECT_FALSE(s->decimalsSwitch()->isChecked());
}

TEST_F(Settings, AddSampleDataAddsIt) {
    // The click helper returns only once the button is enabled again, so the records are counted
    // after the work is done.
    click(page()->sampleButton());
    EXPECT_EQ(f.controller().store().tableRecords("bookings").size(), 6u);
}

} // namespace
} // namespace tessaly::test
