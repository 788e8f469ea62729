/*
 * Runs the row import from chosen file to saved table, mostly by turning CSV text into a sheet
 * with read_import_file and handing it to import_rows. The fixture gives each test its own data
 * folder, a fixed date and two stored halls. The tests then compare the import's count and
 * messages with the records, the number counter and, where a save is refused, the files on disk.
 * Two tests check the booking rows against validate_booking, so that import and saving stay in
 * step. The last one covers the picking of the file and the reading that comes before the import.
 */
#include "exchange/csv_export.h"
#include "exchange/import/import_exception.h"
#include "exchange/import/import_reader.h"
#include "exchange/import_rows.h"
#include "platform/clock.h"
#include "platform/file_dialogs.h"
#include "records/app_controller.h"
#include "records/errors.h"
#include "records/hall/booking_rules.h"
#include "records/hall/hall_definition.h"
#include "records/hall/sample_data.h"
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

#include <chrono>
#include <gtest/gtest.h>
#include <random>

namespace tessaly::test {
namespace {

class ImportRows : public ::testing::Test {
protected:
    // Today is fixed at 5 March 2026, because a payment without a readable date gets the current
    // day. The two halls are what the Hall column is looked up in, and they are saved here so that
    // a later save or file comparison starts from a settled store.
    void SetUp() override {
        set_app_clock(std::make_shared<FixedClock>(
            Date{std::chrono::year{2026}, std::chrono::month{3}, std::chrono::day{5}}));
        store().putRecord(Record{"halls", "h-royal", {{"name", "Royal Marquee"}}});
        store().putRecord(Record{"halls", "h-crystal", {{"name", "Crystal Hall"}}});
        run(controller.saveDirtyTables());
    }
    // The dialogs, the clock and the translations are shared by the whole process, not held by the
    // fixture. Without these resets a test that loads German would change how the next one reads
    // its cells.
    void TearDown() override {
        set_file_dialogs(nullptr);
        set_app_clock(nullptr);
        Translations::instance().reset();
    }

    RecordStore& store() { return controller.store(); }
    const TableDefinition& table(const char* key) { return *hall_definition().table(key); }
    // Runs the whole import to its end before returning. An exception from the import comes out of
    // this call, which the test of the failed save relies on.
    ImportResult import(const char* tableKey, const std::string& csv) {
        return run(import_rows(controller, table(tableKey), read_import_file(csv, "sheet.csv")));
    }
    std::vector<Record> records(const char* key) { return store().recordsOf(key); }

    // Must stay above the controller: members are built in the order of declaration, so the folder
    // exists when the controller asks for its root, and it is removed only after the controller is
    // gone.
    TempDataHome home;
    AppController controller{hall_definition(), home.root()};
};

TEST_F(ImportRows, HeadingsByLabelOrByKey) {
    // The three lines show what is matched: labels, keys in any case, and labels with blanks
    // around them or with an underscore or hyphen for the space.
    for (const char* heading :
         {"Customer name,Phone,Hall,Event date,Slot,Guests\n", "customer,PHONE,hall,date,slot,guests\n",
          " CUSTOMER_NAME ,phone,Hall,event-date,Slot,Guests\n"}) {
        SCOPED_TRACE(heading);
        // A fresh store for each heading line, since the booking must be the only one and must
        // draw BK-0001 each time.
        TempDataHome otherHome;
        AppController other(hall_definition(), otherHome.root());
        other.store().putRecord(Record{"halls", "h-royal", {{"name", "Royal Marquee"}}});
        // The date is read day first: 05/03/2026 must become 5 March, not 3 May.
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
    // Only Zoya's row gets in. An empty name and a name of one blank both count as missing, and
    // "Moon Hall" matches no stored hall, so it counts as a row without hall.
    EXPECT_EQ(result.imported, 1u);
    EXPECT_EQ(result.messages,
              std::vector<std::string>{"3 rows were skipped: 2 without customer name, 1 without hall."});
    ASSERT_EQ(records("bookings").size(), 1u);
    EXPECT_EQ(records("bookings")[0].textValue("slot"), "Lunch");
    // A skipped row draws no number: the next booking is the second.
    EXPECT_EQ(store().counter("bookings"), 1);

    // Without an "Event date" column (or with dates that can't be read) no row gets through.
    ImportResult none = import("bookings", "Customer name,Phone,Hall,Event date,Slot,Guests\n"
                                           "A,1,Crystal Hall,someday,Lunch,1\n"
                                           "B,2,Crystal Hall,31/04/2026,Lunch,1\n");
    // "someday" is no date and April has 30 days, so both cells count as missing. The event date
    // is not filled with today, unlike the date of a payment.
    EXPECT_EQ(none.imported, 0u);
    EXPECT_EQ(none.messages, std::vector<std::string>{"2 rows were skipped: 2 without event date."});
    EXPECT_EQ(import("bookings", "Customer name,Phone,Hall,Event date\nA,1,Crystal Hall,\n").messages,
              std::vector<std::string>{"1 row was skipped: 1 without event date."});
}

TEST_F(ImportRows, CellsReadByKind) {
    // The id is fetched only if the row was imported, so that a failure ends at the assertion
    // below and not in an access to the first element of an empty vector.
    const std::string booking = import("bookings", "Customer name,Phone,Hall,Event date,Guests\n"
                                                   "A,1,Crystal Hall,2026-03-17,10\n")
                                            .imported == 1
                                    ? records("bookings")[0].id
                                    : std::string();
    ASSERT_FALSE(booking.empty());
    // Payments name their booking by its number, case aside. The amounts with a comma are quoted,
    // or the CSV reader would split them into two cells.
    ImportResult result = import("payments", "Booking,Date,Type,Amount,Method\n"
                                             "BK-0001,5 March 2026,Advance,\"(1,500)\",Cash\n"
                                             "bk-0001,someday,Final payment,\"Rs 1,500\",Unknown method\n"
                                             "BK-0001,,,n/a,\n");
    EXPECT_EQ(result.imported, 3u);
    std::vector<Record> payments = records("payments");
    ASSERT_EQ(payments.size(), 3u);
    EXPECT_EQ(payments[0].textValue("booking"), booking);
    EXPECT_EQ(payments[1].textValue("booking"), booking);
    // Brackets mean a negative amount, so "(1,500)" is -1500. A currency word before the digits is
    // passed over, and "n/a" leaves the amount at 0 without costing the row.
    EXPECT_EQ(payments[0].numberValue("amount"), -1500);
    EXPECT_EQ(payments[1].numberValue("amount"), 1500);
    EXPECT_EQ(payments[2].numberValue("amount"), 0);
    EXPECT_EQ(payments[0].textValue("date"), "2026-03-05");
    EXPECT_EQ(payments[1].textValue("date"), "2026-03-05");       // unreadable: today, the default
    EXPECT_EQ(payments[1].textValue("method"), "Unknown method"); // choices are not checked
    // The empty Type cell takes the default kind. Number 3 shows that all three rows, however poor
    // their cells, drew a number.
    EXPECT_EQ(payments[2].textValue("kind"), "Advance");
    EXPECT_EQ(payments[2].textValue("number"), "PR-0003");
}

TEST_F(ImportRows, BookingRowsThatSavingWouldRefuseAreSkippedAndCounted) {
    store().recordById("halls", "h-royal")->values["capacity"] = 300;
    // Puts a booking straight into the store with a number of its own, past the import and its
    // rules. The counter doesn't follow, so it has to be set by hand afterwards.
    const auto stored = [&](const char* id, const char* number, const char* hall, const char* date,
                            const char* slot, const char* status) {
        store().putRecord(Record{"bookings",
                                 id,
                                 {{"customer", id},
                                  {"phone", "1"},
                                  {"hall", hall},
                                  {"date", date},
                                  {"slot", slot},
                                  {"guests", 10},
                                  {"status", status},
                                  {"number", number}}});
    };
    stored("s1", "BK-0001", "h-royal", "2026-04-01", "Dinner", "Confirmed");
    stored("s2", "BK-0002", "h-crystal", "2026-04-02", "Full day", "Confirmed");
    stored("s3", "BK-0003", "h-royal", "2026-04-03", "Lunch", "Cancelled");
    // The next number is then BK-0004, and the five rows that get in end at BK-0008.
    store().setCounter("bookings", 3);
    run(controller.saveDirtyTables());

    // Of the 13 rows, A, C, D, F, L and M are double-booked, H has too many guests and one has no
    // customer: 6 + 1 + 1 = 8 skipped, each under a single reason. M counts as double-booked
    // because K holds the full day; Crystal Hall has no capacity set that its 5000 guests could
    // exceed.
    ImportResult result =
        import("bookings", "Customer name,Phone,Hall,Event date,Slot,Guests,Status\n"
                           "A,1,Royal Marquee,2026-04-01,Dinner,10,\n"         // a stored booking's slot
                           "B,1,Royal Marquee,2026-04-01,Lunch,10,\n"          // another slot
                           "C,1,Royal Marquee,2026-04-01,Full day,10,\n"       // takes both
                           "D,1,Crystal Hall,2026-04-02,Lunch,10,\n"           // the full day is taken
                           "E,1,Royal Marquee,2026-04-03,Lunch,10,\n"          // the stored one is cancelled
                           "F,1,Royal Marquee,2026-04-03,Lunch,10,\n"          // E, a row above, has it
                           "G,1,Royal Marquee,2026-04-03,Lunch,10,Cancelled\n" // never refused
                           "H,1,Royal Marquee,2026-04-05,Dinner,301,\n"        // the hall seats 300
                           "I,1,Royal Marquee,2026-04-05,Dinner,300,\n"
                           ",1,Royal Marquee,2026-04-06,Lunch,10,\n"
                           "K,1,Crystal Hall,2026-04-06,Full day,10,\n"
                           "L,1,Crystal Hall,2026-04-06,Dinner,10,\n"
                           "M,1,Crystal Hall,2026-04-06,Lunch,5000,\n");
    EXPECT_EQ(result.imported, 5u);
    EXPECT_EQ(result.messages,
              std::vector<std::string>{"8 rows were skipped: 6 double-booked, 1 with more "
                                       "guests than the hall seats, 1 without customer name."});
    std::vector<std::string> customers, numbers;
    for (const Record& b : records("bookings")) {
        customers.push_back(b.textValue("customer"));
        numbers.push_back(b.textValue("number"));
        // What is stored now can be saved again: no booking blocks another's payment.
        EXPECT_EQ(validate_booking(b, store()), std::nullopt) << b.textValue("customer");
    }
    // Stored bookings come first and imported ones follow in the order of the sheet. That order
    // decides who wins a slot: E gets the lunch and F, one row below, does not.
    EXPECT_EQ(customers, (std::vector<std::string>{"s1", "s2", "s3", "B", "E", "G", "I", "K"}));
    // Skipped rows draw no number.
    EXPECT_EQ(numbers.back(), "BK-0008");
}

TEST_F(ImportRows, BookingsAreTakenAsSavingThemOneByOneWould) {
    // Rows over two halls, three days, the slots and statuses: the import keeps exactly the rows that
    // saving them in turn would keep. A kept row passes the rule among all that are stored; a skipped
    // one would be refused by it (more bookings never make one acceptable).
    store().recordById("halls", "h-royal")->values["capacity"] = 150;
    // The fixed seed gives the same 300 rows in each run, as the standard lays down the sequence
    // of this generator. A failure can therefore be repeated.
    std::mt19937 random(7);
    const char* const halls[] = {"Royal Marquee", "Crystal Hall"};
    const char* const dates[] = {"2026-05-01", "2026-05-02", "2026-05-03"};
    const char* const slotNames[] = {"Lunch", "Dinner", "Full day"};
    const char* const statuses[] = {"Confirmed", "Tentative", "Cancelled"};
    // Remembers what each CSV row says, so that skipped rows can be rebuilt after the import.
    struct Row {
        std::string hall, date, slot, status;
        int guests;
    };
    std::vector<Row> rows;
    std::string csv = "Customer name,Phone,Hall,Event date,Slot,Guests,Status\n";
    for (int i = 0; i < 300; ++i) {
        // Initialisers in braces are evaluated left to right, which keeps the order of the draws
        // fixed. About a quarter of the rows are cancelled, and about one in five has 200 guests,
        // more than the 150 that Royal Marquee seats.
        Row row{halls[random() % 2], dates[random() % 3], slotNames[random() % 3],
                statuses[random() % 4 == 0 ? 2 : random() % 2], random() % 5 == 0 ? 200 : 100};
        // The row's index goes into the customer name, the one link from a stored booking back to
        // its row.
        csv += "Row " + std::to_string(i) + ",1," + row.hall + "," + row.date + "," + row.slot + "," +
               std::to_string(row.guests) + "," + row.status + "\n";
        rows.push_back(row);
    }
    ImportResult result = import("bookings", csv);

    std::set<std::string> kept;
    for (const Record& b : records("bookings")) {
        kept.insert(b.textValue("customer"));
        // The booking is in the store while it is checked, so the rule must not count it as a
        // clash with itself.
        EXPECT_EQ(validate_booking(b, store()), std::nullopt) << b.textValue("customer");
    }
    // A set holds each name once, so equal sizes also show that no row was stored twice.
    EXPECT_EQ(kept.size(), result.imported);
    std::size_t refused = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (kept.contains("Row " + std::to_string(i))) continue;
        ++refused;
        const Row& row = rows[i];
        // The id belongs to no stored booking, so the probe is weighed against all of them. A
        // cancelled row is not refused for its slot, so one that the import dropped by mistake
        // would show up here.
        const Record probe{"bookings",
                           "probe",
                           {{"hall", row.hall == "Royal Marquee" ? "h-royal" : "h-crystal"},
                            {"date", row.date},
                            {"slot", row.slot},
                            {"guests", row.guests},
                            {"status", row.status}}};
        EXPECT_NE(validate_booking(probe, store()), std::nullopt) << "row " << i;
    }
    // Both outcomes must be frequent, or the loops above would prove little. At most 2 halls x 3
    // days x 2 half-day slots = 12 bookings that aren't cancelled can be kept, so most of the 300
    // rows have to be refused.
    EXPECT_GT(refused, 100u);
    EXPECT_GT(result.imported, 10u);
}

TEST_F(ImportRows, ChoicesAndYesNoWordsInTheInterfaceLanguage) {
    run(load_translations("de"));
    // The headings stay English although German is loaded. The cells mix German and English words
    // in several cases, and "GANZTÄGIG" needs case folding beyond ASCII.
    ImportResult result = import("bookings", "Customer name,Phone,Hall,Event date,Slot,Guests,Status\n"
                                             "A,1,Royal Marquee,2026-04-01,Ganztägig,10,Storniert\n"
                                             "B,1,Royal Marquee,2026-04-02,ABEND,10,bestätigt\n"
                                             "C,1,Royal Marquee,2026-04-03,dinner,10,CANCELLED\n"
                                             "D,1,Royal Marquee,2026-04-04,GANZTÄGIG,10,Irgendwann\n");
    EXPECT_EQ(result.imported, 4u);
    std::vector<std::pair<std::string, std::string>> shown;
    for (const Record& b : records("bookings"))
        shown.emplace_back(b.textValue("slot"), b.textValue("status"));
    // What is stored is the English choice, whichever language the cell used, so a later change of
    // language doesn't touch the data. "Irgendwann" matches no status and is kept as typed.
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, std::string>>{{"Full day", "Cancelled"},
                                                                       {"Dinner", "Confirmed"},
                                                                       {"Dinner", "Cancelled"},
                                                                       {"Full day", "Irgendwann"}}));
}

TEST_F(ImportRows, YesNoWordsAlsoInTheInterfaceLanguage) {
    // A small table of its own, with one required text and one toggle, keeps the booking rules out
    // of this test.
    AppDefinition definition;
    definition.slug = "tessaly";
    TableDefinition t;
    t.key = "things";
    t.pluralLabel = t.singularLabel = "Things";
    t.fields = {{"name", "Name", FieldKind::text, true}, {"ok", "Done", FieldKind::toggle}};
    definition.tables = {t};
    TempDataHome otherHome;
    AppController other(definition, otherHome.root());
    const char* const sheet = "Name,Done\na,Yes\nb,TRUE\nc,1\nd,y\ne,no\nf,2\ng,\nh,Ja\ni,Nein\nj,ja\n";
    // Lists the toggles as JSON text and then empties the table, so that the second import is not
    // mixed with the rows of the first. "absent" tells a value that was never set from a stored
    // false.
    const auto shown = [&] {
        std::vector<std::string> texts;
        for (const Record& r : other.store().recordsOf("things"))
            texts.push_back(r.value("ok") ? to_json_text(*r.value("ok")) : "absent");
        other.store().tableRecords("things") = RecordTable();
        return texts;
    };
    run(import_rows(other, definition.tables[0], read_import_file(sheet, "t.csv")));
    // A word that isn't known as a yes, such as "2" or "Ja" under English, becomes false. Only the
    // empty cell of row g leaves the field unset.
    EXPECT_EQ(shown(), (std::vector<std::string>{"true", "true", "true", "true", "false", "false", "absent",
                                                 "false", "false", "false"}));
    // In German the export writes Ja and Nein.
    run(load_translations("de"));
    run(import_rows(other, definition.tables[0], read_import_file(sheet, "t.csv")));
    // Just h and j change from false to true. The English words go on working, so a sheet written
    // before the language was switched still imports.
    EXPECT_EQ(shown(), (std::vector<std::string>{"true", "true", "true", "true", "false", "false", "absent",
                                                 "true", "false", "true"}));
}

TEST_F(ImportRows, ExportedTableImportsBackWithNewIdsAndNumbersInEveryLanguage) {
    TempDataHome sourceHome;
    AppController source(hall_definition(), sourceHome.root());
    load_sample_data(source.store());
    // Besides the samples: numbers the export writes in exponent form, a text that begins with an
    // apostrophe before a formula, every slot and status.
    const std::string hall = source.store().recordsOf("halls").front().id;
    // Fills in what the added bookings share. The values are taken by copy, so each call may add
    // its own keys.
    const auto add = [&](json::object values) {
        values["hall"] = hall;
        values["phone"] = "+92 300 1234567";
        values["event"] = "Walima";
        seed_insert_record(source.store(), "bookings", values, "BK-");
    };
    // Both texts must come back with their leading apostrophe. The notes also hold a line break,
    // which has to stay inside one CSV cell and not start a new row.
    add({{"customer", "'=already guarded"},
         {"date", "2027-01-01"},
         {"slot", "Full day"},
         {"guests", 1e21},
         {"rate", 1e-7},
         {"status", "Cancelled"},
         {"notes", "'+1\n=2"}});
    add({{"customer", "Exponents"},
         {"date", "2027-01-02"},
         {"slot", "Dinner"},
         {"guests", 12},
         {"rate", 1.5e-300},
         {"discount", -2.5e16},
         {"status", "Completed"}});
    // Shares hall and day with the booking before it, but takes lunch where that one takes dinner.
    // A clash would be refused on the way back and upset the count.
    add({{"customer", "Later"},
         {"date", "2027-01-02"},
         {"slot", "Lunch"},
         {"guests", 3},
         {"status", "Confirmed"}});

    const TableDefinition& bookings = table("bookings");
    const std::vector<Record> before = source.store().recordsOf("bookings");
    for (const char* language : {"en", "de", "ar", "ja"}) {
        SCOPED_TRACE(language);
        run(load_translations(language));
        // The target knows the same halls and menus, and no bookings yet.
        TempDataHome targetHome;
        AppController target(hall_definition(), targetHome.root());
        // The tables are copied with their ids, so a hall that the import finds by name gets the
        // same id as in the source, and the comparison of reference fields below holds.
        for (const char* key : {"halls", "menus"})
            target.store().tableRecords(key) = source.store().tableRecords(key);

        // Exported and read back under the same language, so translated headings and choices must
        // be understood by the import as the export writes them.
        const std::string csv = export_table_rows(source, bookings);
        ImportResult result = run(import_rows(target, bookings, read_import_file(csv, "bookings.csv")));
        const std::vector<Record> after = target.store().recordsOf("bookings");
        EXPECT_EQ(result.imported, before.size());
        EXPECT_TRUE(result.messages.empty());
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            SCOPED_TRACE(before[i].textValue("customer"));
            EXPECT_NE(after[i].id, before[i].id);
            // Numbers are drawn afresh from the target's own counter, which starts at 1. The
            // expected text fits up to nine bookings; a tenth would need one zero less.
            EXPECT_EQ(after[i].textValue("number"), "BK-000" + std::to_string(i + 1));
            for (const FieldDefinition& f : bookings.fields) {
                // Numbers are compared exactly, without tolerance, so values such as 1e21 and
                // 1.5e-300 must survive the trip through text without losing a digit.
                if (f.kind == FieldKind::number || f.kind == FieldKind::money)
                    EXPECT_EQ(after[i].numberValue(f.key), before[i].numberValue(f.key)) << f.key;
                else
                    EXPECT_EQ(after[i].textValue(f.key), before[i].textValue(f.key)) << f.key;
            }
        }
    }
}

TEST_F(ImportRows, TextBeyondWhatTheTableFileHoldsStopsTheImportWithNothingStored) {
    // Every row shows Excel's largest cell text in its notes: some hundred rows already hold more than
    // the table's file can, and a workbook of shared strings may show it in 200,000 rows.
    store().putRecord(Record{"bookings", "kept", {{"customer", "Kept"}, {"number", "BK-0001"}}});
    store().setCounter("bookings", 1);
    run(controller.saveDirtyTables());
    // Both files are kept as text, because the refused import may not touch the bookings or the
    // counters on disk.
    const std::string fileBefore = read_file(home.dataFolder() / "bookings.json.json");
    const std::string countersBefore = read_file(home.dataFolder() / "counters.json.json");

    // In 400 rows this makes 400 x 32,767 = 13,106,800 characters of notes alone.
    const std::string note(32'767, 'x');
    std::string csv = "Customer name,Phone,Hall,Event date,Guests,Notes\n";
    // Each row gets a day of its own. The sheet has no Slot column, so all rows take lunch in the
    // same hall, and on a shared day they would be skipped as double-booked before their text
    // mattered.
    const std::chrono::sys_days first = std::chrono::year{2026} / 1 / 1;
    for (int i = 0; i < 400; ++i)
        csv += "Row " + std::to_string(i) + ",1,Crystal Hall," + date_key(first + std::chrono::days(i)) +
               ",1," + note + "\n";
    int notified = 0;
    controller.addListener([&] { ++notified; });
    EXPECT_EQ(
        error_of<ValidationError>(import_rows(controller, table("bookings"), read_import_file(csv, "n.csv"))),
        "The file is too large to import: it holds more text than one table can store.");
    ASSERT_EQ(records("bookings").size(), 1u);
    // The refused rows must leave no gap: the next booking still gets number 2.
    EXPECT_EQ(store().counter("bookings"), 1);
    EXPECT_EQ(read_file(home.dataFolder() / "bookings.json.json"), fileBefore);
    EXPECT_EQ(read_file(home.dataFolder() / "counters.json.json"), countersBefore);
    EXPECT_GE(notified, 1);

    // Text that a file can hold is imported.
    csv.resize(csv.find("\nRow 200,") + 1);
    // The text was cut right after the line break before "Row 200", which leaves the heading and
    // rows 0 to 199. Their notes come to 200 x 32,767 = 6,553,400 characters.
    EXPECT_EQ(import("bookings", csv).imported, 200u);
}

TEST_F(ImportRows, AFailedSaveTakesTheRecordsAndTheirNumbersBack) {
    // The stored booking leaves the table's file little room: two more rows pass its limit.
    store().putRecord(Record{
        "bookings",
        "kept",
        {{"customer", "Kept"}, {"number", "BK-0001"}, {"notes", std::string(maxDocumentSize - 200, 'x')}}});
    store().setCounter("bookings", 1);
    // Marks the counters as unsaved, so that their file holds 1 before the import begins.
    store().dirtyTables.insert(RecordStore::countersName);
    run(controller.saveDirtyTables());
    const std::string fileBefore = read_file(home.dataFolder() / "bookings.json.json");

    std::string csv = "Customer name,Phone,Hall,Event date,Guests\n";
    // The two rows fall on different days, 1 and 2 April, so that neither is skipped and both
    // reach the save.
    for (int i = 0; i < 2; ++i)
        csv += "Row " + std::to_string(i) + ",1,Crystal Hall,2026-04-0" + std::to_string(i + 1) + ",1\n";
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
    // The rows had drawn 2 and 3. Taking the records back without the counter would make the next
    // booking BK-0004.
    EXPECT_EQ(store().counter("bookings"), 1);
    EXPECT_EQ(read_file(home.dataFolder() / "bookings.json.json"), fileBefore);
    EXPECT_GE(notified, 1); // screens that drew the store meanwhile draw it again

    // The counters file was written with the numbers drawn; the next save puts it right.
    EXPECT_TRUE(store().dirtyTables.contains(RecordStore::countersName));
    run(controller.saveDirtyTables());
    EXPECT_EQ(read_file(home.dataFolder() / "counters.json.json"), "{\"bookings\":1}");
    // And the next booking gets the number that the failed import had drawn first.
    store().recordById("bookings", "kept")->values["notes"] = "short";
    // The shortened notes make room in the file, so this save succeeds. The row also wants the
    // hall, day and default slot of the second failed row: if that one were still in the store,
    // this would be refused as double-booked.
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
    // The content is handed out by a callback that counts its calls, so the test can tell whether
    // a file was read or only looked at.
    auto file = [&reads](std::optional<std::uint64_t> size) {
        return OpenedFile{"sheet.csv", size, [&reads] {
                              ++reads;
                              return std::string("a,b\n1,2\n");
                          }};
    };
    // One answer for each pick below, in this order. 15 MB is 15 x 1,048,576 = 15,728,640 bytes:
    // one byte more is refused, exactly that much is accepted.
    dialogs->openAnswers = {
        std::nullopt, file(15'728'641), file(15'728'640), file(std::nullopt),
        OpenedFile{"locked.csv", 10, []() -> std::string { throw std::runtime_error("locked"); }}};

    EXPECT_FALSE(run(pick_import_file()).has_value()); // cancelled
    EXPECT_EQ(error_of<UserError>(pick_import_file()), "The file is larger than 15 MB.");
    // The size is checked before the content is fetched, so a file that is too large costs no
    // memory.
    EXPECT_EQ(reads, 0);
    int reading = 0;
    // The callback reports that a file was accepted and its reading begins; it must come once.
    std::optional<PickedImportFile> exact = run(pick_import_file([&reading] { ++reading; }));
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->name, "sheet.csv");
    EXPECT_EQ(exact->bytes, "a,b\n1,2\n");
    EXPECT_EQ(reading, 1);
    EXPECT_TRUE(run(pick_import_file()).has_value()); // an unknown size is let through
    // One read for the file of exactly 15 MB and one for the file of unknown size.
    EXPECT_EQ(reads, 2);
    // The error of the file's own callback is replaced by a sentence for the user; its text
    // "locked" is not passed on.
    EXPECT_EQ(error_of<UserError>(pick_import_file()), "The file could not be read.");
    ASSERT_EQ(dialogs->openRequests.size(), 5u);
    EXPECT_EQ(dialogs->openRequests[0], (std::vector<std::string>{"csv", "tsv", "txt", "xlsx"}));

    // The reader's refusals come back from the background thread as they are.
    EXPECT_EQ(error_of<ImportException>(read_import_table({"empty.csv", ""})), "The file is empty.");
    // The first line serves as headings, so two lines make one row.
    EXPECT_EQ(run(read_import_table({"x.csv", "a,b\n1,2\n"})).rows().size(), 1u);
}

} // namespace
} // namespace tessaly::test
