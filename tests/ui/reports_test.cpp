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
#include "ui/theme/app_theme.h"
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

// Pixels that differ between two grabs of the same widget.
int changed_pixels(const QImage& a, const QImage& b) {
    int changed = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            changed += a.pixel(x, y) != b.pixel(x, y);
    return changed;
}

// Whether a rect of the grid stands wholly inside what the page shows.
bool grid_rect_in_view(ReportPage* page, const QRect& rect) {
    auto* area = dynamic_cast<QScrollArea*>(page->body());
    ReportGrid* grid = page->table()->grid();
    return area->viewport()->rect().contains(
        QRect(grid->mapTo(area->viewport(), rect.topLeft()), rect.size()));
}

// The table is a Tab stop with a visible ring; the arrows, Page Up and Down, Home and End scroll
// the page, so that the total row of a long report is in reach without a mouse. Esc still leaves.
TEST_F(Reports, TheKeyboardScrollsALongTableToItsTotalRow) {
    ReportResult result;
    result.header = {"Date", "Customer", "Balance"};
    for (int i = 0; i < 400; ++i)
        result.rows.push_back({march5, std::string("Customer ") + std::to_string(i), 1000.0 + i});
    result.totalRow = CellRow{std::string("Total"), std::string(), 479800.0};
    result.moneyColumns = {2};
    ScriptedReport report{result};
    AppDefinition definition = report.definition();
    UiFixture ui(definition, {1000, 600});
    ReportPage* page = open_report(ui, 0);
    ASSERT_NE(page, nullptr);
    ReportGrid* grid = page->table()->grid();
    auto* area = dynamic_cast<QScrollArea*>(page->body());
    ASSERT_NE(area, nullptr);
    QScrollBar* bar = area->verticalScrollBar();
    QWidget* card = grid->parentWidget();
    while (card && card->parentWidget() != page->table())
        card = card->parentWidget();
    ASSERT_NE(card, nullptr);
    const QRect cardInView(0, 0, card->width(), 300);
    const QImage plain = card->grab(cardInView).toImage();

    // Back, print, export, then the table; the page stays where it was.
    for (int i = 0; i < 4 && QApplication::focusWidget() != grid; ++i)
        press(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_GE(changed_pixels(plain, card->grab(cardInView).toImage()), 200); // the ring on the card's edges

    const int row = grid->rowHeight();
    struct Step {
        int key;
        int value; // of the page's scroll bar afterwards; -1 for the end
    };
    for (Step step : {Step{Qt::Key_Down, row}, Step{Qt::Key_Down, 2 * row}, Step{Qt::Key_Up, row},
                      Step{Qt::Key_PageDown, row + bar->pageStep()}, Step{Qt::Key_PageUp, row},
                      Step{Qt::Key_End, -1}, Step{Qt::Key_Home, 0}}) {
        SCOPED_TRACE(step.key);
        press(step.key);
        EXPECT_EQ(bar->value(), step.value < 0 ? bar->maximum() : step.value);
        EXPECT_EQ(QApplication::focusWidget(), grid);
        if (step.value < 0) { // the total row, in view
            EXPECT_TRUE(grid_rect_in_view(page, QRect(0, grid->height() - row, grid->width(), row)));
        }
    }
    EXPECT_TRUE(grid_rect_in_view(page, QRect(0, 0, grid->width(), row))); // the headings again
    // Tabbing away and back keeps the page where it is.
    press(Qt::Key_End);
    press(Qt::Key_Backtab);
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(bar->value(), bar->maximum());

    QPointer<ReportPage> alive(page);
    press(Qt::Key_Escape);
    settle();
    EXPECT_TRUE(alive.isNull());
}

// Column widths come from the characters' advances where those stand alone, and from shaping
// where they join: as wide as the widest text needs in every script, never narrower, and wider
// only by what kerning would have saved.
TEST_F(Reports, ColumnsFitTheirWidestTextInEveryScript) {
    const std::vector<std::string> texts = {
        "AVAWAY To Wally",      // kerning pairs
        "Бронирования Щёлково", // Cyrillic
        "Nguyễn Thọ Đặt tiệc",  // combining marks, Vietnamese
        "結婚式 ホテル 예약",   // Han, kana, Hangul
        "فرح صدیقی الحجوزات",   // Arabic joins
        "कार्यक्रम खर्च",          // Devanagari conjuncts
        "Guest 🎉 party",        // outside the basic plane
    };
    ReportResult result;
    CellRow row;
    for (std::size_t c = 0; c < texts.size(); ++c) {
        result.header.push_back("C");
        row.push_back(texts[c]);
    }
    result.rows = {row, CellRow(texts.size(), Cell(std::string("i")))};
    AppDefinition definition = venue_definition();
    UiFixture ui(definition, {1280, 720});
    ReportGrid grid(ReportTable::gridData(ui.controller(), result), &ui.root());
    grid.resize(grid.naturalWidth(), grid.height()); // each column at its own width
    const QFontMetricsF metrics(text_font(theme_of(&grid), TextStyle::body));
    for (std::size_t c = 0; c < texts.size(); ++c) {
        SCOPED_TRACE(texts[c]);
        const qreal needed = metrics.horizontalAdvance(QString::fromStdString(texts[c])) + 2 * 16;
        const int width = grid.columnRect(int(c)).width();
        EXPECT_GE(width, needed - 1);
        EXPECT_LE(width, needed * 1.1);
    }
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
    // The arrows scroll it sideways: towards the end of the line and back, in either direction.
    QScrollBar* bar = sideways->horizontalScrollBar();
    for (const char* language : {"en", "ar"}) {
        SCOPED_TRACE(language);
        run(set_ui_language(language));
        settle();
        const bool rtl = std::string(language) == "ar";
        page->table()->grid()->setFocus(Qt::TabFocusReason);
        bar->setValue(0);
        press(rtl ? Qt::Key_Left : Qt::Key_Right);
        EXPECT_GT(bar->value(), 0);
        press(rtl ? Qt::Key_Right : Qt::Key_Left);
        EXPECT_EQ(bar->value(), 0);
    }
    run(set_ui_language("en"));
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
