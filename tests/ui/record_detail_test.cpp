#include "records/hall/hall_definition.h"
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/ui/record_pages_fixture.h"
#include "ui/dashboard/dashboard_section.h"
#include "ui/dashboard/home_screen.h"
#include "ui/dialogs/app_dialog.h"
#include "ui/editor/field_editor.h"
#include "ui/editor/record_editor_page.h"
#include "ui/editor/text_field_editor.h"
#include "ui/records/record_detail_page.h"
#include "ui/records/record_detail_parts.h"
#include "ui/records/record_list_tile.h"
#include "ui/records/record_pages.h"
#include "ui/records/status_badge.h"
#include "ui/root/root_app.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/page_stack_bar.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/text_view.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

RecordDetailPage* open_detail(RecordPagesFixture& f, const std::string& table, const std::string& id) {
    open_record_detail(&f.window(), f.controller(), table, id);
    settle();
    return f.topAs<RecordDetailPage>();
}

std::vector<QString> titles_of(const RecordDetailPage::RelatedSection& section) {
    std::vector<QString> out;
    for (RecordListTile* tile : section.tiles)
        out.push_back(tile->row().title);
    return out;
}

TEST(RecordDetailPage, ABookingWithItsFieldsComputedValuesAndRelatedLists) {
    RecordPagesFixture f;
    std::string booking = f.addBooking();
    f.add("payments", {{"booking", booking}, {"date", "2026-03-01"}, {"amount", 20000}}, "PR-");
    f.add("payments", {{"booking", booking}, {"date", "2026-03-02"}, {"amount", 30000}}, "PR-");
    RecordDetailPage* page = open_detail(f, "bookings", booking);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->topBar()->titleView()->text(), QString::fromUtf8("Booking \u00B7 BK-0001"));
    ASSERT_NE(page->badge(), nullptr);
    EXPECT_EQ(page->badge()->label(), "Confirmed");

    // "Number" first, then every field; an empty value shows a dash.
    ASSERT_EQ(page->fieldRows().size(), 15u);
    EXPECT_EQ(page->fieldRows()[0]->labelText(), "Number");
    EXPECT_EQ(page->fieldRows()[0]->valueText(), "BK-0001");
    EXPECT_EQ(page->fieldRows()[3]->valueText(), "Grand hall");
    EXPECT_EQ(page->fieldRows()[4]->valueText(), "20 Mar 2026");
    EXPECT_EQ(page->fieldRows()[11]->labelText(), "Decor, stage and extras");
    EXPECT_EQ(page->fieldRows()[11]->valueText(), QString::fromUtf8("\u2014"));

    // Total 200,000, received 50,000: the balance in red, the profit in green.
    ASSERT_EQ(page->computedRows().size(), 5u);
    EXPECT_EQ(page->computedRows()[0]->valueText(), "Rs 200,000");
    EXPECT_EQ(page->computedRows()[1]->valueText(), "Rs 50,000");
    EXPECT_EQ(page->computedRows()[2]->colour(), QColor(0xF44336));
    EXPECT_EQ(page->computedRows()[4]->colour(), QColor(0x4CAF50));
    EXPECT_FALSE(page->computedRows()[0]->colour());

    // Payments with the greater number first; event costs with none yet.
    ASSERT_EQ(page->relatedSections().size(), 2u);
    const auto& payments = page->relatedSections()[0];
    EXPECT_EQ(payments.heading->text(), "Payments");
    EXPECT_EQ(payments.addButton->text(), "Add payment");
    EXPECT_EQ(titles_of(payments), (std::vector<QString>{"02 Mar 2026", "01 Mar 2026"}));
    const auto& costs = page->relatedSections()[1];
    EXPECT_EQ(costs.heading->text(), "Event costs");
    EXPECT_EQ(costs.addButton->text(), "Add event cost");
    ASSERT_NE(costs.empty, nullptr);
    EXPECT_EQ(costs.empty->text(), "None yet.");
    page->finish(false);
    settle();
}

TEST(RecordDetailPage, AHallListsItsBookingsAMenuNothing) {
    RecordPagesFixture f;
    std::string first = f.addBooking();
    std::string second = f.addBooking({{"slot", "Lunch"}, {"customer", "Omar"}});
    RecordDetailPage* hall = open_detail(f, "halls", f.hallId);
    ASSERT_NE(hall, nullptr);
    // No number prefix: no "Number" row; computed values of a hall.
    EXPECT_EQ(hall->fieldRows()[0]->labelText(), "Name");
    EXPECT_EQ(hall->badge(), nullptr);
    ASSERT_EQ(hall->relatedSections().size(), 1u);
    EXPECT_EQ(hall->relatedSections()[0].heading->text(), "Bookings");
    EXPECT_EQ(titles_of(hall->relatedSections()[0]), (std::vector<QString>{"BK-0002", "BK-0001"}));
    hall->finish(false);
    settle();

    RecordDetailPage* menu = open_detail(f, "menus", f.menuId);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->relatedSections().empty());
    EXPECT_TRUE(menu->computedRows().empty());
    menu->finish(false);
    settle();
}

TEST(RecordDetailPage, DashboardRowsOpenTheRecord) {
    RecordPagesFixture f;
    std::string booking = f.addBooking({{"status", "Tentative"}});
    auto* home = dynamic_cast<HomeScreen*>(f.ui().root().shell()->page());
    ASSERT_NE(home, nullptr);
    RecordListTile* row = nullptr;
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

} // namespace
} // namespace tessaly::test
