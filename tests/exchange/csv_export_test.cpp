/*
 * Checks the CSV export from single cells up to files on disk: number forms, the formula guard,
 * quoting, whole tables, reports and the save dialog. Table tests run on a controller in a
 * temporary data folder with the date fixed, and saving tests add scripted dialogs to that. The
 * broadest test compares the export, made directly and in the background, with a plain
 * record-by-record computation over deliberately untidy data. Another changes the store while a
 * background export is under way and expects the earlier data.
 */
#include "exchange/csv_export.h"
#include "platform/clock.h"
#include "platform/file_dialogs.h"
#include "records/app_controller.h"
#include "records/errors.h"
#include "records/hall/booking_rules.h"
#include "records/hall/hall_definition.h"
#include "records/hall/sample_data.h"
#include "records/translation.h"
#include "tests/hall/hall_fixture.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace tessaly::test {
namespace {

const std::string bom = "\xEF\xBB\xBF";

// The guard goes by type as well as content: the number -7 is written as it is, while a text with
// a leading sign is left alone only if the whole of it reads as a number, so "-250" stays and "-"
// gets an apostrophe.
TEST(CsvCell, NumbersRawTextsGuardedAndQuoted) {
    struct Case {
        json::value value;
        std::string cell;
    };
    // Guarding comes before quoting, so the apostrophe ends up inside the quotes, as with the
    // HYPERLINK text. A carriage return forces quotes but a tab does not. Numbers that are not
    // finite give an empty cell, whereas the text "-inf" is kept and guarded.
    const Case cases[] = {
        {nullptr, ""},
        {json::value(std::int64_t(42)), "42"},
        {json::value(std::int64_t(-7)), "-7"},
        {json::value(1500.0), "1500.0"},
        {json::value(12.5), "12.5"},
        {json::value(0.1 + 0.2), "0.30000000000000004"},
        {json::value(std::numeric_limits<double>::quiet_NaN()), ""},
        {json::value(-std::numeric_limits<double>::infinity()), ""},
        {json::value(true), "true"},
        {"", ""},
        {"Plain text", "Plain text"},
        // The formula guard: texts a spreadsheet would run, unless they read as a number.
        {"=SUM(A1)", "'=SUM(A1)"},
        {"@cmd", "'@cmd"},
        {"+92 300 1234567", "'+92 300 1234567"},
        {"-250", "-250"},
        {"-12.5", "-12.5"},
        {"+3", "+3"},
        {"-1.5e3", "-1.5e3"},
        {"-", "'-"},
        {"-inf", "'-inf"},
        {"\t=1+1", "'\t=1+1"},
        {"\r=1", "\"'\r=1\""},
        // A text that already begins with an apostrophe before a formula keeps its own apostrophe.
        {"'=already guarded", "''=already guarded"},
        {"''@x", "'''@x"},
        {"'plain", "'plain"},
        {"'-250", "'-250"},
        {"'", "'"},
        // Quoting.
        {"Bukhari, Sons", "\"Bukhari, Sons\""},
        {"say \"gold\" theme", "\"say \"\"gold\"\" theme\""},
        {"line one\nline two", "\"line one\nline two\""},
        {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
    };
    for (const Case& c : cases) {
        // All cases share one expectation, so the trace tells which value failed.
        SCOPED_TRACE(to_json_text(c.value));
        EXPECT_EQ(csv_cell(c.value), c.cell);
    }
}

TEST(CsvCell, TheImportTakesTheGuardOffAgain) {
    // None of these texts needs quotes, so the cell can go straight to the guard's removal without
    // a CSV reader. "'=already guarded" gains a second apostrophe and loses just that one; "'-250"
    // gains none and must lose none, since "-250" alone would not be guarded.
    for (const char* text : {"=SUM(A1)", "@cmd", "+92 300 1234567", "-250", "-", "'quoted", "plain", "\t=1",
                             "'=already guarded", "''=twice", "'''+x", "'", "''", "'-250", "'+3"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(without_formula_guard(csv_cell(json::value(text))), text);
    }
}

TEST(WriteCsv, ByteOrderMarkLineFeedsAndRowsAsTheyCome) {
    // A row without cells becomes an empty line, and a row shorter than the headings is not filled
    // up with commas.
    std::string csv =
        write_csv({"Name", "Amount, Rs"}, {{json::value("A"), json::value(1.0)}, {}, {json::value("B")}});
    EXPECT_EQ(csv, bom + "Name,\"Amount, Rs\"\nA,1.0\n\nB\n");
    // Without rows the heading line still ends in a line feed.
    EXPECT_EQ(write_csv({"Only"}, {}), bom + "Only\n");
}

class TableExport : public ::testing::Test {
protected:
    void SetUp() override {
        // Columns such as upcoming bookings and revenue of the last 30 days depend on today, so a
        // fixed day keeps the expected texts valid whenever the tests run.
        set_app_clock(std::make_shared<FixedClock>(
            Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{5}}));
    }
    void TearDown() override { set_app_clock(nullptr); }

    // The folder is declared before the controller, which is built from its path and is destroyed
    // before it.
    TempDataHome home;
    AppController controller{hall_definition(), home.root()};
    const TableDefinition& bookings = *hall_definition().table("bookings");
};

TEST_F(TableExport, EmptyTableGivesTheHeadingLineOnly) {
    EXPECT_EQ(export_table_rows(controller, *hall_definition().table("halls")),
              bom + "Name,Seating capacity,Standard hall charges,Upcoming bookings,Revenue last 30 days\n");
}

TEST_F(TableExport, BookingsNumberFirstFieldsAsShownNumbersRawComputedLast) {
    RecordStore& store = controller.store();
    store.putRecord(Record{"halls", "h1", {{"name", "Royal Marquee"}}});
    // The computed columns can be followed by hand: 100 guests at 1500 make a total of 150000.0,
    // the unreadable hall charge adds 0, and without payments or costs the balance and the profit
    // are the same amount.
    store.putRecord(Record{"bookings",
                           "b1",
                           {{"customer", "Bukhari, Sons"},
                            {"phone", "+92 300 1234567"},
                            {"hall", "h1"},
                            {"date", "2026-03-05"},
                            {"slot", "Dinner"},
                            {"guests", 100},
                            {"rate", 1500},
                            {"hallcharge", "n/a"},
                            {"notes", "Stage \"gold\"\nand flowers"},
                            {"number", "BK-0001"}}});
    const std::string csv = export_table_rows(controller, bookings);
    ASSERT_TRUE(csv.starts_with(bom));
    const std::size_t firstLine = csv.find('\n');
    // The byte order mark takes three bytes, so the headings begin at offset 3 and their length is
    // the line feed's position less 3. No heading holds a line feed, so the first one found ends
    // the line.
    EXPECT_EQ(csv.substr(3, firstLine - 3),
              "Number,Customer name,Phone,Hall,Event date,Slot,Event,Guests,Menu,Per head rate,Hall charges,"
              "\"Decor, stage and extras\",Discount,Status,Notes,Total,Received,Balance,Event costs,Profit");
    // Numbers raw (an unreadable or absent amount counts as 0), dates in display form, the hall
    // by its name, the formula guard on the phone, quoted texts, the computed values last.
    EXPECT_EQ(
        csv.substr(firstLine + 1),
        "BK-0001,\"Bukhari, Sons\",'+92 300 1234567,Royal Marquee,05 Mar 2026,Dinner,,100.0,,1500.0,0.0,"
        "0.0,0.0,,\"Stage \"\"gold\"\"\nand flowers\",150000.0,0.0,150000.0,0.0,150000.0\n");
}

// The export as each record's own rules give it: every field as the controller shows it, every
// computed value by its own computation over the store.
std::string export_by_each_record(const AppController& controller, const TableDefinition& table) {
    // This is the yardstick for the real export, so it keeps to the simplest route. Headings and
    // cells must be added in the same order: number, fields, computed values.
    std::vector<std::string> headings;
    if (table.numberPrefix) headings.push_back("Number");
    for (const FieldDefinition& f : table.fields)
        headings.push_back(f.label);
    for (const ComputedValue& v : table.computedValues)
        headings.push_back(v.label);
    std::vector<std::vector<json::value>> rows;
    for (const Record& r : controller.store().recordsOf(table.key)) {
        std::vector<json::value> row;
        if (table.numberPrefix) row.emplace_back(r.textValue("number"));
        for (const FieldDefinition& f : table.fields) {
            // These three kinds stay numbers, so the export shows no currency or grouping; the
            // other kinds go through the controller's display text, which can change with the
            // language.
            if (f.kind == FieldKind::number || f.kind == FieldKind::money || f.kind == FieldKind::percent)
                row.emplace_back(r.numberValue(f.key));
            else
                row.emplace_back(controller.formatFieldValue(r, f.key));
        }
        // Each value is computed afresh from the whole store, with no totals shared between
        // records.
        for (const ComputedValue& v : table.computedValues)
            row.emplace_back(v.compute(r, controller.store()));
        rows.push_back(std::move(row));
    }
    return write_csv(headings, rows);
}

// Bookings whose money is more than guests × rate (hall charges, extras, discounts, as numbers
// and as texts), payments and costs in an order that mixes the bookings, some of bookings that are
// gone or named by a number, references to records that are not there, choices outside the list.
void fill_mixed(RecordStore& store) {
    // The data is built in a store of its own and moved over the given one at the end, which
    // replaces whatever that held.
    HallStore s;
    const std::string halls[] = {s.hall("Royal Marquee"), s.hall("Crystal Hall")};
    const std::string menu = seed_insert_record(s.store, "menus", {{"name", "Gold"}, {"rate", 1800}}, {}).id;
    std::vector<std::string> ids;
    // The seed is fixed and the standard defines this generator's output, so every run gets the
    // same numbers. Remainders are used below because the standard distributions may differ
    // between libraries.
    std::mt19937 random(11);
    const char* slotNames[] = {"Lunch", "Dinner", "Full day", "dinner", ""};
    const char* statuses[] = {"Tentative", "Confirmed", "Completed", "Cancelled", "Storniert"};
    for (int i = 0; i < 60; ++i) {
        // Slot and status share the index i % 5, so every fifth booking has both an empty slot and
        // "Storniert". Every fourth names a menu that doesn't exist.
        json::object values{{"rate", 1000.10 + i * 0.7},
                            {"guests", 40 + i},
                            {"slot", slotNames[i % 5]},
                            {"status", statuses[i % 5]},
                            {"menu", i % 4 ? menu : "gone"}};
        if (i % 2) values["hallcharge"] = 50'000.25 + i;
        // Booking 3 gets the text " 12,5 " and booking 6 the number 7500.75, so both forms of
        // amount occur.
        if (i % 3 == 0) values["extras"] = i % 2 ? json::value(" 12,5 ") : json::value(7'500.75);
        // Bookings 0 and 8 get the text "1500.5", booking 4 a negative discount.
        if (i % 4 == 0) values["discount"] = i % 8 ? json::value(-250) : json::value("1500.5");
        // The remainder is made an int before 40 is taken off; unsigned, a value under 40 would
        // wrap round to a huge one. The days run from -40 to 39.
        ids.push_back(s.booking(halls[i % 3 == 2 ? 1 : 0], int(random() % 80) - 40, values));
    }
    ids.push_back(s.booking("no such hall", 3, {{"hallcharge", "n/a"}}));
    for (int i = 0; i < 300; ++i) {
        const std::string& b = ids[random() % ids.size()];
        // Most such amounts have no exact binary form, so adding them in another order can change
        // the last digits, and the exported text shows those digits.
        double amount = double(random() % 1'000'000) / 100.0 * 1.1;
        s.payment(b, amount, int(random() % 60) - 45, {{"method", i % 2 ? "Cash" : "Bank transfer"}});
        // Every third payment brings a cost to the same booking: a text for i = 0 or 6, 55% of the
        // payment for i = 3.
        if (i % 3 == 0) s.cost(b, i % 6 ? json::value(amount * 0.55) : json::value(" 99.5"));
    }
    s.payment("gone", 5000.5);
    s.payment(ids[0], 7000.25, 0, {{"booking", 12}});
    store = std::move(s.store);
}

TEST_F(TableExport, EveryTableGivesWhatTheRulesOfEachRecordGive) {
    fill_mixed(controller.store());
    for (const char* language : {"en", "de"}) {
        // Labels and display texts follow the language, so the expected text is made again after
        // each switch.
        run(set_ui_language(language));
        for (const TableDefinition& table : hall_definition().tables) {
            SCOPED_TRACE(table.key + " in " + language);
            const std::string expected = export_by_each_record(controller, table);
            // A mismatch is recorded without leaving the test, so the remaining tables are still
            // compared and the language is still reset.
            EXPECT_EQ(export_table_rows(controller, table), expected);
            EXPECT_EQ(run(export_table_rows_in_background(controller, table)), expected);
        }
    }
    Translations::instance().reset();
}

TEST_F(TableExport, RowsMadeOnAnotherThreadHoldTheDataOfWhenTheExportBegan) {
    fill_mixed(controller.store());
    // The expected text must be taken before the store changes below.
    const std::string expected = export_table_rows(controller, bookings);
    // A QCoro task starts running at the call, not when it is awaited, so the export has already
    // begun when the next lines change the store.
    QCoro::Task<std::string> making = export_table_rows_in_background(controller, bookings);
    // Meanwhile: a booking goes, a payment comes, a hall is renamed.
    RecordStore& store = controller.store();
    // Each change would show in the output if the export read the live store: a missing row,
    // another received amount and balance, another hall name. After the removal, front() is a
    // different booking, and that one gets the payment.
    store.tableRecords("bookings").remove(store.recordsOf("bookings").front().id);
    seed_insert_record(store, "payments",
                       {{"booking", store.recordsOf("bookings").front().id}, {"amount", 9}}, "PR-");
    store.recordById("halls", store.recordsOf("halls").front().id)->values["name"] = "Renamed";
    EXPECT_EQ(run(std::move(making)), expected);
}

TEST(ReportCsv, DatesBecomeDateKeysAndFileNamesAreSlugs) {
    // A date becomes its year-month-day key instead of the display form used for tables, and a
    // cell without a value becomes an empty field.
    std::vector<json::value> row =
        csv_report_row({Cell(Date{std::chrono::year{2025}, std::chrono::month{3}, std::chrono::day{5}}),
                        Cell(1500.0), Cell(std::string("Crystal Hall")), Cell()});
    EXPECT_EQ(write_csv({"Date", "Amount", "Hall", "Note"}, {row}),
              bom + "Date,Amount,Hall,Note\n2025-03-05,1500.0,Crystal Hall,\n");
    EXPECT_EQ(report_csv_file_name("Balances to collect"), "balances-to-collect.csv");
    // Each run of other characters turns into one hyphen, even at the ends: the leading space
    // gives one, " (" gives one and ") " gives one.
    EXPECT_EQ(report_csv_file_name(" Profit (per event) "), "-profit-per-event-.csv");
    EXPECT_EQ(report_csv_file_name("Upcoming bookings"), "upcoming-bookings.csv");
}

class SavingExports : public TableExport {
protected:
    void SetUp() override {
        TableExport::SetUp();
        // The dialogs object is a member, so it already exists when it is installed here. Tests
        // queue answers on it and read back the file names that were proposed.
        set_file_dialogs(dialogs);
    }
    void TearDown() override {
        set_file_dialogs(nullptr);
        TableExport::TearDown();
    }
    std::string target(const std::string& name) const {
        return path_to_utf8(home.root() / path_from_utf8(name));
    }

    std::shared_ptr<ScriptedFileDialogs> dialogs = std::make_shared<ScriptedFileDialogs>();
};

TEST_F(SavingExports, WholeTableUnderTheTableKeyAndTheBytesWrittenWhereChosen) {
    load_sample_data(controller.store());
    // The chosen name differs from the proposed one, which shows that the file goes where the
    // dialog's answer says.
    dialogs->saveAnswers.push_back(target("b\u00F6okings.csv")); // a name that is not ASCII
    run(export_whole_table_csv(controller, bookings));
    ASSERT_EQ(dialogs->saveRequests, std::vector<std::string>{"bookings.csv"});
    EXPECT_EQ(read_file(home.root() / path_from_utf8("b\u00F6okings.csv")),
              export_table_rows(controller, bookings));
}

TEST_F(SavingExports, CancelWritesNothingAndAFailedWriteSaysSo) {
    // With no answer queued the dialog counts as cancelled: the result is false, yet the request
    // has been made and recorded.
    EXPECT_FALSE(run(save_csv_text("x.csv", "text")));
    EXPECT_EQ(dialogs->saveRequests.size(), 1u);

    dialogs->saveAnswers.push_back(target("missing-folder/x.csv"));
    try {
        run(save_export_file("bytes", "x.csv"));
        // FAIL returns from the test, so the checks in the handler run only for a StorageError.
        FAIL() << "a write into a missing folder must fail";
    } catch (const StorageError& e) {
        // The message for the user stays general; the path is found in the detail.
        EXPECT_EQ(e.message(), "The file could not be saved.");
        EXPECT_NE(e.detail().find("missing-folder"), std::string::npos);
    }
}

TEST_F(SavingExports, ReportRowsThenTheTotalRow) {
    ReportDefinition report{"Balances to collect", "", {}};
    ReportResult result;
    result.header = {"Booking", "Date", "Balance"};
    result.rows = {{Cell(std::string("BK-0001")),
                    Cell(Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{8}}),
                    Cell(1250.5)}};
    // The empty middle cell keeps the total under the Balance heading. The total is written as one
    // more row after the others.
    result.totalRow = CellRow{Cell(std::string("Total")), Cell(), Cell(1250.5)};
    dialogs->saveAnswers.push_back(target("report.csv"));
    run(export_table_csv(report, result));
    EXPECT_EQ(dialogs->saveRequests, std::vector<std::string>{"balances-to-collect.csv"});
    EXPECT_EQ(read_file(home.root() / "report.csv"),
              bom + "Booking,Date,Balance\nBK-0001,2026-03-08,1250.5\nTotal,,1250.5\n");
}

} // namespace
} // namespace tessaly::test
