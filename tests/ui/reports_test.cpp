#include "exchange/pdf_fonts.h"
#include "platform/file_dialogs.h"
#include "platform/print_service.h"
#include "records/hall/hall_definition.h"
#include "records/text_utils.h"
#include "records/translation.h"
#include "tests/exchange/pdf_tools.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"
#include "tests/ui/record_pages_fixture.h"
#include "ui/records/record_detail_page.h"
#include "ui/records/record_pages.h"
#include "ui/reports/document_printing.h"
#include "ui/reports/report_page.h"
#include "ui/reports/report_table.h"
#include "ui/reports/reports_screen.h"
#include "ui/root/root_app.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/page_stack_bar.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/text_view.h"

#include <QApplication>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

using namespace std::chrono;

const Date march5{year{2026}, March, day{5}};

// A definition whose one report gives what the test puts in `result`, counting its builds.
struct ScriptedReport {
    ReportResult result;
    int builds = 0;
    AppDefinition definition() {
        AppDefinition d = venue_definition(1, false);
        d.reports = {{"Event calendar", "Every upcoming booking by date.", [this](const RecordStore&) {
                          ++builds;
                          return result;
                      }}};
        return d;
    }
};

ReportResult sample_result() {
    ReportResult r;
    r.header = {"Date", "Customer", "Guests", "Balance", "Note"};
    r.rows = {{march5, std::string("Sana Malik"), 250.0, 1500.0, std::string("Stage")},
              {Date{year{2026}, April, day{1}}, std::string("Orbit Expo"), 80.0, -200.0},
              {std::monostate{}, std::string("Walk-in")}};
    r.totalRow = CellRow{std::string("Total"), 3.0, 330.0, 1300.0, 7.0};
    r.moneyColumns = {3};
    return r;
}

ReportsScreen* open_reports(UiFixture& ui) {
    HomeShell* shell = ui.root().shell();
    std::vector<ShellDestination> destinations = shell->destinations();
    for (std::size_t i = 0; i < destinations.size(); ++i)
        if (destinations[i].label == "Reports") shell->select(int(i));
    settle();
    return dynamic_cast<ReportsScreen*>(shell->page());
}

ReportPage* open_report(UiFixture& ui, int index) {
    ReportsScreen* screen = open_reports(ui);
    if (!screen || index >= int(screen->rows().size())) return nullptr;
    QTest::mouseClick(screen->rows()[std::size_t(index)], Qt::LeftButton);
    settle();
    PageStack* stack = PageStack::find(&ui.root());
    return stack ? dynamic_cast<ReportPage*>(stack->top()) : nullptr;
}

// The print service of the test: keeps the jobs, restores the one before.
class RecordedPrints {
public:
    RecordedPrints()
        : before_(print_service()) {
        set_print_service(service);
    }
    ~RecordedPrints() { set_print_service(before_); }
    std::shared_ptr<RecordingPrintService> service = std::make_shared<RecordingPrintService>();

private:
    std::shared_ptr<PrintService> before_;
};

class Reports : public ::testing::Test {
protected:
    void SetUp() override { set_app_clock(std::make_shared<FixedClock>(march5)); }
    void TearDown() override {
        set_file_dialogs(nullptr);
        set_app_clock(nullptr);
    }
};

TEST_F(Reports, ListShowsTheReportsInOrderTranslatedAndOpensEach) {
    UiFixture ui(hall_definition());
    Translations::instance().translationTable = {{"Event calendar", "\u062A\u0642\u0648\u064A\u0645"},
                                                 {"Balances to collect", "\u0645\u0628\u0627\u0644\u063A"}};
    Translations::install();
    ReportsScreen* screen = open_reports(ui);
    ASSERT_NE(screen, nullptr);
    std::vector<QString> titles, descriptions;
    for (ReportListRow* row : screen->rows()) {
        titles.push_back(row->title());
        descriptions.push_back(row->description());
    }
    EXPECT_EQ(titles, (std::vector<QString>{"\u062A\u0642\u0648\u064A\u0645",
                                            "\u0645\u0628\u0627\u0644\u063A", "Profit per event"}));
    EXPECT_EQ(descriptions[1], "Bookings with money still to receive, nearest event first.");

    // A tap opens the report above the frame; the back control brings the list back.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QTest::mouseClick(screen->rows()[std::size_t(i)], Qt::LeftButton);
        settle();
        PageStack* stack = PageStack::find(&ui.root());
        ASSERT_NE(stack, nullptr);
        auto* page = dynamic_cast<ReportPage*>(stack->top());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->topBar()->titleView()->text(), titles[std::size_t(i)]);
        EXPECT_EQ(page->printButton()->toolTip(), "Print or save PDF");
        page->topBar()->backButton()->click();
        settle();
        EXPECT_EQ(stack->depth(), 0);
    }
    // Enter on the focused row opens it too.
    screen->rows()[2]->setFocus();
    QTest::keyClick(screen->rows()[2], Qt::Key_Return);
    settle();
    auto* page = dynamic_cast<ReportPage*>(PageStack::find(&ui.root())->top());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->description()->text(), "Completed and past events: revenue, costs and profit.");
}

TEST_F(Reports, TableShowsCellsAsTheyAreFormattedWithNumbersAtTheEnd) {
    ScriptedReport report{sample_result()};
    AppDefinition definition = report.definition();
    UiFixture ui(definition);
    ui.controller().store().settings = {{"currency", "$"}};
    ReportPage* page = open_report(ui, 0);
    ASSERT_NE(page, nullptr);
    ReportGrid* grid = page->table()->grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(page->table()->emptyText(), nullptr);
    const ReportGridData& data = grid->data();
    EXPECT_EQ(data.headings, (std::vector<QString>{"Date", "Customer", "Guests", "Balance", "Note"}));
    ASSERT_EQ(data.rows.size(), 4u);
    EXPECT_EQ(data.rows[0], (std::vector<QString>{"05 Mar 2026", "Sana Malik", "250", "$ 1,500", "Stage"}));
    EXPECT_EQ(data.rows[1], (std::vector<QString>{"01 Apr 2026", "Orbit Expo", "80", "$ -200", ""}));
    EXPECT_EQ(data.rows[2], (std::vector<QString>{"", "Walk-in", "", "", ""})); // short row: empty cells
    EXPECT_TRUE(data.hasTotalRow);
    EXPECT_EQ(data.rows[3], (std::vector<QString>{"Total", "3", "330", "$ 1,300", "7"}));
    // Numbers in a body row make a column numeric; the total row's numbers don't.
    EXPECT_EQ(data.numeric, (std::vector<bool>{false, false, true, true, false}));

    // Columns run from the start edge, mirrored in right-to-left layouts.
    EXPECT_LT(grid->columnRect(0).left(), grid->columnRect(1).left());
    grid->setLayoutDirection(Qt::RightToLeft);
    EXPECT_GT(grid->columnRect(0).left(), grid->columnRect(1).left());
    EXPECT_EQ(grid->columnRect(0).right(), grid->width() - 1);
}

TEST_F(Reports, NoRowsShowsNothingToShowYetEvenWithATotalRow) {
    ReportResult empty;
    empty.header = {"Date", "Total"};
    empty.totalRow = CellRow{std::string("Total"), 0.0};
    ScriptedReport report{empty};
    AppDefinition definition = report.definition();
    UiFixture ui(definition);
    ReportPage* page = open_report(ui, 0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->table()->grid(), nullptr);
    ASSERT_NE(page->table()->emptyText(), nullptr);
    EXPECT_EQ(page->table()->emptyText()->text(), "Nothing to show yet.");

    // Printing still prints the empty result: the heading row and the total row.
    RecordedPrints prints;
    page->printButton()->click();
    ASSERT_TRUE(wait_for([&] { return !prints.service->jobs.empty(); }));
    EXPECT_EQ(prints.service->jobs[0].name, "Event calendar");
    QString text = pdf_text(prints.service->jobs[0].pdf).simplified();
    EXPECT_TRUE(text.contains("Date Total Total 0 Page 1 of 1")) << text.toStdString();
}

TEST_F(Reports, PageRebuildsFromTheStoreAndPrintsWhatItShows) {
    ScriptedReport report{sample_result()};
    AppDefinition definition = report.definition();
    UiFixture ui(definition);
    ReportPage* page = open_report(ui, 0);
    ASSERT_NE(page, nullptr);
    int builds = report.builds;
    ui.addRecord("rooms", {{"name", "Garden room"}}); // any change of data builds it again
    EXPECT_EQ(report.builds, builds + 1);

    Translations::instance().translationTable = {{"Event calendar", "\u062A\u0642\u0648\u064A\u0645"},
                                                 {"Guests", "\u0636\u064A\u0648\u0641"}};
    Translations::install();
    RecordedPrints prints;
    page->printButton()->click();
    ASSERT_TRUE(wait_for([&] { return !prints.service->jobs.empty(); }));
    EXPECT_EQ(report.builds, builds + 1) << "the print uses the result on screen";
    const PrintJob& job = prints.service->jobs[0];
    EXPECT_EQ(job.name, "Event calendar"); // the print job keeps the English title
    ASSERT_TRUE(job.pages);
    EXPECT_EQ(job.pages->pageCount(), 1);
    QString text = pdf_text(job.pdf).simplified();
    EXPECT_TRUE(text.contains("EVENT CALENDAR 05 Mar 2026")) << text.toStdString();
    EXPECT_TRUE(text.contains("Date Customer Guests Balance Note")) << text.toStdString();
    EXPECT_TRUE(text.contains("05 Mar 2026 Sana Malik 250 Rs 1,500 Stage")) << text.toStdString();
    EXPECT_TRUE(wait_for([&] { return page->printButton()->isEnabled(); }));

    // A failing print service shows its failure and leaves the page as it was.
    prints.service->fail = true;
    page->printButton()->click();
    EXPECT_TRUE(wait_for([&] { return page->printButton()->isEnabled(); }));
    EXPECT_EQ(prints.service->jobs.size(), 1u);
    Translations::instance().reset();
}

TEST_F(Reports, CsvExportSavesTheResultOnScreen) {
    ScriptedReport report{sample_result()};
    AppDefinition definition = report.definition();
    auto dialogs = std::make_shared<ScriptedFileDialogs>();
    set_file_dialogs(dialogs);
    TempDataHome files;
    const std::filesystem::path file = files.root() / "calendar.csv";
    dialogs->saveAnswers.push_back(path_to_utf8(file));
    UiFixture ui(definition);
    ReportPage* page = open_report(ui, 0);
    ASSERT_NE(page, nullptr);
    ASSERT_NE(page->exportButton(), nullptr);
    EXPECT_EQ(page->exportButton()->toolTip(), "Export CSV");
    page->exportButton()->click();
    ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(file); }));
    ASSERT_TRUE(wait_for([&] { return page->exportButton()->isEnabled(); }));
    EXPECT_EQ(dialogs->saveRequests, std::vector<std::string>{"event-calendar.csv"});
    std::string csv = read_file(file);
    EXPECT_TRUE(csv.starts_with("\xEF\xBB\xBF")) << csv;
    // The headings, the three rows and the total row, dates as date keys.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 1 + 3 + 1) << csv;
    EXPECT_NE(csv.find("\n2026-03-05,Sana Malik,250.0,1500.0,Stage\n"), std::string::npos) << csv;
}

TEST_F(Reports, WideTableScrollsSidewaysInsideTheCard) {
    ReportResult wide;
    for (int c = 0; c < 14; ++c)
        wide.header.push_back("Column heading " + std::to_string(c));
    wide.rows = {CellRow(14, Cell(std::string("A long cell text")))};
    ScriptedReport report{wide};
    AppDefinition definition = report.definition();
    UiFixture ui(definition, {1000, 700});
    ReportPage* page = open_report(ui, 0);
    ASSERT_NE(page, nullptr);
    settle();
    QScrollArea* sideways = page->table()->scroller();
    ASSERT_NE(sideways, nullptr);
    EXPECT_GT(page->table()->grid()->width(), sideways->viewport()->width());
    EXPECT_GT(sideways->horizontalScrollBar()->maximum(), 0);
    // Every row stays visible: the card is as tall as the rows and the bar beneath them.
    EXPECT_GE(sideways->viewport()->height(), page->table()->grid()->height());
}

TEST_F(Reports, DetailPageDocumentButtonPrintsTheConfirmation) {
    RecordPagesFixture f;
    install_document_printing();
    RecordedPrints prints; // in place of the desktop's service, after the hook is in
    std::string booking = f.addBooking({{"customer", "Orbit Expo House"}});
    open_record_detail(&f.window(), f.controller(), "bookings", booking);
    settle();
    auto* detail = f.topAs<RecordDetailPage>();
    ASSERT_NE(detail, nullptr);
    ASSERT_EQ(detail->documentButtons().size(), 1u);
    EXPECT_EQ(detail->documentButtons()[0]->text(), "Booking confirmation");
    detail->documentButtons()[0]->click();
    ASSERT_TRUE(wait_for([&] { return !prints.service->jobs.empty(); }));
    const PrintJob& job = prints.service->jobs[0];
    EXPECT_EQ(job.name, "Booking confirmation BK-0001");
    QString text = pdf_text(job.pdf).simplified();
    EXPECT_TRUE(text.contains("Customer Orbit Expo House \u00B7 0300 1234567")) << text.toStdString();
    EXPECT_TRUE(text.contains("Your business name BOOKING CONFIRMATION")) << text.toStdString();
    print_record_document_hook() = nullptr;
}

} // namespace
} // namespace tessaly::test
