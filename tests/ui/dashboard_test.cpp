/*
 * Tests the dashboard page: the welcome of an empty store and its two buttons, the grid of
 * figures, the lists of records and the single record tile. Page tests open the whole app through
 * a fixture, press its widgets and look the page up again after changes; the others build one
 * widget directly under the root window and read its parts. Sample data is saved asynchronously,
 * so the tests that press its button wait for a visible result before they check the store. Tests
 * that change the language or the open-record hook set it back as their last step.
 */
#include "records/hall/hall_definition.h"
#include "records/translation.h"
#include "tests/records/fault_ops.h"
#include "tests/support/async.h"
#include "tests/ui/record_pages_fixture.h"
#include "tests/ui/ui_fixture.h"
#include "ui/dashboard/dashboard_section.h"
#include "ui/dashboard/hero_card.h"
#include "ui/dashboard/home_screen.h"
#include "ui/dashboard/stat_tile_grid.h"
#include "ui/records/record_list_tile.h"
#include "ui/root/root_app.h"
#include "ui/shell/home_shell.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/text_view.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// Null when the shell shows some page other than the dashboard. Tests ask again after a change
// instead of keeping the pointer, so they don't rely on the page staying the same object.
HomeScreen* dashboard(UiFixture& ui) {
    return dynamic_cast<HomeScreen*>(ui.root().shell()->page());
}

// Matches the whole label as shown, so it works only in the language the label is written in. The
// first match wins; null when there is none.
AppButton* button_labelled(QWidget* within, const QString& label) {
    for (AppButton* b : children_of<AppButton>(within))
        if (b->text() == label) return b;
    return nullptr;
}

TEST(HomeScreen, WelcomeOnlyWhileEveryTableIsEmpty) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    HomeScreen* home = dashboard(ui);
    ASSERT_NE(home, nullptr);
    ASSERT_NE(home->welcome(), nullptr);
    EXPECT_EQ(home->welcome()->titleView()->text(), "Welcome to Venue");
    EXPECT_EQ(home->welcome()->textView()->text(), "Rooms and events.");
    // Below the welcome: the tiles with the values of an empty store, then the list's empty text.
    ASSERT_NE(home->tileGrid(), nullptr);
    ASSERT_EQ(home->sections().size(), 1u);
    ASSERT_NE(home->sections()[0]->emptyLine(), nullptr);
    EXPECT_EQ(home->sections()[0]->emptyLine()->text(), "No events coming.");

    // One record in a table that the dashboard never shows is enough.
    ui.addRecord("notes", {{"text", "Call the caterer"}});
    home = dashboard(ui);
    EXPECT_EQ(home->welcome(), nullptr);
    EXPECT_NE(home->tileGrid(), nullptr);
}

// The first button leaves the dashboard for index 1, so the test returns to index 0 before it
// looks for the second.
TEST(HomeScreen, StartingButtons) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    AppButton* own = button_labelled(dashboard(ui), "Start with my own records");
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->kind(), AppButton::Kind::main);
    QTest::mouseClick(own, Qt::LeftButton);
    settle();
    EXPECT_EQ(ui.root().shell()->selectedIndex(), 1);

    ui.root().shell()->select(0);
    settle();
    AppButton* sample = button_labelled(dashboard(ui), "Try with sample data");
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(sample->kind(), AppButton::Kind::lesser);
    QTest::mouseClick(sample, Qt::LeftButton);
    // The page is tested for null first because the lookup may fail while the wait runs. The
    // welcome goes once the store has records, and the store is checked only after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard(ui) && !dashboard(ui)->welcome(); }, 5000));
    EXPECT_EQ(ui.controller().store().findTable("rooms")->size(), 1u);
    EXPECT_TRUE(ui.controller().store().dirtyTables.empty()); // saved
}

// Adds each comparison as 0 or 1. A table that doesn't exist counts as 0.
std::size_t count_named(const AppController& c, const char* table, const char* field, const char* value) {
    std::size_t n = 0;
    if (const RecordTable* records = c.store().findTable(table))
        for (const Record& r : *records)
            n += r.textValue(field) == value;
    return n;
}

// A second copy of the sample would show as more than six bookings or a second Royal Marquee, so
// the counts at the end prove that the extra presses added nothing.
TEST(HomeScreen, TryWithSampleDataAddsOneCopyHoweverOftenItIsPressed) {
    UiFixture ui(hall_definition());
    AppButton* sample = button_labelled(dashboard(ui), "Try with sample data");
    ASSERT_NE(sample, nullptr);
    QTest::mouseClick(sample, Qt::LeftButton);
    // The save is still being written: a double click, Enter and Space change nothing.
    EXPECT_FALSE(sample->isEnabled());
    QTest::mouseClick(sample, Qt::LeftButton);
    QTest::keyClick(sample, Qt::Key_Return);
    QTest::keyClick(sample, Qt::Key_Space);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard(ui) && !dashboard(ui)->welcome(); }, 5000));
    settle();
    EXPECT_EQ(ui.controller().store().findTable("bookings")->size(), 6u);
    EXPECT_EQ(count_named(ui.controller(), "halls", "name", "Royal Marquee"), 1u);
    EXPECT_TRUE(ui.controller().store().dirtyTables.empty());
    EXPECT_EQ(SnackBar::current(&ui.root()), nullptr);
}

TEST(HomeScreen, AFailedSampleSaveSaysSoAndOffersTheSampleAgain) {
    UiFixture ui(hall_definition());
    // The test keeps its own pointer to the disk that the file store uses, so it can change
    // failAfterBytes between the two tries.
    auto disk = std::make_shared<FaultOps>();
    disk->failAfterBytes = 0; // the disk is full
    ui.controller().fileStore().ops = disk;
    AppButton* sample = button_labelled(dashboard(ui), "Try with sample data");
    ASSERT_NE(sample, nullptr);
    QTest::mouseClick(sample, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return SnackBar::current(&ui.root()) != nullptr; }, 5000));
    settle();
    EXPECT_EQ(SnackBar::current(&ui.root())->message(), "Tessaly could not save your changes.");
    EXPECT_TRUE(SnackBar::current(&ui.root())->isVisible());
    // Nothing of the sample stays, so the welcome and its buttons are there to try again.
    ASSERT_NE(dashboard(ui)->welcome(), nullptr);
    EXPECT_TRUE(HomeScreen::isFirstRun(ui.controller()));
    // The button is looked up again, since the one pressed before may belong to a page that has
    // been replaced.
    sample = button_labelled(dashboard(ui), "Try with sample data");
    ASSERT_NE(sample, nullptr);
    EXPECT_TRUE(sample->isEnabled());

    disk->failAfterBytes.reset(); // room again
    QTest::mouseClick(sample, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return dashboard(ui) && !dashboard(ui)->welcome(); }, 5000));
    EXPECT_EQ(ui.controller().store().findTable("bookings")->size(), 6u);
    EXPECT_EQ(count_named(ui.controller(), "halls", "name", "Royal Marquee"), 1u);
}

TEST(StatTileGrid, ColumnsByWidthAndCount) {
    struct Case {
        int width;
        std::size_t tiles;
        int columns;
    };
    // 700 is the last width that keeps to two columns. Above it the number of tiles decides: four
    // or eight go in fours, five in threes (3 and 2, not 4 and 1), three in one row.
    for (Case c : {Case{701, 4, 4}, Case{700, 4, 2}, Case{701, 5, 3}, Case{1000, 8, 4}, Case{1000, 3, 3},
                   Case{400, 5, 2}}) {
        SCOPED_TRACE(testing::Message() << c.width << " / " << c.tiles);
        EXPECT_EQ(StatTileGrid::columnsFor(c.width, c.tiles), c.columns);
    }
}

// Tiles share a row by their tops; each has the computed width.
std::vector<std::vector<QRect>> tile_rows(const StatTileGrid& grid) {
    // Needs tileViews() in reading order, since a tile is compared only with the first of the
    // latest row. Tops 0, 0, 90, 90 give two rows of two.
    std::vector<std::vector<QRect>> rows;
    for (const QWidget* tile : grid.tileViews()) {
        if (rows.empty() || rows.back().front().top() != tile->geometry().top()) rows.emplace_back();
        rows.back().push_back(tile->geometry());
    }
    return rows;
}

// The page is as tall as its parts at the width it has: no scroll bar (and no narrower tiles for
// one) while everything fits, and no more to scroll than what is left over once it does not.
TEST(HomeScreen, ScrollsOnlyWhatDoesNotFitAtItsWidth) {
    RecordPagesFixture f;
    run(f.controller().addSampleData());
    struct Case {
        const char* language;
        QSize size;
        bool fits;
    };
    for (const Case& c :
         {Case{"en", {800, 600}, true}, Case{"en", {1093, 614}, true}, Case{"ar", {1280, 720}, true},
          Case{"ur", {1280, 720}, true}, Case{"de", {1093, 614}, true}, Case{"en", {800, 400}, false},
          Case{"ar", {1000, 440}, false}}) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.size.width() << "x" << c.size.height());
        run(set_ui_language(c.language));
        f.ui().resize(c.size.width(), c.size.height());
        HomeScreen* home = dashboard(f.ui());
        ASSERT_NE(home, nullptr);
        QWidget* content = home->content();
        // A scroll area holds its content in a viewport widget, so the area is the grandparent.
        auto* area = dynamic_cast<QScrollArea*>(content->parentWidget()->parentWidget());
        ASSERT_NE(area, nullptr);
        // Text wraps, so the height needed depends on the width that is left, here the viewport's.
        const int needed = content->heightForWidth(area->viewport()->width());
        const QScrollBar* bar = area->verticalScrollBar();
        if (c.fits) {
            EXPECT_EQ(bar->maximum(), 0);
            EXPECT_FALSE(bar->isVisible());
            EXPECT_EQ(area->viewport()->width(), home->width());
            EXPECT_LE(needed, area->viewport()->height());
        } else {
            // The bar's range is only the hidden part: content of 500 in a viewport of 380 gives
            // 120.
            EXPECT_EQ(bar->maximum(), needed - area->viewport()->height());
        }
        // Four tiles of one width, the last as wide as the first.
        const std::vector<QWidget*>& tiles = home->tileGrid()->tileViews();
        ASSERT_EQ(tiles.size(), 4u);
        // One pixel of difference is allowed, as a width that doesn't divide evenly must be
        // rounded.
        EXPECT_LE(std::abs(tiles.back()->width() - tiles.front()->width()), 1);
        // 40 pixels of the viewport's width stay outside the grid, so 800 leaves 760.
        EXPECT_EQ(home->tileGrid()->width(), area->viewport()->width() - 40);
    }
    run(set_ui_language("en"));
}

TEST(StatTileGrid, TilesFlowInRowsOfEqualWidth) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    auto tiles = [](int n) {
        std::vector<StatTile> out;
        for (int i = 0; i < n; ++i)
            out.push_back({QString("Tile %1").arg(i), "Rs 1,000", std::nullopt});
        return out;
    };
    struct Case {
        int width;
        int tiles;
        std::vector<std::size_t> rowSizes;
    };
    for (const Case& c :
         {Case{701, 4, {4}}, Case{700, 4, {2, 2}}, Case{900, 5, {3, 2}}, Case{900, 8, {4, 4}}}) {
        SCOPED_TRACE(testing::Message() << c.width << " / " << c.tiles);
        StatTileGrid grid(tiles(c.tiles), &ui.root());
        grid.resize(c.width, grid.heightForWidth(c.width));
        grid.show();
        auto rows = tile_rows(grid);
        ASSERT_EQ(rows.size(), c.rowSizes.size());
        int columns = int(c.rowSizes.front());
        // The gaps between columns are taken off first and the rest shared out: four columns lose
        // three gaps, so at 701 a tile is (701 - 3 * gap) / 4 wide.
        double tileWidth = (c.width - (columns - 1) * StatTileGrid::gap) / double(columns);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(rows[r].size(), c.rowSizes[r]);
            for (std::size_t i = 0; i < rows[r].size(); ++i) {
                EXPECT_NEAR(rows[r][i].width(), tileWidth, 1.0);
                EXPECT_NEAR(rows[r][i].left(), i * (tileWidth + StatTileGrid::gap), 1.0);
            }
        }
        if (rows.size() > 1) {
            // QRect::bottom() is the last row of pixels inside, so a tile with top 0 and height 80
            // has bottom 79 and the next row starts at 80 plus the gap.
            EXPECT_EQ(rows[1].front().top(), rows[0].front().bottom() + 1 + StatTileGrid::gap);
        }
        // The height asked for ends at the last row, with no gap after it.
        EXPECT_EQ(grid.heightForWidth(c.width), rows.back().back().bottom() + 1);
    }
}

TEST(DashboardSection, AtMostEightRowsThenHowManyMore) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    struct Case {
        int records;
        std::size_t rows;
        QString more;
    };
    for (const Case& c :
         {Case{8, 8, {}}, Case{9, 8, "and 1 more"}, Case{12, 8, "and 4 more"}, Case{1, 1, {}}}) {
        SCOPED_TRACE(c.records);
        // Starts from an empty table, or the records of the case before would be counted too.
        ui.controller().store().tableRecords("events") = RecordTable();
        for (int i = 0; i < c.records; ++i)
            ui.controller().store().putRecord(Record{
                "events", ui.controller().store().newId(), {{"customer", "Guest " + std::to_string(i)}}});
        DashboardSection section(ui.controller(), definition.dashboardLists[0], &ui.root());
        EXPECT_EQ(section.rows().size(), c.rows);
        EXPECT_EQ(section.emptyLine(), nullptr);
        // A missing line is read as empty text. Nine records leave 1 over the eight shown, twelve
        // leave 4, and exactly eight need no line.
        EXPECT_EQ(section.moreLine() ? section.moreLine()->text() : QString(), c.more);
        EXPECT_EQ(section.rows().front()->row().summary, "Guest 0 \u00B7 Total: Rs 0");
    }
}

TEST(RecordListTile, SummaryBadgeAndTitle) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    RecordStore& store = ui.controller().store();
    // The room must be in the store, because the event holds only its id and the tile shows its
    // name. The events themselves are handed to the tile and never stored.
    Record room{"rooms", store.newId(), {{"name", "Garden room"}}};
    store.putRecord(room);
    struct Case {
        const char* name;
        Record record;
        QString title;
        QString summary;
        std::optional<std::string> badge;
    };
    // Parts without a value vanish together with their separator, except the total, which shows Rs
    // 0.
    std::vector<Case> cases = {
        {"every part",
         Record{"events",
                "e1",
                {{"number", "EV-0001"},
                 {"customer", "Asha"},
                 {"room", room.id},
                 {"date", "2026-03-05"},
                 {"status", "Confirmed"},
                 {"total", 1500}}},
         "EV-0001", "Asha \u00B7 Garden room \u00B7 05 Mar 2026 \u00B7 Total: Rs 1,500", "Confirmed"},
        {"empty parts dropped, no badge",
         Record{"events", "e2", {{"number", "EV-0002"}, {"customer", "Ravi"}, {"status", "Tentative"}}},
         "EV-0002", "Ravi \u00B7 Total: Rs 0", std::nullopt},
        {"untitled, no summary", Record{"rooms", "r2", {}}, "(untitled)", "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordListTile tile(ui.controller(), c.record, &ui.root());
        EXPECT_EQ(tile.row().title, c.title);
        EXPECT_EQ(tile.row().summary, c.summary);
        EXPECT_EQ(tile.row().badge ? std::optional<std::string>(tile.row().badge->label) : std::nullopt,
                  c.badge);
        EXPECT_GT(tile.heightForWidth(400), 36);
    }
}

TEST(RecordListTile, TapOpensTheRecord) {
    AppDefinition definition = venue_definition();
    UiFixture ui(definition);
    std::string opened;
    open_record_hook() = [&](QWidget*, const std::string& table, const std::string& id) {
        opened = table + "/" + id;
    };
    RecordListTile tile(ui.controller(), Record{"rooms", "r9", {{"name", "Hall"}}}, &ui.root());
    tile.resize(400, tile.heightForWidth(400));
    tile.show();
    QTest::mouseClick(&tile, Qt::LeftButton);
    EXPECT_EQ(opened, "rooms/r9");
    // The hook captures the local opened by reference and would outlive the test, so it must be
    // cleared.
    open_record_hook() = nullptr;
}

} // namespace
} // namespace tessaly::test
