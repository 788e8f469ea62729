/*
 * Checks how the main window arranges navigation, page and header as its width, height and
 * language change. Tests resize a real window, click or press keys in it, let events settle, and
 * then read the resulting geometry, selection and labels. From 900 pixels the shell has a rail,
 * extended from 1200; below 900 it has a drawer opened from the header, so a test must know which
 * of the two exists before using it. The interface language is shared by the whole program, not
 * held by a window, so a change made in one test can reach beyond it. The last tests build headers
 * on their own, without a shell around them.
 */
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/ui/record_pages_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dashboard/home_screen.h"
#include "ui/records/record_list_screen.h"
#include "ui/root/root_app.h"
#include "ui/shell/app_header.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/language_menu_button.h"
#include "ui/shell/navigation_drawer.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/icon_view.h"
#include "ui/widgets/text_view.h"
#include "ui/widgets/wrapped_text.h"

#include <QApplication>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Needs a shell wide enough to have a rail: below 900 pixels rail() is null and this would
// dereference it.
QStringList rail_labels(const HomeShell& shell) {
    QStringList out;
    for (const NavigationItem* item : shell.rail()->items())
        out << item->text();
    return out;
}

TEST(HomeShell, RailOrDrawerByWidth) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    struct Case {
        int width;
        bool rail;
        bool extended;
    };
    // Both sides of each threshold, 899 and 900, then 1199 and 1200. The final 600 drops straight
    // from the extended rail to the drawer. One window goes through all the widths, so the changes
    // from one layout to another are tested as well.
    for (Case c : {Case{899, false, false}, Case{900, true, false}, Case{1199, true, false},
                   Case{1200, true, true}, Case{1280, true, true}, Case{600, false, false}}) {
        SCOPED_TRACE(c.width);
        ui.resize(c.width);
        HomeShell* shell = ui.root().shell();
        ASSERT_NE(shell, nullptr);
        EXPECT_EQ(shell->isWide(), c.rail);
        // Rail and drawer button exclude each other: exactly one way to navigate exists at any of
        // these widths.
        EXPECT_EQ(shell->rail() != nullptr, c.rail);
        EXPECT_EQ(shell->header()->drawerButton() != nullptr, !c.rail);
        if (c.rail) {
            EXPECT_TRUE(shell->rail()->isVisible());
            // At 1199 the rail is still narrow and at 1200 it is extended, while both count as
            // wide.
            EXPECT_EQ(shell->rail()->isExtended(), c.extended);
            EXPECT_EQ(shell->rail()->width(),
                      c.extended ? NavigationRail::extendedWidth : NavigationRail::narrowWidth);
            // The page takes the rest of the width, after the rail and its 1-pixel divider.
            EXPECT_EQ(shell->page()->width(), c.width - shell->rail()->width() - 1);
        } else {
            EXPECT_EQ(shell->page()->width(), c.width);
        }
    }
}

TEST(HomeShell, DestinationsFollowTheDefinition) {
    // The two definitions differ only in the second argument, which adds Reports just before
    // Settings. Settings stays last in both.
    AppDefinition withReports = venue_definition(4, true);
    UiFixture ui(withReports);
    EXPECT_EQ(rail_labels(*ui.root().shell()),
              (QStringList{"Dashboard", "Events", "Rooms", "Notes", "Reports", "Settings"}));

    AppDefinition withoutReports = venue_definition(4, false);
    UiFixture other(withoutReports);
    EXPECT_EQ(rail_labels(*other.root().shell()),
              (QStringList{"Dashboard", "Events", "Rooms", "Notes", "Settings"}));
}

TEST(HomeShell, SelectionSurvivesResizesAcrossBothThresholds) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    HomeShell* shell = ui.root().shell();
    EXPECT_EQ(shell->selectedIndex(), 0);
    EXPECT_NE(dynamic_cast<HomeScreen*>(shell->page()), nullptr);

    // Entry 2 is Rooms, after Dashboard and Events, so the page should be the list of the "rooms"
    // table.
    QTest::mouseClick(shell->rail()->items()[2], Qt::LeftButton);
    settle();
    EXPECT_EQ(shell->selectedIndex(), 2);
    auto* rooms = dynamic_cast<RecordListScreen*>(shell->page());
    ASSERT_NE(rooms, nullptr);
    EXPECT_EQ(rooms->tableKey(), "rooms");

    // The widths give in turn a narrow rail, the drawer, an extended rail, the drawer and a narrow
    // rail, so both thresholds are crossed going up and going down.
    for (int width : {1000, 899, 1300, 640, 1199}) {
        SCOPED_TRACE(width);
        ui.resize(width);
        EXPECT_EQ(shell->selectedIndex(), 2);
        // Asked anew after each resize, since the rail does not exist below 900 pixels and the
        // entries then live in the drawer.
        if (shell->rail())
            EXPECT_TRUE(shell->rail()->items()[2]->isSelected());
        else
            EXPECT_TRUE(shell->drawer()->items()[2]->isSelected());
    }
}

TEST(HomeShell, DrawerClosesOnEveryChoiceAlsoTheCurrentOne) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition, {800, 600});
    HomeShell* shell = ui.root().shell();
    ASSERT_FALSE(shell->isWide());
    NavigationDrawer* drawer = shell->drawer();
    EXPECT_FALSE(drawer->isOpen());
    // The first 0 is already selected and the second 3 repeats the choice before it; both must
    // close the drawer although the selection does not change. Index 5 is the last of the six
    // entries.
    for (int index : {0, 3, 3, 5, 1, 0}) {
        SCOPED_TRACE(index);
        QTest::mouseClick(shell->header()->drawerButton(), Qt::LeftButton);
        settle();
        ASSERT_TRUE(drawer->isOpen());
        // The open drawer covers the whole shell, not just its panel, which is how it can catch a
        // tap beside the panel.
        EXPECT_EQ(drawer->geometry(), shell->rect());
        ASSERT_EQ(drawer->items().size(), 6u);
        QTest::mouseClick(drawer->items()[std::size_t(index)], Qt::LeftButton);
        settle();
        EXPECT_FALSE(drawer->isOpen());
        EXPECT_EQ(shell->selectedIndex(), index);
        EXPECT_TRUE(drawer->items()[std::size_t(index)]->isSelected());
    }
    // A tap beside the panel closes it without choosing.
    QTest::mouseClick(shell->header()->drawerButton(), Qt::LeftButton);
    settle();
    // In a left-to-right layout the panel is on the left, so a point 5 pixels from the right edge
    // lies outside it. Dashboard was the last choice, hence index 0 below.
    QTest::mouseClick(drawer, Qt::LeftButton, {}, QPoint(drawer->width() - 5, 300));
    settle();
    EXPECT_FALSE(drawer->isOpen());
    EXPECT_EQ(shell->selectedIndex(), 0);
}

TEST(HomeShell, ArabicMirrorsTheLayoutAndEnglishRestoresIt) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    HomeShell* shell = ui.root().shell();
    shell->select(2);
    // Both positions are mapped into the shell's coordinates, so they can be compared whatever the
    // direct parents of rail and page are.
    auto railIsAtStart = [&](bool rightToLeft) {
        QPoint railAt = shell->rail()->mapTo(shell, QPoint(0, 0));
        QPoint pageAt = shell->page()->mapTo(shell, QPoint(0, 0));
        return rightToLeft ? railAt.x() > pageAt.x() : railAt.x() < pageAt.x();
    };
    ASSERT_TRUE(railIsAtStart(false));

    run(set_ui_language("ar"));
    settle();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_TRUE(railIsAtStart(true));
    // The same shell lives on through the language change, so the selection made in English must
    // still be there.
    EXPECT_EQ(shell->selectedIndex(), 2);
    EXPECT_EQ(rail_labels(*shell).front(), QString::fromUtf8("لوحة التحكم"));
    // Qt's own texts of its controls come in the language too.
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    // The application title stays the same in every language.
    EXPECT_EQ(ui.root().applicationTitle(), QString::fromUtf8("Venue \u2013 Velmora"));

    run(set_ui_language("en"));
    settle();
    EXPECT_EQ(QApplication::layoutDirection(), Qt::LeftToRight);
    EXPECT_TRUE(railIsAtStart(false));
    EXPECT_EQ(rail_labels(*shell).front(), "Dashboard");
    // Without a translation Qt returns the source text, so "Cancel" here shows that the Arabic
    // texts were taken out again.
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), "Cancel");
    EXPECT_EQ(shell->selectedIndex(), 2);
}

TEST(HomeShell, DrawerComesFromTheRightInArabic) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition, {800, 600});
    // The window is 800 pixels wide, so it has the drawer, and the language is changed before the
    // drawer is first opened.
    run(set_ui_language("ar"));
    settle();
    HomeShell* shell = ui.root().shell();
    QTest::mouseClick(shell->header()->drawerButton(), Qt::LeftButton);
    settle();
    QWidget* panel = shell->drawer()->panel();
    // QRect::right() is left + width - 1, so a panel touching the right edge of an 800-pixel
    // drawer ends at 799.
    EXPECT_EQ(panel->geometry().right(), shell->drawer()->width() - 1);
    // A left edge above 0 means that the panel does not fill the width and leaves room beside it.
    EXPECT_GT(panel->geometry().left(), 0);
}

// A laptop of 1366 x 768 at 125 % leaves about 1093 x 614 logical pixels, less the taskbar and the
// title bar: every layout goes down to 480 pixels high, the rail's entries scrolling.
TEST(HomeShell, EveryLayoutGoesDownTo480PixelsHighAndTheRailScrolls) {
    RecordPagesFixture f;
    // Sample records fill the pages, so their minimum heights are measured with content in them.
    run(f.controller().addSampleData());
    HomeShell* shell = f.ui().root().shell();
    for (const char* language : {"en", "de"}) {
        run(set_ui_language(language));
        // 1280 gives the extended rail, 1093 and 1000 the narrow one, and 800 none; at 800 only
        // the page heights are checked.
        for (int width : {1280, 1093, 1000, 800}) {
            SCOPED_TRACE(std::string(language) + " " + std::to_string(width));
            f.ui().resize(width, 480);
            // Each page is shown in turn, because the minimum height of the window depends on the
            // page it holds.
            for (int i = 0; i < int(shell->destinations().size()); ++i) {
                shell->select(i);
                settle();
                EXPECT_LE(f.ui().root().minimumSizeHint().height(), 480) << "destination " << i;
            }
            shell->select(0);
            settle();
            // A layout that needed more than 480 pixels would have made the window taller than was
            // asked for.
            EXPECT_EQ(f.ui().root().height(), 480);
            NavigationRail* rail = shell->rail();
            if (!rail) continue;
            // The rail holds what the window leaves it and scrolls the rest; a scroll bar takes
            // room beside the entries, not from them.
            EXPECT_EQ(rail->height(), 480 - AppHeader::height);
            // A maximum above 0 means that the entries are taller than the space they have, so the
            // checks on scrolling below do test something.
            QScrollBar* bar = rail->scroller()->verticalScrollBar();
            EXPECT_GT(bar->maximum(), 0);
            EXPECT_EQ(rail->items().front()->width(),
                      rail->isExtended() ? NavigationRail::extendedWidth : NavigationRail::narrowWidth);
            // Tab walks down the entries, each scrolled into view.
            rail->items().front()->setFocus(Qt::TabFocusReason);
            // Starts at 1, as the first entry already has the focus. Each Tab must move on by
            // exactly one entry.
            for (std::size_t k = 1; k < rail->items().size(); ++k) {
                press(Qt::Key_Tab);
                NavigationItem* item = rail->items()[k];
                ASSERT_EQ(QApplication::focusWidget(), item);
                // The entry's rectangle in the coordinates of the visible area; it has to lie
                // inside completely, so an entry cut off at an edge fails.
                QRect inView(item->mapTo(rail->scroller()->viewport(), QPoint(0, 0)), item->size());
                EXPECT_TRUE(rail->scroller()->viewport()->rect().contains(inView)) << "entry " << k;
            }
            // The walk ended on the last entry, which must have brought the list to its very end.
            EXPECT_EQ(bar->value(), bar->maximum());
            // Choosing from the dashboard scrolls the chosen entry into view.
            rail->items().front()->setFocus();
            // Index 0 was selected already, so this is a repeated choice, and the list must still
            // end up at the top.
            shell->select(0);
            EXPECT_EQ(bar->value(), 0);
        }
        // Tall enough again, nothing scrolls and the rail has its own width.
        f.ui().resize(1000, 900);
        ASSERT_NE(shell->rail(), nullptr);
        EXPECT_EQ(shell->rail()->scroller()->verticalScrollBar()->maximum(), 0);
        EXPECT_EQ(shell->rail()->width(), NavigationRail::narrowWidth);
    }
    // The language outlives this window, so it is put back for whatever runs next.
    run(set_ui_language("en"));
}

// Labels under the icons take the lines they need; a word longer than the rail is wide breaks
// with a hyphen in the scripts that use one.
TEST(HomeShell, TheNarrowRailShowsEveryLabelWholeInEveryLanguage) {
    // At 1000 pixels the rail is there but not extended, the layout in which labels stand under
    // their icons.
    RecordPagesFixture f({1000, 720});
    HomeShell* shell = f.ui().root().shell();
    for (const Language& language : languages()) {
        run(set_ui_language(language.code));
        settle();
        SCOPED_TRACE(language.code);
        ASSERT_NE(shell->rail(), nullptr);
        ASSERT_FALSE(shell->rail()->isExtended());
        for (NavigationItem* item : shell->rail()->items()) {
            // Lines keep the spaces at which they were broken and mark a broken word with a soft
            // hyphen, U+00AD. Joined without a separator and with the soft hyphens removed, they
            // must give the label again, so a lost or shortened piece is noticed.
            QStringList lines = item->labelLines();
            QString shown = lines.join(QString());
            shown.remove(QChar(0x00AD));
            EXPECT_EQ(shown, item->text());
            // The label is set in the selected entry's weight only while it is selected.
            QFont font = text_font(theme_of(item), TextStyle::small,
                                   item->isSelected() ? std::optional<int>(QFont::DemiBold) : std::nullopt);
            for (QString line : lines) {
                // A soft hyphen at the end of a line is drawn as a visible hyphen, so a real one
                // is put in its place before measuring. Otherwise the line could seem to fit when
                // its hyphen does not.
                if (line.endsWith(QChar(0x00AD))) line.replace(line.size() - 1, 1, u'-');
                // Spaces at the ends are left out of the width. The limit leaves 8 pixels of the
                // entry free: an entry 80 pixels wide would allow lines of up to 72.
                EXPECT_LE(natural_text_width(line.trimmed(), font), item->width() - 8) << qPrintable(line);
            }
            // Height has to grow with the lines: with a line height of 16 pixels, two lines need
            // at least 40 + 2 x 16 = 72.
            EXPECT_GE(item->height(), 40 + int(lines.size()) * QFontMetrics(font).height())
                << qPrintable(item->text());
        }
    }
    run(set_ui_language("de"));
    settle();
    // One label known to need two lines, so the test cannot pass merely because nothing was ever
    // broken.
    EXPECT_EQ(shell->rail()->items()[5]->labelLines().size(), 2);
    run(set_ui_language("en"));
}

TEST(AppHeader, ActionsAreButtonsWhenWideAndMenuEntriesWhenNarrow) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    // Starts at a value that neither action sets, so a click that runs nothing is told apart from
    // one that runs action 0.
    int ran = -1;
    std::vector<HeaderAction> actions = {{"Print", "receipt", [&] { ran = 0; }},
                                         {"Share", "event", [&] { ran = 1; }}};

    // The header is a local object with a parent. Declared after the fixture, it is destroyed
    // first and takes itself off the parent, so it is not deleted twice.
    AppHeader wide("Venue", "celebration", "tessaly", actions, true, {}, &ui.root());
    EXPECT_EQ(wide.actionButtons().size(), 2u);
    EXPECT_EQ(wide.moreButton(), nullptr);
    EXPECT_EQ(wide.actionButtons()[1]->toolTip(), "Share");
    // The second action is clicked, so a button wired to the wrong entry would leave 0 instead of
    // 1.
    wide.actionButtons()[1]->click();
    EXPECT_EQ(ran, 1);

    AppHeader narrow("Venue", "celebration", "tessaly", actions, false, {}, &ui.root());
    EXPECT_TRUE(narrow.actionButtons().empty());
    ASSERT_NE(narrow.moreButton(), nullptr);
    EXPECT_EQ(narrow.moreButton()->toolTip(), "More");
    ASSERT_EQ(narrow.moreMenu()->actions().size(), 2);
    // The menu must keep the order of the actions: its first entry runs the first one and changes
    // 1 back to 0.
    narrow.moreMenu()->actions()[0]->trigger();
    EXPECT_EQ(ran, 0);

    // Without actions there is no menu button even in the narrow form, where an empty menu would
    // otherwise open.
    for (bool isWide : {true, false}) {
        AppHeader none("Venue", "celebration", "tessaly", {}, isWide, {}, &ui.root());
        EXPECT_TRUE(none.actionButtons().empty());
        EXPECT_EQ(none.moreButton(), nullptr);
    }
}

TEST(AppHeader, LongNameIsCutAndNeverPushesTheMenuOut) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    // Gives the header a parent of exactly 360 pixels. It is declared before the header, so it
    // also outlives it.
    QWidget holder(&ui.root());
    holder.resize(360, AppHeader::height);
    holder.show();
    AppHeader header(
        std::string(200, 'W'), "celebration", "tessaly", {}, false, [] {}, &holder);
    header.resize(360, AppHeader::height);
    header.show();
    settle();
    QWidget* language = header.languageButton();
    ASSERT_TRUE(language->isVisible());
    // At a width of 360 the button may reach pixel 352 at most, which keeps it clear of the right
    // edge.
    EXPECT_LE(language->geometry().right(), header.width() - 8);
    // Being cut is checked as well as the position: a title that merely ran on under the button
    // would not count as elided.
    EXPECT_TRUE(header.titleView()->isElided());
    // Strictly less, so title and button do not share even one column of pixels.
    EXPECT_LT(header.titleView()->geometry().right(), language->geometry().left());
}

} // namespace
} // namespace tessaly::test
