/*
 * Tests the root view through start-up, theme changes and language changes, together with the
 * colour sets, the language menu and the notice banner it works with. Tests of the start itself
 * build an Unstarted, prepare the data folder if they need to, and then run the controller's
 * startUp; the others mostly take a UiFixture. The language lives in the Translations singleton
 * and the secure storage is set for the whole process, so a test can meet what an earlier one left
 * there.
 */
#include "platform/secure_storage.h"
#include "platform/system_locales.h"
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dialogs/app_dialog.h"
#include "ui/root/app_locale.h"
#include "ui/root/root_app.h"
#include "ui/shell/app_header.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/language_menu_button.h"
#include "ui/shell/notice_banner.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/text_view.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// A root view over a controller whose start-up has not run yet.
struct Unstarted {
    explicit Unstarted(const AppDefinition& definition)
        : controller(definition, home.root())
        , theme(std::make_shared<FixedSystemTheme>(false))
        , root(controller, theme) {
        // The storage belongs to the process, not to this object, so it is replaced here, before a
        // test can run startUp.
        set_secure_storage(std::make_shared<MemorySecureStorage>()); // no language stored
        root.resize(1280, 720);
        root.show();
        settle();
    }
    // The destructor's body runs before the members go, so the reset still finds the root view and
    // the controller alive.
    ~Unstarted() { Translations::instance().reset(); }

    TempDataHome home; // first, so that the controller's data folder lies in it
    AppController controller;
    std::shared_ptr<FixedSystemTheme> theme;
    // Last, so that it is destroyed first: it is built over the controller and the theme.
    RootApp root;
};

TEST(RootApp, OnlyTheProgressIndicatorUntilLoadedThenTheMainFrame) {
    AppDefinition definition = venue_definition();
    Unstarted ui(definition);
    EXPECT_TRUE(ui.root.showsProgress());
    EXPECT_EQ(ui.root.shell(), nullptr);
    // findChildren searches the whole tree below the root, so a header nested at any depth would
    // be found.
    for (QWidget* w : ui.root.findChildren<QWidget*>())
        EXPECT_EQ(dynamic_cast<AppHeader*>(w), nullptr);

    run(ui.controller.startUp());
    settle();
    EXPECT_FALSE(ui.root.showsProgress());
    ASSERT_NE(ui.root.shell(), nullptr);
    EXPECT_TRUE(ui.root.shell()->isVisible());
    EXPECT_EQ(ui.root.applicationTitle(), QString::fromUtf8("Venue \u2013 Velmora"));
}

// On Windows the root view is the engine's own window inside the host's, which is titled
// "Tessaly": the dialogs are titled like that window, not with the application title.
TEST(RootApp, ItsDialogsAreTitledLikeTheProgramsWindow) {
    AppDefinition definition = venue_definition();
    Unstarted ui(definition);
    EXPECT_EQ(ui.root.windowCaption(), "Venue");
    EXPECT_EQ(ui.root.windowTitle(), "Venue");
    AppDialog dialog(&ui.root);
    EXPECT_EQ(dialog.windowTitle(), "Venue");
}

TEST(RootApp, AFailedStartShowsItsSentenceInsteadOfTheIndicator) {
    AppDefinition definition = venue_definition();
    Unstarted ui(definition);
    // Has to be written between the construction, which creates the home, and startUp. The count
    // is a string where the start-up cannot use one.
    write_file(ui.home.dataFolder() / "counters.json.json", R"({"events":"twelve"})");
    run(ui.controller.startUp());
    settle();
    EXPECT_FALSE(ui.root.showsProgress());
    EXPECT_EQ(ui.root.shell(), nullptr);
    ASSERT_NE(ui.root.failureText(), nullptr);
    EXPECT_TRUE(ui.root.failureText()->isVisible());
    // Compared with the controller's own error rather than a fixed sentence, so a new wording
    // needs no change here.
    EXPECT_EQ(ui.root.failureText()->text().toStdString(), *ui.controller.startUpError());
}

TEST(RootApp, AKeptDataFileIsToldOnceInADialog) {
    AppDefinition definition = venue_definition();
    Unstarted ui(definition);
    write_file(ui.home.dataFolder() / "events.json.json",
               "\xEF\xBB\xBF[{\"id\":\"a\"}]"); // a BOM: unreadable
    run(ui.controller.startUp());
    settle();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr); // loading says nothing yet
    ui.root.shell()->select(0);
    Record r = ui.controller.newRecord(*definition.table("events"), {{"customer", "Sana"}});
    run(ui.controller.saveRecord(r));
    // The dialog may open only after the save has finished, hence the wait of up to two seconds
    // instead of an immediate check.
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() != nullptr; }, 2000));
    auto* dialog = dynamic_cast<AppDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->textView()->text().contains("unreadable-"))
        << dialog->textView()->text().toStdString();
    children_of<AppButton>(dialog).front()->click();
    settle();
    // The first dialog has to be gone, or the last check would take it for a second one.
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 2000));
    // Once: the next save says nothing more.
    run(ui.controller.saveRecord(r));
    // That nothing opens cannot be waited for as a condition; a fixed pause gives a late dialog
    // time to appear.
    QTest::qWait(50);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(RootApp, FollowsTheSystemThemeWithAFade) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    HomeShell* shell = ui.root().shell();
    // The same label is read through every change of theme, so the test also relies on the fade
    // recolouring widgets without rebuilding them.
    TextView* label = children_of<TextView>(shell).front();
    const QColor lightText = label->textColour();
    EXPECT_EQ(app_colors_of(label), AppColors::light());
    EXPECT_EQ(theme_of(label).pageBackground, QColor("#F4F9FB"));

    ui.systemTheme().setDark(true);
    QTest::qWait(RootApp::themeTransitionMs / 2);
    // Half-way the colours lie between the two sets.
    const QColor between = app_colors_of(label).green;
    EXPECT_NE(between, AppColors::light().green);
    EXPECT_NE(between, AppColors::dark().green);

    // With the half already waited this makes one and a half transitions, which leaves a margin
    // for slow timers. The way back below waits as long in one go.
    QTest::qWait(RootApp::themeTransitionMs);
    settle();
    EXPECT_EQ(app_colors_of(label), AppColors::dark());
    EXPECT_EQ(theme_of(label).pageBackground, QColor("#0B1418"));
    EXPECT_NE(label->textColour(), lightText);
    EXPECT_EQ(ui.root().palette().color(QPalette::Window), QColor("#0B1418"));

    ui.systemTheme().setDark(false);
    QTest::qWait(RootApp::themeTransitionMs * 3 / 2);
    EXPECT_EQ(app_colors_of(label), AppColors::light());
    EXPECT_EQ(label->textColour(), lightText);
}

TEST(AppColors, LerpWithoutAnOtherSetIsUnchanged) {
    EXPECT_EQ(AppColors::light().lerp(nullptr, 0.5), AppColors::light());
    EXPECT_EQ(AppColors::light().lerp(&AppColors::dark(), 1.0), AppColors::dark());
    // Alpha is blended like the other channels: half of 255 is 127.5, which rounds to 128, while
    // 200, 100 and 50 halve exactly.
    EXPECT_EQ(lerp_colour(QColor(0, 0, 0, 0), QColor(200, 100, 50, 255), 0.5), QColor(100, 50, 25, 128));
    // A widget outside any themed view gets the light set.
    QWidget alone;
    EXPECT_EQ(app_colors_of(&alone), AppColors::light());
}

TEST(LanguageMenuButton, ListsEveryLanguageAndChecksTheCurrentOne) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    LanguageMenuButton* button = ui.root().shell()->header()->languageButton();
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->isVisible());
    EXPECT_EQ(button->toolTip(), "Language");
    // A change of language rebuilds the header, and with it the button.
    auto checked = [&] {
        // Collects every checked entry, so two checks at once, or none, fail the comparison as
        // well as a wrong one.
        QStringList names;
        for (QAction* a : ui.root().shell()->header()->languageButton()->menu()->actions())
            if (a->isChecked()) names << a->text();
        return names;
    };
    const QList<QAction*> entries = button->menu()->actions();
    ASSERT_EQ(entries.size(), 17);
    EXPECT_EQ(entries.front()->text(), "English");
    EXPECT_EQ(entries[1]->text(), QString::fromUtf8("العربية"));
    EXPECT_EQ(entries.back()->text(), QString::fromUtf8("中文"));
    EXPECT_EQ(checked(), QStringList{"English"});

    // These actions belong to the menu of the present header; once the language changes they must
    // not be used again, which is why the checks below fetch the button anew.
    entries[3]->trigger(); // Deutsch
    settle();
    run(set_ui_language("de")); // lets the change that the menu started finish
    EXPECT_EQ(Translations::instance().currentLanguage.value(), "de");
    EXPECT_EQ(checked(), QStringList{"Deutsch"});

    run(set_ui_language("xx")); // not a language of the list: English
    EXPECT_EQ(checked(), QStringList{"English"});

    // The menu opens on the current language, so Down, Return picks the next one.
    run(set_ui_language("bn"));
    settle();
    // Fetched after settling, because the button from the start of the test went with its header.
    LanguageMenuButton* again = ui.root().shell()->header()->languageButton();
    again->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return again->menu()->isVisible(); }, 2000));
    ASSERT_NE(again->menu()->activeAction(), nullptr);
    EXPECT_EQ(again->menu()->activeAction()->data().toString(), "bn");
    QTest::keyClick(again->menu(), Qt::Key_Down);
    // Bengali stands at index 2 and Deutsch at index 3, so one step down from "bn" gives "de".
    // Moving the highlight alone triggers nothing.
    EXPECT_EQ(again->menu()->activeAction()->data().toString(), "de");
    again->menu()->close();
}

TEST(LanguageMenuButton, HiddenUntilTheStartUpEnablesIt) {
    AppDefinition definition = venue_definition();
    // An earlier test may have left the languages enabled in the singleton, which would show the
    // button.
    Translations::instance().reset();
    QWidget holder;
    LanguageMenuButton button(&holder);
    // Showing a parent also shows its children unless they were hidden explicitly, so the button
    // staying invisible is its own doing.
    holder.show();
    settle();
    EXPECT_FALSE(button.isVisible());
    EXPECT_EQ(button.sizeHint().width() * button.isVisible(), 0);
}

TEST(NoticeBanner, ErrorsAreRedAndOtherNoticesAmberInEitherTheme) {
    AppDefinition definition = venue_definition();
    for (bool dark : {false, true}) {
        // A new fixture for each theme, so the banners are built in that theme and no fade has to
        // be waited for.
        UiFixture ui(definition, {1280, 720}, dark);
        const AppColors& colours = dark ? AppColors::dark() : AppColors::light();
        // The banners are children of the root but live on the stack: declared after the fixture,
        // they are destroyed first and leave their parent before it could delete them.
        NoticeBanner error("Could not save.", true, &ui.root());
        NoticeBanner notice("Saved for this run only.", false, &ui.root());
        EXPECT_EQ(error.statusColour(), colours.red);
        EXPECT_EQ(error.iconName(), "error");
        EXPECT_EQ(notice.statusColour(), colours.amber);
        EXPECT_EQ(notice.iconName(), "info");
    }
}

} // namespace
} // namespace tessaly::test
