#include "exchange/csv_export.h"
#include "exchange/import/import_exception.h"
#include "exchange/import/import_reader.h"
#include "exchange/import_rows.h"
#include "platform/clock.h"
#include "platform/file_dialogs.h"
#include "records/app_controller.h"
#include "records/errors.h"
#include "records/hall/hall_definition.h"
#include "records/hall/sample_data.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

const std::string skipSentence = "Skipped a row with a missing required value.";

class ImportRows : public ::testing::Test {
protected:
    void SetUp() override {
        set_app_clock(std::make_shared<FixedClock>(
            Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{5}}));
        store().putRecord(Record{"halls", "h-royal", {{"name", "Royal Marquee"}}});
        store().putRecord(Record{"halls", "h-crystal", {{"name", "Crystal Hall"}}});
        run(controller.saveDirtyTables());
    }
    void TearDown() override {
        set_file_dialogs(nullptr);
        set_app_clock(nullptr);
    }

    RecordStore& store() { return controller.store(); }
    const TableDefinition& table(const char* key) { return *hall_definition().table(key); }
    ImportResult import(const char* tableKey, const std::string& csv) {
        return run(import_rows(controller, table(tableKey), read_import_file(csv, "sheet.csv")));
    }
    std::vector<Record> records(const char* key) { return store().recordsOf(key); }

    TempDataHome home;
    AppController controller{hall_definition(), home.root()};
};

TEST_F(ImportRows, HeadingsByLabelOrByKey) {
    for (const char* heading :
         {"Customer name,Phone,Hall,Event date,Slot,Guests\n", "customer,PHONE,hall,date,slot,guests\n",
          " CUSTOMER_NAME ,phone,Hall,event-date,Slot,Guests\n"}) {
        SCOPED_TRACE(heading);
        TempDataHome otherHome;
        AppController other(hall_definition(), otherHome.root());
        other.store().putRecord(Record{"halls", "h-royal", {{"name", "Royal Marquee"}}});
        ImportResult result =
            run(import_rows(other, table("bookings"),
                            read_import_file(std::string(heading) + "Nadia Farooq,0300 1234567,royal marquee,"
                                                                    "05/03/2026,Dinner,120\n",
                                             "sheet.csv")));
        EXPECT_EQ(result.imported, 1u);
        EXPECT_TRUE(result.messages.empty());
        std::vector<Record> imported = other.store().recordsOf("bookings");
        ASSERT_EQ(imported.size(), 1u);
        const Record& b = imported.front();
        EXPECT_EQ(b.textValue("customer"), "Nadia Farooq");
        EXPECT_EQ(b.textValue("hall"), "h-royal"); // named by its title, case aside
        EXPECT_EQ(b.textValue("date"), "2026-03-05");
        EXPECT_EQ(b.textValue("slot"), "Dinner");
        EXPECT_EQ(b.numberValue("guests"), 120);
        EXPECT_EQ(b.textValue("number"), "BK-0001");
        EXPECT_EQ(b.textValue("status"), "Tentative"); // the defaults of a new record
    }
}

TEST_F(ImportRows, DefaultsForMissingColumnsAndRowsSkippedWithOneSentence) {
    // No "Slot" column: the first slot. One row without a hall name the store knows, two without
    // a customer: three skips, one sentence.
    ImportResult result = import("bookings", "Customer name,Phone,Hall,Event date,Guests\n"
                                             "Zoya Mehndi,0301,Crystal Hall,2026-03-17,280\n"
                                             ",0302,Crystal Hall,2026-03-18,100\n"
                                             "Somebody,0303,Moon Hall,2026-03-19,100\n"
                                             " ,0304,Crystal Hall,2026-03-20,100\n");
    EXPECT_EQ(result.imported, 1u);
    EXPECT_EQ(result.messages, std::vector<std::string>{skipSentence});
    ASSERT_EQ(records("bookings").size(), 1u);
    EXPECT_EQ(records("bookings")[0].textValue("slot"), "Lunch");
    // A skipped row draws no number: the next booking is the second.
    EXPECT_EQ(store().counter("bookings"), 1);

    // Without an "Event date" column (or with dates that can't be read) no row gets through.
    ImportResult none = import("bookings", "Customer name,Phone,Hall,Event date,Slot,Guests\n"
                                           "A,1,Crystal Hall,someday,Lunch,1\n"
                                           "B,2,Crystal Hall,31/04/2026,Lunch,1\n");
    EXPECT_EQ(none.imported, 0u);
    EXPECT_EQ(none.messages, std::vector<std::string>{skipSentence});
}

TEST_F(ImportRows, CellsReadByKind) {
    const std::string booking = import("bookings", "Customer name,Phone,Hall,Event date,Guests\n"
                                                   "A,1,Crystal Hall,2026-03-17,10\n")
                                            .imported == 1
                                    ? records("bookings")[0].id
                                    : std::string();
    ASSERT_FALSE(booking.empty());
    ImportResult result = import("payments", "Booking,Date,Type,Amount,Method\n"
                                             "BK-0001,5 March 2026,Advance,\"(1,500)\",Cash\n"
                                             "bk-0001,someday,Final payment,\"Rs 1,500\",Unknown method\n"
                                             "BK-0001,,,n/a,\n");
    EXPECT_EQ(result.imported, 3u);
    std::vector<Record> payments = records("payments");
    ASSERT_EQ(payments.size(), 3u);
    EXPECT_EQ(payments[0].textValue("booking"), booking);
    EXPECT_EQ(payments[1].textValue("booking"), booking);
    EXPECT_EQ(payments[0].numberValue("amount"), -1500);
    EXPECT_EQ(payments[1].numberValue("amount"), 1500);
    EXPECT_EQ(payments[2].numberValue("amount"), 0);
    EXPECT_EQ(payments[0].textValue("date"), "2026-03-05");
    EXPECT_EQ(payments[1].textValue("date"), "2026-03-05");       // unreadable: today, the default
    EXPECT_EQ(payments[1].textValue("method"), "Unknown method"); // choices are not checked
    EXPECT_EQ(payments[2].textValue("kind"), "Advance");
    EXPECT_EQ(payments[2].textValue("number"), "PR-0003");

    // Two bookings for the same hall, date and slot: the import does not run the table's rule.
    EXPECT_EQ(import("bookings", "Customer name,Phone,Hall,Event date,Slot,Guests\n"
                                 "C,1,Royal Marquee,2026-04-01,Dinner,1\n"
                                 "D,2,Royal Marquee,2026-04-01,Dinner,1\n")
                  .imported,
              2u);
}

TEST_F(ImportRows, YesNoWords) {
    AppDefinition definition;
    definition.slug = "tessaly";
    TableDefinition t;
    t.key = "things";
    t.pluralLabel = t.singularLabel = "Things";
    t.fields = {{"name", "Name", FieldKind::text, true}, {"ok", "Done", FieldKind::toggle}};
    definition.tables = {t};
    TempDataHome otherHome;
    AppController other(definition, otherHome.root());
    run(import_rows(other, definition.tables[0],
                    read_import_file("Name,Done\na,Yes\nb,TRUE\nc,1\nd,y\ne,no\nf,2\ng,\n", "t.csv")));
    std::vector<std::string> shown;
    for (const Record& r : other.store().recordsOf("things"))
        shown.push_back(r.value("ok") ? to_json_text(*r.value("ok")) : "absent");
    EXPECT_EQ(shown, (std::vector<std::string>{"true", "true", "true", "true", "false", "false", "absent"}));
}

TEST_F(ImportRows, ExportedTableImportsBackWithNewIdsAndNumbers) {
    TempDataHome sourceHome;
    AppController source(hall_definition(), sourceHome.root());
    load_sample_data(source.store());
    // The target knows the same halls and menus, and no bookings yet.
    store() = RecordStore();
    for (const char* key : {"halls", "menus"})
        store().tableRecords(key) = source.store().tableRecords(key);

    const TableDefinition& bookings = table("bookings");
    const std::string csv = export_table_rows(source, bookings);
    ImportResult result = run(import_rows(controller, bookings, read_import_file(csv, "bookings.csv")));
    std::vector<Record> before = source.store().recordsOf("bookings");
    std::vector<Record> after = records("bookings");
    EXPECT_EQ(result.imported, before.size());
    EXPECT_TRUE(result.messages.empty());
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].textValue("customer"));
        EXPECT_NE(after[i].id, before[i].id);
        EXPECT_EQ(after[i].textValue("number"), "BK-000" + std::to_string(i + 1));
        for (const FieldDefinition& f : bookings.fields) {
            if (f.kind == FieldKind::number || f.kind == FieldKind::money)
                EXPECT_EQ(after[i].numberValue(f.key), before[i].numberValue(f.key)) << f.key;
            else
                EXPECT_EQ(after[i].textValue(f.key), before[i].textValue(f.key)) << f.key;
        }
    }
}

TEST_F(ImportRows, AFailedSaveTakesTheRecordsAndTheirNumbersBack) {
    // Nine rows of a million characters each: the table would pass the data files' limit.
    store().putRecord(Record{"bookings", "kept", {{"customer", "Kept"}, {"number", "BK-0001"}}});
    store().setCounter("bookings", 1);
    store().dirtyTables.insert(RecordStore::countersName);
    run(controller.saveDirtyTables());
    const std::string fileBefore = read_file(home.dataFolder() / "bookings.json.json");

    std::string csv = "Customer name,Phone,Hall,Event date,Guests,Notes\n";
    for (int i = 0; i < 9; ++i)
        csv +=
            "Row " + std::to_string(i) + ",1,Crystal Hall,2026-04-01,1," + std::string(1'000'000, 'x') + "\n";
    int notified = 0;
    controller.addListener([&] { ++notified; });
    try {
        import("bookings", csv);
        FAIL() << "the save must fail";
    } catch (const StateError& e) {
        EXPECT_EQ(e.message(), "document too large");
    }
    ASSERT_EQ(records("bookings").size(), 1u);
    EXPECT_EQ(records("bookings")[0].id, "kept");
    EXPECT_EQ(store().counter("bookings"), 1);
    EXPECT_EQ(read_file(home.dataFolder() / "bookings.json.json"), fileBefore);
    EXPECT_GE(notified, 1); // screens that drew the store meanwhile draw it again

    // The counters file was written with the numbers drawn; the next save puts it right.
    EXPECT_TRUE(store().dirtyTables.contains(RecordStore::countersName));
    run(controller.saveDirtyTables());
    EXPECT_EQ(read_file(home.dataFolder() / "counters.json.json"), "{\"bookings\":1}");
    // And the next booking gets the number that the failed import had drawn first.
    EXPECT_EQ(
        import("bookings", "Customer name,Phone,Hall,Event date,Guests\nN,1,Crystal Hall,2026-04-02,1\n")
            .imported,
        1u);
    EXPECT_EQ(records("bookings")[1].textValue("number"), "BK-0002");
}

TEST_F(ImportRows, PickingRefusesLargeFilesAndReadsTheRestInTheBackground) {
    auto dialogs = std::make_shared<ScriptedFileDialogs>();
    set_file_dialogs(dialogs);
    int reads = 0;
    auto file = [&reads](std::optional<std::uint64_t> size) {
        return OpenedFile{"sheet.csv", size, [&reads] {
                              ++reads;
                              return std::string("a,b\n1,2\n");
                          }};
    };
    dialogs->openAnswers = {
        std::nullopt, file(15'728'641), file(15'728'640), file(std::nullopt),
        OpenedFile{"locked.csv", 10, []() -> std::string { throw std::runtime_error("locked"); }}};

    EXPECT_FALSE(run(pick_import_file()).has_value()); // cancelled
    EXPECT_EQ(error_of<UserError>(pick_import_file()), "The file is larger than 15 MB.");
    EXPECT_EQ(reads, 0);
    int reading = 0;
    std::optional<PickedImportFile> exact = run(pick_import_file([&reading] { ++reading; }));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->name, "sheet.csv");
    EXPECT_EQ(exact->bytes, "a,b\n1,2\n");
    EXPECT_EQ(reading, 1);
    EXPECT_TRUE(run(pick_import_file()).has_value()); // an unknown size is let through
    EXPECT_EQ(reads, 2);
    EXPECT_EQ(error_of<UserError>(pick_import_file()), "The file could not be read.");
    ASSERT_EQ(dialogs->openRequests.size(), 5u);
    EXPECT_EQ(dialogs->openRequests[0], (std::vector<std::string>{"csv", "tsv", "txt", "xlsx"}));

    // The reader's refusals come back from the background thread as they are.
    EXPECT_EQ(error_of<ImportException>(read_import_table({"empty.csv", ""})), "The file is empty.");
    EXPECT_EQ(run(read_import_table({"x.csv", "a,b\n1,2\n"})).rows().size(), 1u);
}

} // namespace
} // namespace tessaly::test
