/*
 * Builds printable documents from report results and compares every text cell with a literal. The
 * fixture fixes the clock, starts a controller on a temporary data folder, then sets the currency
 * and installs three Arabic translations. calendar() supplies a result with a full row, a short
 * row and a row without a date, so one section shows dates, text, plain numbers, money and gaps
 * together.
 */
#include "exchange/report_document.h"
#include "platform/clock.h"
#include "records/app_controller.h"
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using namespace std::chrono;

const Date march5{year{2026}, March, day{5}};

AppDefinition ledger_definition() {
    AppDefinition d;
    d.slug = "tessaly";
    d.title = "Ledger";
    d.defaultCurrency = "Rs";
    return d;
}

// Date, Slot, Guests (number), Balance (money); the second row is short, the total row holds a
// number in the slot column, which no body row does.
ReportResult calendar() {
    ReportResult r;
    r.header = {"Date", "Slot", "Guests", "Balance"};
    r.rows = {{march5, std::string("Lunch"), 250.0, 1500.0},
              {Date{year{2026}, April, day{1}}, std::string("Dinner")},
              {std::monostate{}, std::string("Full day"), 12.5, -20.0}};
    // The totals follow from the rows: 250 + 12.5 guests give 262.5, and 1,500 - 20 give 1,480.
    r.totalRow = CellRow{std::string("Total"), 3.0, 262.5, 1480.0};
    r.moneyColumns = {3};
    return r;
}

class ReportDocument : public ::testing::Test {
protected:
    void SetUp() override {
        set_app_clock(std::make_shared<FixedClock>(march5));
        test::run(controller.startUp());
        // Assigned after startUp, and replacing all settings: "$" takes the place of the
        // definition's "Rs".
        controller.store().settings = {{"currency", "$"}};
        Translations::instance().translationTable = {
            {"Lunch", "\u063A\u062F\u0627\u0621"},
            {"Total", "\u0627\u0644\u0625\u062C\u0645\u0627\u0644\u064A"},
            {"Date", "\u0627\u0644\u062A\u0627\u0631\u064A\u062E"}};
        Translations::install();
    }
    void TearDown() override {
        // Translations and clock are reached through global functions, so they would outlast the
        // fixture and change later tests if not put back here.
        Translations::instance().reset();
        set_app_clock(nullptr);
    }
    AppDefinition definition = ledger_definition();
    test::TempDataHome home;
    // Members are built in the order of their declaration: definition and home must stay above the
    // controller, which is constructed from both.
    AppController controller{definition, home.root()};
};

TEST_F(ReportDocument, SectionHasEnglishHeadingsAndTheCellsAsTheScreenShowsThem) {
    DocumentSection section = report_document_section(controller, calendar());
    EXPECT_FALSE(section.title);
    // "Date" has a translation in the table, yet the heading is expected in English; only cells
    // such as "Lunch" and "Total" are translated. "Dinner" has no entry and appears as it is.
    EXPECT_EQ(section.columns, (std::vector<std::string>{"Date", "Slot", "Guests", "Balance"}));
    EXPECT_EQ(section.rows,
              (std::vector<DocumentRow>{{"05 Mar 2026", "\u063A\u062F\u0627\u0621", "250", "$ 1,500"},
                                        {"01 Apr 2026", "Dinner", "", ""},
                                        {"", "Full day", "12.50", "$ -20"}}));
    // ASSERT ends the test here when there is no total row, before the next check dereferences it.
    ASSERT_TRUE(section.totalRow);
    EXPECT_EQ(*section.totalRow,
              (DocumentRow{"\u0627\u0644\u0625\u062C\u0645\u0627\u0644\u064A", "3", "262.50", "$ 1,480"}));
    // The slot column holds a number only in the total row: it stays left-aligned.
    EXPECT_EQ(section.rightAlignedColumns, (std::set<int>{2, 3}));
}

TEST_F(ReportDocument, MoneyFollowsTheDecimalsSettingOfTheScreens) {
    // This drops the "$" along with the other settings, so the definition's default currency,
    // "Rs", is expected again.
    controller.store().settings = {{"decimals", 2}};
    DocumentSection section = report_document_section(controller, calendar());
    EXPECT_EQ(section.rows[0][3], "Rs 1,500.00");
    EXPECT_EQ(section.rows[0][2], "250"); // a whole plain number stays whole
}

TEST_F(ReportDocument, DocumentIsTheReportsTitleTodayAndOneTable) {
    ReportDefinition report{"Event calendar", "Every upcoming booking.", nullptr};
    ReportResult empty;
    empty.header = {"Date", "Total"};
    // No column is declared as money, so the 0.0 is expected as "0" without a currency.
    empty.totalRow = CellRow{std::string("Total"), 0.0};
    PrintableDocument doc = report_document(controller, report, empty);
    EXPECT_EQ(doc.title, "Event calendar");
    EXPECT_EQ(doc.number, "");
    EXPECT_EQ(doc.issuedOn, "05 Mar 2026");
    EXPECT_TRUE(doc.details.empty());
    EXPECT_TRUE(doc.totals.empty());
    EXPECT_EQ(doc.notes, "");
    EXPECT_TRUE(doc.signatureLabels.empty());
    ASSERT_EQ(doc.sections.size(), 1u);
    EXPECT_TRUE(doc.sections[0].rows.empty());
    // No body row holds a number, so nothing is right-aligned, whatever the total row holds.
    EXPECT_TRUE(doc.sections[0].rightAlignedColumns.empty());
    EXPECT_EQ(doc.sections[0].totalRow,
              (DocumentRow{"\u0627\u0644\u0625\u062C\u0645\u0627\u0644\u064A", "0"}));
}

} // namespace
} // namespace tessaly
