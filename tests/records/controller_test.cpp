/*
 * Exercises the application controller against real files in a temporary data folder, with the
 * shop definition as its tables. Tests write raw JSON, load or start up, change records through
 * the controller, then compare the store, the bytes on disk, the log of written files and the
 * notification count. A fault-injecting set of file operations, shared between the fixture and its
 * controller, makes a chosen read, rename or keep step fail. Controllers built inside a test do
 * not use those operations, so their writes do not appear in that log. The clock is fixed, because
 * default dates and the names of kept copies depend on it.
 */
#include "platform/secure_storage.h"
#include "records/app_controller.h"
#include "records/delete_cascade.h"
#include "records/errors.h"
#include "records/text_utils.h"
#include "records/translation.h"
#include "tests/records/fault_ops.h"
#include "tests/records/test_definition.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

#include <QTimer>
#include <ctime>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using test::read_file;
using test::run;
using test::write_file;

// A missing folder gives an empty list instead of an exception, so a test can ask before anything
// has been written.
std::vector<std::string> files_in(const fs::path& folder) {
    std::vector<std::string> out;
    if (fs::exists(folder))
        for (const auto& e : fs::directory_iterator(folder))
            out.push_back(e.path().filename().string());
    // Directory iteration has no defined order, so the names are sorted to let callers compare
    // against a fixed list. A name sorts before the same name with a suffix, as in
    // "orders.json.json" before its kept copy.
    std::sort(out.begin(), out.end());
    return out;
}

// Each test gets a fresh fixture, hence its own folder, controller and counters. The clock, the
// secure storage and the translations are process-wide and have to be set or reset around it.
class ControllerTest : public ::testing::Test {
protected:
    // The global storage and clock are replaced before a test body runs, so "today" is 2026-03-05
    // unless the test sets another clock. The listener only counts calls, which lets tests assert
    // exactly how often a save or a start-up notified.
    void SetUp() override {
        set_secure_storage(std::make_shared<MemorySecureStorage>());
        set_app_clock(std::make_shared<FixedClock>(Date{year{2026}, March, day{5}}));
        // The pointer is shared, so a test can switch a fault on or off between two saves and the
        // controller's file store sees it at once.
        controller.fileStore().ops = ops;
        controller.addListener([this] { ++notifications; });
    }
    // Without this the fixed clock and any loaded translation would carry over into the next test
    // in the same process.
    void TearDown() override {
        set_app_clock(nullptr);
        Translations::instance().reset();
    }
    // The lookup result is dereferenced unchecked, so the key must be one that the shop definition
    // has.
    const TableDefinition& table(const char* key) { return *controller.definition().table(key); }
    // Takes the same two steps as a user's new entry: defaults and initial values first, then a
    // save that may draw a number. The returned record is the one to use afterwards, because it
    // carries that number. A refused save throws out of the helper.
    Record saved(const char* tableKey, json::object values) {
        Record r = controller.newRecord(table(tableKey), values);
        return run(controller.saveRecord(r));
    }

    // Declaration order matters here: the folder path and the controller are initialised from this
    // object, and members are destroyed in reverse, so the controller is gone before the temporary
    // folder is.
    test::TempDataHome home;
    fs::path folder = home.dataFolder();
    std::shared_ptr<test::FaultOps> ops = std::make_shared<test::FaultOps>();
    AppController controller{test::shop_definition(), home.root()};
    int notifications = 0;
};

// Start-up notifies once even when there was nothing to load. Both timers stay null because no
// sync engine has been configured.
TEST_F(ControllerTest, AnEmptyFolderLoadsEmptyAndWritesNothing) {
    run(controller.startUp());
    EXPECT_TRUE(controller.loaded());
    EXPECT_FALSE(controller.startUpError());
    EXPECT_EQ(notifications, 1);
    EXPECT_TRUE(controller.store().settings.empty());
    EXPECT_TRUE(controller.store().counters.empty());
    EXPECT_TRUE(controller.store().tableRecords("orders").empty());
    EXPECT_TRUE(files_in(folder).empty());
    EXPECT_EQ(controller.periodicSyncTimer(), nullptr);
    EXPECT_EQ(controller.pendingSyncTimer(), nullptr);
}

// Each file is unreadable for a different reason: empty, cut short, too large, not UTF-8, or valid
// JSON of the wrong kind. None of them may fail the load, and none may be rewritten by it.
TEST_F(ControllerTest, UnreadableFilesLoadAsEmptyAndAreNotTouched) {
    struct Case {
        const char* file;
        std::string content;
    } cases[] = {
        {"orders.json.json", ""},
        {"shops.json.json", "[{\"id\":\"a\","},
        {"products.json.json", "[{\"id\":\"a\"}]" + std::string(maxDocumentSize, ' ')},
        {"lines.json.json", "[{\"id\":\"caf\xE9\"}]"},
        {"notes.json.json", "{\"id\":\"not an array\"}"},
        {"settings.json.json", "[]"},
        {"counters.json.json", "\"text\""},
    };
    // All files are in place before the single load, so one bad file is also shown not to stop the
    // others from being handled.
    for (const auto& c : cases)
        write_file(folder / c.file, c.content);
    run(controller.loadAll());
    for (const char* t : {"orders", "shops", "products", "lines", "notes"})
        EXPECT_TRUE(controller.store().tableRecords(t).empty()) << t;
    EXPECT_TRUE(controller.store().settings.empty());
    for (const auto& c : cases)
        EXPECT_EQ(read_file(folder / c.file), c.content) << c.file;
    // Comparing the contents would miss a rewrite with identical bytes; the write log catches that
    // too.
    EXPECT_TRUE(ops->writtenFiles().empty());
}

TEST_F(ControllerTest, LoadsTablesSettingsAndCounters) {
    // Five entries give three records. The number 7 becomes the id "7", the bare 3 is skipped
    // because it is no object, a missing id becomes "null", and the second "x" replaces the first.
    write_file(
        folder / "orders.json.json",
        R"([{"id":7,"customer":"A"},3,{"customer":"no id"},{"id":"x","customer":"first"},{"id":"x","customer":"second"}])");
    write_file(folder / "settings.json.json", R"({"currency":"PKR","decimals":2,"extra":[1]})");
    // Fractions are cut towards zero, not rounded: 2.9 loads as 2 and -1.5 as -1.
    write_file(folder / "counters.json.json", R"({"orders":41,"lines":2.9,"shops":-1.5})");
    // A file whose name matches no table in the definition is ignored, and no table is made for
    // it.
    write_file(folder / "unknown.json.json", R"([{"id":"u"}])");
    run(controller.loadAll());
    std::vector<std::string> ids;
    for (const Record& r : controller.store().tableRecords("orders"))
        ids.push_back(r.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"7", "null", "x"}));
    EXPECT_EQ(controller.store().recordById("orders", "x")->textValue("customer"), "second");
    // The id lives in its own member of the record, so it must not be left among the values, where
    // it would be a second copy.
    EXPECT_FALSE(controller.store().recordById("orders", "7")->values.contains("id"));
    EXPECT_EQ(to_json_text(controller.store().settings), R"({"currency":"PKR","decimals":2,"extra":[1]})");
    EXPECT_EQ(controller.store().counter("orders"), 41);
    EXPECT_EQ(controller.store().counter("lines"), 2);
    EXPECT_EQ(controller.store().counter("shops"), -1);
    EXPECT_EQ(controller.store().findTable("unknown"), nullptr);
    // Skipping or merging entries while loading does not count as a change, so loading by itself
    // causes no later write.
    EXPECT_TRUE(controller.store().dirtyTables.empty());
}

TEST_F(ControllerTest, ATableSavedAfterLoadingIsWrittenAsItWasRead) {
    // The text is chosen to show what a round trip could disturb: 1500.0 must not turn into 1500,
    // the nested keys "b" and "a" must keep their order, and so must the two records.
    std::string text =
        R"([{"id":"a","customer":"A","shop":"s","total":1500.0,"count":3,"extra":{"b":1,"a":[true,null]},)"
        R"("number":"OR-0001"},{"id":"b","number":"OR-0002","customer":"\u00e9 \"q\""}])";
    write_file(folder / "orders.json.json", text);
    run(controller.loadAll());
    // Loading leaves no table dirty, so the table is marked by hand to force a write without
    // changing a record.
    controller.store().dirtyTables.insert("orders");
    run(controller.saveDirtyTables());
    EXPECT_EQ(
        read_file(folder / "orders.json.json"),
        R"([{"id":"a","customer":"A","shop":"s","total":1500.0,"count":3,"extra":{"b":1,"a":[true,null]},)"
        R"("number":"OR-0001"},{"id":"b","number":"OR-0002","customer":"é \"q\""}])"); // \u00e9 comes back as
                                                                                       // UTF-8
}

// Unlike a counters file that cannot be parsed, which loads as empty, a readable file with a wrong
// value stops start-up. The message names both the file and the counter, and the file is left as
// it was.
TEST_F(ControllerTest, ACounterThatIsNotAUsableNumberStopsStartUpWithASentence) {
    write_file(folder / "counters.json.json", R"({"orders":"twelve"})");
    write_file(folder / "orders.json.json", R"([{"id":"a"}])");
    run(controller.startUp());
    EXPECT_FALSE(controller.loaded());
    // An assertion that ends the test is needed here, because the next lines dereference the
    // optional.
    ASSERT_TRUE(controller.startUpError());
    EXPECT_NE(controller.startUpError()->find("counters.json.json"), std::string::npos);
    EXPECT_NE(controller.startUpError()->find("\"orders\" is not a number."), std::string::npos);
    EXPECT_EQ(notifications, 1); // the listeners hear of it, so nobody waits on a spinner
    EXPECT_EQ(read_file(folder / "counters.json.json"), R"({"orders":"twelve"})");
    EXPECT_TRUE(ops->writtenFiles().empty());

    // Numbers that no counter can reach are numbers: the sentence says what is wrong with them.
    for (const char* value :
         {"1e300", "-1e300", "1e400", "18446744073709551615", "1e18", "1000000000000000000"}) {
        // The values probe different limits: 1e400 is beyond a double, 18446744073709551615 is
        // beyond a signed 64-bit integer, and 1e18 would fit one but is still refused, whether
        // written with an exponent or in full.
        SCOPED_TRACE(value);
        test::TempDataHome other;
        // The valid "lines" value beside the bad one shows that a single bad counter is enough to
        // stop start-up.
        write_file(other.dataFolder() / "counters.json.json",
                   std::string(R"({"lines":1,"orders":)") + value + "}");
        AppController c(test::shop_definition(), other.root());
        run(c.startUp());
        EXPECT_FALSE(c.loaded());
        ASSERT_TRUE(c.startUpError());
        EXPECT_NE(c.startUpError()->find(
                      "the value of \"orders\" is a number outside the range of record numbers."),
                  std::string::npos)
            << *c.startUpError();
    }
    // The other side of the limit: eighteen nines, one less than the refused 1e18, load exactly,
    // and 1e17 is taken as a whole number despite its exponent.
    test::TempDataHome largest;
    write_file(largest.dataFolder() / "counters.json.json", R"({"orders":999999999999999999,"lines":1e17})");
    AppController c(test::shop_definition(), largest.root());
    run(c.loadAll());
    EXPECT_EQ(c.store().counter("orders"), 999'999'999'999'999'999);
    EXPECT_EQ(c.store().counter("lines"), 100'000'000'000'000'000);
}

// The next number is one more than the higher of the stored counter and the highest usable number
// in the table. With a counter of 41 and OR-10000 in use it is OR-10001; with a counter of 20000
// it is OR-20001.
TEST_F(ControllerTest, NumbersContinueAfterTheHighestOneInUse) {
    // Only OR-0007 and OR-10000 count. The rest have another prefix, a letter after the digits, no
    // digits, a number instead of text, more digits than a 64-bit integer holds, or no number at
    // all. OR-10000 also shows that four digits are a minimum width, not a limit.
    const std::string orders =
        R"([{"id":"a","number":"OR-0007"},{"id":"b","number":"OR-10000"},{"id":"c","number":"X-99999"},)"
        R"({"id":"d","number":"OR-12a"},{"id":"e","number":"OR-"},{"id":"f","number":123456},)"
        R"({"id":"g","number":"OR-99999999999999999999999"},{"id":"h"}])";
    struct Case {
        const char* name;
        // Keeps a missing file apart from an empty one, which is a case of its own with the text
        // "".
        std::optional<std::string> counters; // nothing: no file
        std::string lines;
        const char* nextOrder;
        const char* nextLine;
        const char* countersAfter;
    } cases[] = {
        {"no counters file", std::nullopt, R"([{"id":"l","number":"LN-0002"}])", "OR-10001", "LN-0003",
         R"({"orders":10001,"lines":3})"},
        {"an empty counters file", "", "[]", "OR-10001", "LN-0001", R"({"orders":10001,"lines":1})"},
        {"an unreadable counters file", "{\"orders\":", "[]", "OR-10001", "LN-0001",
         R"({"orders":10001,"lines":1})"},
        {"counters behind the tables", R"({"orders":41,"lines":1})", R"([{"id":"l","number":"LN-0002"}])",
         "OR-10001", "LN-0003", R"({"orders":10001,"lines":3})"},
        {"counters ahead of the tables", R"({"orders":20000,"lines":9})",
         R"([{"id":"l","number":"LN-0002"}])", "OR-20001", "LN-0010", R"({"orders":20001,"lines":10})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDataHome other;
        write_file(other.dataFolder() / "orders.json.json", orders);
        write_file(other.dataFolder() / "lines.json.json", c.lines);
        // An empty string still creates the file; only the case without a value leaves it out.
        if (c.counters) write_file(other.dataFolder() / "counters.json.json", *c.counters);
        AppController ctl(test::shop_definition(), other.root());
        run(ctl.loadAll());
        Record order = ctl.newRecord(*ctl.definition().table("orders"), {{"customer", "A"}, {"shop", "s"}});
        EXPECT_EQ(run(ctl.saveRecord(order)).textValue("number"), c.nextOrder);
        Record line = ctl.newRecord(*ctl.definition().table("lines"), {{"order", "a"}, {"amount", 1}});
        EXPECT_EQ(run(ctl.saveRecord(line)).textValue("number"), c.nextLine);
        // Read after both saves, so the file must hold the two counters as they stand after the
        // draws, not the values it was loaded with.
        EXPECT_EQ(read_file(other.dataFolder() / "counters.json.json"), c.countersAfter);
    }
}

// A number brought in does not raise the counter, so a draw has to look at the records too: a
// counter of 1 and OR-0500 in the table give OR-0501. That draw raises the counter to 501, which
// is why OR-0502 follows even after OR-0501 is deleted.
TEST_F(ControllerTest, ANumberOnceDrawnOrBroughtIsNotDrawnAgain) {
    Record shop = saved("shops", {{"name", "Corner"}});
    Record first = saved("orders", {{"customer", "A"}, {"shop", json::string(shop.id)}});
    EXPECT_EQ(first.textValue("number"), "OR-0001");
    // A record that brings a number keeps it, and the next one drawn comes after it.
    saved("orders", {{"customer", "B"}, {"shop", json::string(shop.id)}, {"number", "OR-0500"}});
    Record next = saved("orders", {{"customer", "C"}, {"shop", json::string(shop.id)}});
    EXPECT_EQ(next.textValue("number"), "OR-0501");
    // Deleting the highest one lowers nothing.
    run(controller.deleteRecord(next));
    EXPECT_EQ(saved("orders", {{"customer", "D"}, {"shop", json::string(shop.id)}}).textValue("number"),
              "OR-0502");
    // A table without a number prefix gets no numbers.
    EXPECT_FALSE(shop.values.contains("number"));
}

// Builds a time point from local wall-clock parts, so the stamp expected in a file name is the
// same in whichever time zone the tests run.
std::chrono::system_clock::time_point local_time(int y, int mo, int d, int h, int mi, int s) {
    std::tm tm{};
    // The tm structure counts years from 1900 and months from 0, so December 2026 is stored as 126
    // and 11.
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    tm.tm_sec = s;
    // A negative value lets mktime work out whether daylight saving time applies on that date; 0
    // would claim that it does not and could shift the hour.
    tm.tm_isdst = -1;
    return system_clock::from_time_t(std::mktime(&tm));
}

// Spells out the full sentence the user is shown, so a change of wording in the controller has to
// be made here as well. The path is the one of the kept copy, including any "-2".
std::string kept_notice(const char* what, const fs::path& kept) {
    return std::string("The ") + what +
           " file could not be read when Shopkeeper started. It has been kept as " + path_to_utf8(kept) +
           ", and a new file has been saved in its place.";
}

// Keeping happens at the first save that replaces the file, not while loading. Files without data
// are replaced with no copy and no notice.
TEST_F(ControllerTest, AFileThatCouldNotBeReadIsKeptBeforeASaveReplacesIt) {
    set_app_clock(std::make_shared<FixedClock>(Date{year{2026}, December, day{31}},
                                               local_time(2026, 12, 31, 10, 15, 0)));
    // The suffix follows the complete file name and comes from the fixed local time, so 10:15:00
    // on 31 December 2026 gives 20261231-101500.
    const std::string stamp = ".unreadable-20261231-101500";
    const std::string bom = "\xEF\xBB\xBF[{\"id\":\"a\",\"customer\":\"A\"}]";
    struct Case {
        const char* file;
        std::string content;
    } cases[] = {
        {"orders.json.json", bom},                                    // a mark written by an editor
        {"shops.json.json", "[{\"id\":\"s\",\"name\":\"caf\xE9\"}]"}, // one byte that is not UTF-8
        {"products.json.json", "[{\"id\":\"p\"}]" + std::string(maxDocumentSize, ' ')}, // over the limit
        {"settings.json.json", "{\"currency\":"},                                       // cut short
        {"counters.json.json", "[41]"}, // JSON, but no counters
        {"lines.json.json", ""},        // empty: holds no data
        {"notes.json.json", " \r\n\t"}, // only white space: no data either
    };
    for (const auto& c : cases)
        write_file(folder / c.file, c.content);
    // A copy kept by an earlier run in the same second is never overwritten.
    write_file(folder / ("orders.json.json" + stamp), "earlier");
    // Notice listeners are separate from the change listeners the fixture counts, so this total
    // grows only when a file has been kept.
    int told = 0;
    controller.addNoticeListener([&] { ++told; });

    run(controller.loadAll());
    EXPECT_TRUE(ops->writtenFiles().empty());
    for (const auto& c : cases)
        EXPECT_EQ(read_file(folder / c.file), c.content) << c.file;

    // A new order writes the counters, then the orders: each old file is kept first, and told once.
    saved("orders", {{"customer", "Ann"}, {"shop", "s"}});
    EXPECT_EQ(read_file(folder / ("counters.json.json" + stamp)), "[41]");
    EXPECT_EQ(read_file(folder / ("orders.json.json" + stamp)), "earlier");
    EXPECT_EQ(read_file(folder / ("orders.json.json" + stamp + "-2")), bom);
    EXPECT_EQ(read_file(folder / "counters.json.json"), R"({"orders":1})");
    EXPECT_EQ(told, 2);
    // Taking the notices hands them over and empties the list, whereas pendingNotices only looks.
    // That is why the later check finds three notices although five were told.
    EXPECT_EQ(
        controller.takeNotices(),
        (std::vector<std::string>{kept_notice("record numbers", folder / ("counters.json.json" + stamp)),
                                  kept_notice("orders", folder / ("orders.json.json" + stamp + "-2"))}));
    EXPECT_TRUE(controller.pendingNotices().empty());

    // Both files were replaced by the previous save and are now the controller's own, so this save
    // keeps nothing and tells nothing.
    saved("orders", {{"customer", "Bo"}, {"shop", "s"}});
    EXPECT_EQ(told, 2);

    // The sample data rewrites every table, the settings are saved: what was unreadable is kept.
    run(controller.addSampleData());
    // Shops, products and settings add three to the two already told. Lines and notes are
    // rewritten as well, but they held no data.
    run(controller.saveSettings({{"currency", "PKR"}}));
    EXPECT_EQ(told, 5);
    EXPECT_EQ(controller.pendingNotices(),
              (std::vector<std::string>{kept_notice("shops", folder / ("shops.json.json" + stamp)),
                                        kept_notice("products", folder / ("products.json.json" + stamp)),
                                        kept_notice("settings", folder / ("settings.json.json" + stamp))}));
    for (const auto& c : cases) {
        if (c.content.find_first_not_of(" \r\n\t") == std::string::npos) continue; // nothing was kept
        // Only the orders copy has the extra suffix, because only its plain stamped name was
        // already taken.
        std::string kept = c.file + stamp + (c.file == std::string("orders.json.json") ? "-2" : "");
        EXPECT_EQ(read_file(folder / kept), c.content) << c.file;
    }
    // The complete listing also proves what is absent: no copy of the lines or notes file and no
    // leftover temporary file.
    EXPECT_EQ(files_in(folder),
              (std::vector<std::string>{
                  "counters.json.json", "counters.json.json" + stamp, "lines.json.json", "notes.json.json",
                  "orders.json.json", "orders.json.json" + stamp, "orders.json.json" + stamp + "-2",
                  "products.json.json", "products.json.json" + stamp, "settings.json.json",
                  "settings.json.json" + stamp, "shops.json.json", "shops.json.json" + stamp}));
}

// The old file is valid but could not be read at load time, so the store believes the table is
// empty. Saving over it without a copy would lose the old orders, so the save has to fail when the
// copy cannot be made.
TEST_F(ControllerTest, AFileHeldByAnotherProgramIsReplacedOnlyOnceACopyIsKept) {
    set_app_clock(std::make_shared<FixedClock>(Date{year{2026}, December, day{31}},
                                               local_time(2026, 12, 31, 23, 59, 59)));
    const std::string old = R"([{"id":"a","customer":"A","shop":"s"}])";
    write_file(folder / "orders.json.json", old);
    ops->failReadOf = "orders.json.json";
    run(controller.loadAll());
    EXPECT_TRUE(controller.store().tableRecords("orders").empty());
    // The read fault is lifted before saving, which leaves the failing copy as the one reason for
    // the refusal below.
    ops->failReadOf.reset();

    ops->failKeepOf = "orders.json.json";
    Record order = controller.newRecord(table("orders"), {{"customer", "Ann"}, {"shop", "s"}});
    std::string refusal = test::error_of<StorageError>(controller.saveRecord(order));
    EXPECT_NE(refusal.find("could not keep a copy of it, so it has not been replaced"), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find(path_to_utf8(folder / "orders.json.json")), std::string::npos) << refusal;
    EXPECT_EQ(read_file(folder / "orders.json.json"), old);
    // The order stays in memory and its table stays marked, so the save can be repeated without
    // entering the record again.
    EXPECT_TRUE(controller.store().dirtyTables.contains("orders"));
    EXPECT_TRUE(controller.pendingNotices().empty());

    ops->failKeepOf.reset();
    // Once a copy can be made, the same pending change goes through and the notice appears, now
    // that there is a kept file to name.
    run(controller.saveDirtyTables());
    EXPECT_EQ(read_file(folder / "orders.json.json.unreadable-20261231-235959"), old);
    EXPECT_EQ(controller.pendingNotices(),
              std::vector<std::string>{
                  kept_notice("orders", folder / "orders.json.json.unreadable-20261231-235959")});
}

// Half of a surrogate pair has no UTF-8 form. It is replaced by U+FFFD, the bytes EF BF BD, and
// does not make the whole file unreadable; the complete pair in the last record becomes one
// four-byte character.
TEST_F(ControllerTest, ATableWithAnEscapedLoneSurrogateLoadsAndSavesWhole) {
    write_file(
        folder / "orders.json.json",
        R"([{"id":"a","customer":"Smiley \ud83d"},{"id":"b","customer":"B"},{"id":"c","customer":"\ud83d\ude00"}])");
    run(controller.loadAll());
    ASSERT_EQ(controller.store().tableRecords("orders").size(), 3u);
    EXPECT_EQ(controller.store().recordById("orders", "a")->textValue("customer"), "Smiley \xEF\xBF\xBD");
    controller.store().dirtyTables.insert("orders");
    run(controller.saveDirtyTables());
    EXPECT_EQ(read_file(folder / "orders.json.json"),
              "[{\"id\":\"a\",\"customer\":\"Smiley \xEF\xBF\xBD\"},{\"id\":\"b\",\"customer\":\"B\"},"
              "{\"id\":\"c\",\"customer\":\"\xF0\x9F\x98\x80\"}]");
    // No stamped copy may appear beside the file, since a repaired character does not count as a
    // failed read.
    EXPECT_EQ(files_in(folder), std::vector<std::string>{"orders.json.json"});
}

// Values come in a fixed preference: an initial value wins over a default, and a default over the
// first choice. Making a record touches neither the store nor the counters; the number is drawn
// only by a save.
TEST_F(ControllerTest, NewRecordsTakeDefaultsAndInitialValues) {
    Record r = controller.newRecord(table("orders"));
    EXPECT_EQ(r.textValue("date"), "2026-03-05");
    EXPECT_EQ(r.textValue("slot"), "Morning");   // first choice without a default
    EXPECT_EQ(r.textValue("state"), "Closed");   // the default over the first choice
    EXPECT_FALSE(r.values.contains("customer")); // other fields start empty
    EXPECT_FALSE(r.values.contains("number"));
    EXPECT_TRUE(controller.isNewRecord(r));
    EXPECT_TRUE(controller.store().dirtyTables.empty());

    Record withValues = controller.newRecord(table("orders"), {{"slot", "Evening"}, {"customer", "Ann"}});
    EXPECT_EQ(withValues.textValue("slot"), "Evening");
    EXPECT_EQ(withValues.textValue("customer"), "Ann");
    EXPECT_NE(withValues.id, r.id);
}

TEST_F(ControllerTest, SavingNumbersChecksAndWritesTheChangedFiles) {
    Record shop = saved("shops", {{"name", "Corner"}});
    // Shops have no number prefix, so saving one leaves the counters file unwritten.
    EXPECT_EQ(ops->writtenFiles(), std::vector<std::string>{"shops.json.json"});

    // The log accumulates over the whole test, so it is emptied to show just the files of the next
    // save.
    ops->written.clear();
    Record order = saved("orders", {{"customer", "Ann"}, {"shop", json::string(shop.id)}});
    EXPECT_EQ(order.textValue("number"), "OR-0001");
    EXPECT_EQ(ops->writtenFiles(), (std::vector<std::string>{"counters.json.json", "orders.json.json"}));
    EXPECT_EQ(read_file(folder / "counters.json.json"), R"({"orders":1})");

    // Saving it again keeps its number; a line is numbered on its own.
    Record again = run(controller.saveRecord(order));
    EXPECT_EQ(again.textValue("number"), "OR-0001");
    Record line = saved("lines", {{"order", json::string(order.id)}, {"amount", 5}});
    EXPECT_EQ(line.textValue("number"), "LN-0001");

    // A record that brings its own number keeps it.
    Record imported =
        saved("orders", {{"customer", "B"}, {"shop", json::string(shop.id)}, {"number", "OR-0500"}});
    EXPECT_EQ(imported.textValue("number"), "OR-0500");
    // The brought number leaves the counter at 1; it is taken into account only when the next
    // number is drawn.
    EXPECT_EQ(controller.store().counter("orders"), 1);

    std::string text = read_file(folder / "orders.json.json");
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // file opens with the first order and that its id is the first key.
    EXPECT_EQ(text.rfind("[{\"id\":\"" + order.id + "\",", 0), 0u) << text;
}

// The number is drawn before the checks run and is written into the caller's record. A corrected
// retry with the same record therefore still gets OR-0001, and two refusals leave no gap in the
// numbers.
TEST_F(ControllerTest, ARefusedSaveKeepsTheNumberDrawnAndStoresNothing) {
    Record shop = saved("shops", {{"name", "Corner"}});
    // A customer of only spaces counts as missing, so the required check refuses it like an absent
    // value.
    Record order =
        controller.newRecord(table("orders"), {{"customer", "   "}, {"shop", json::string(shop.id)}});
    EXPECT_EQ(test::error_of<ValidationError>(controller.saveRecord(order)), "Customer name is required.");
    EXPECT_EQ(order.textValue("number"), "OR-0001");
    EXPECT_EQ(controller.store().counter("orders"), 1);
    EXPECT_TRUE(controller.isNewRecord(order));

    order.values["customer"] = "Blocked";
    EXPECT_EQ(test::error_of<ValidationError>(controller.saveRecord(order)),
              "Blocked customers can't order.");
    order.values["customer"] = "Ann";
    EXPECT_EQ(run(controller.saveRecord(order)).textValue("number"), "OR-0001");
    EXPECT_EQ(read_file(folder / "counters.json.json"), R"({"orders":1})");

    Record noShop = controller.newRecord(table("orders"), {{"customer", "C"}});
    EXPECT_EQ(test::error_of<ValidationError>(controller.saveRecord(noShop)), "Shop is required.");
}

// Two kinds of reference behave differently: an order's product blocks deleting that product,
// while an order's shop and a line's order make the row go along with its parent.
TEST_F(ControllerTest, DeletingRefusesBlockingReferencesAndRemovesDependentRows) {
    Record shop = saved("shops", {{"name", "Corner"}});
    Record lamp = saved("products", {{"name", "Lamp"}});
    Record o1 = saved(
        "orders", {{"customer", "A"}, {"shop", json::string(shop.id)}, {"product", json::string(lamp.id)}});
    Record o2 = saved(
        "orders", {{"customer", "B"}, {"shop", json::string(shop.id)}, {"product", json::string(lamp.id)}});
    Record line = saved("lines", {{"order", json::string(o1.id)}, {"amount", 5}});
    Record other = saved("lines", {{"order", json::string(o2.id)}, {"amount", 6}});

    // The message counts all the blocking records but names just the first, here OR-0001 of the
    // two orders.
    EXPECT_EQ(test::error_of<ValidationError>(controller.deleteRecord(lamp)),
              "This record is used by 2 other records (order OR-0001). Delete or change those first.");
    EXPECT_NE(controller.store().recordById("products", lamp.id), nullptr);

    ops->written.clear();
    run(controller.deleteRecord(*controller.store().recordById("orders", o1.id)));
    EXPECT_EQ(controller.store().recordById("orders", o1.id), nullptr);
    EXPECT_EQ(controller.store().recordById("lines", line.id), nullptr);
    EXPECT_NE(controller.store().recordById("lines", other.id), nullptr);
    // The list is compared in order: the dependent lines are written before the orders they
    // pointed to.
    EXPECT_EQ(ops->writtenFiles(), (std::vector<std::string>{"lines.json.json", "orders.json.json"}));

    // Deleting the shop removes its orders, and their lines with them.
    run(controller.deleteRecord(shop));
    EXPECT_TRUE(controller.store().tableRecords("orders").empty());
    EXPECT_EQ(controller.store().recordById("lines", other.id), nullptr);

    Record unused = saved("products", {{"name", "Unused"}});
    run(controller.deleteRecord(unused));
    EXPECT_EQ(controller.store().recordById("products", unused.id), nullptr);
    // The lamp itself was not deleted, but the orders that used it went with the shop, so nothing
    // refers to it any more.
    EXPECT_EQ(find_referencing_records(controller, lamp).size(), 0u);
}

// However deep the dependent rows go, they go in the same write, and a reference to any of them
// from a record that stays blocks the delete as one to the record itself does.
TEST_F(ControllerTest, DeletingRemovesTheDependentRowsOfDependentRowsInOneWrite) {
    Record corner = saved("shops", {{"name", "Corner"}});
    Record market = saved("shops", {{"name", "Market"}});
    auto order = [&](const Record& shop) {
        return saved("orders", {{"customer", "A"}, {"shop", json::string(shop.id)}});
    };
    auto line = [&](const Record& o) {
        return saved("lines", {{"order", json::string(o.id)}, {"amount", 5}});
    };
    // Initialisers in one declaration run from left to right, so the orders and lines get their
    // numbers in the order written. These four lines use up LN-0001 to LN-0004.
    Record o1 = order(corner), o2 = order(corner), kept = order(market);
    Record l1 = line(o1), l2 = line(o1), l3 = line(o2), keptLine = line(kept);
    Record note = saved("notes", {{"text", "Call back"}, {"line", json::string(keptLine.id)}});

    // Only works out what a delete would do; nothing is removed yet. The rows come level by level,
    // all orders before any line, and the shop itself is not among them.
    DeleteCascade cascade = delete_cascade(controller, corner);
    std::vector<std::string> removed;
    for (const auto& [t, x] : cascade.removed)
        removed.push_back(x->id);
    EXPECT_EQ(removed, (std::vector<std::string>{o1.id, o2.id, l1.id, l2.id, l3.id}));
    EXPECT_TRUE(cascade.blocking.empty());
    std::vector<std::pair<std::string, std::size_t>> perTable;
    for (const auto& [t, n] : cascade.removedPerTable())
        perTable.emplace_back(t->key, n);
    EXPECT_EQ(perTable, (std::vector<std::pair<std::string, std::size_t>>{{"orders", 2}, {"lines", 3}}));

    ops->written.clear();
    run(controller.deleteRecord(corner));
    // The deepest first, so that a write cut short leaves nothing pointing at a removed record.
    EXPECT_EQ(ops->writtenFiles(),
              (std::vector<std::string>{"lines.json.json", "orders.json.json", "shops.json.json"}));
    // A second controller reads the folder afresh, so the check covers what reached the disk and
    // not just the first controller's memory.
    AppController reloaded(test::shop_definition(), home.root());
    run(reloaded.loadAll());
    EXPECT_EQ(reloaded.store().tableRecords("orders").size(), 1u);
    EXPECT_EQ(reloaded.store().tableRecords("lines").size(), 1u);
    EXPECT_NE(reloaded.store().recordById("lines", keptLine.id), nullptr);

    // The note refers to a line of the market's order: that line would go with the market.
    ops->written.clear();
    // The note refers to a line two levels below the market, and deleting the market would leave
    // it pointing at nothing. The refusal comes before any change, so neither the store nor a file
    // is touched.
    EXPECT_EQ(test::error_of<ValidationError>(controller.deleteRecord(market)),
              "This record is used by 1 other records (note Call back). Delete or change those first.");
    EXPECT_NE(controller.store().recordById("lines", keptLine.id), nullptr);
    EXPECT_TRUE(ops->writtenFiles().empty());
    run(controller.deleteRecord(note));
    run(controller.deleteRecord(market));
    EXPECT_TRUE(controller.store().tableRecords("lines").empty());

    // A reference to the record itself that is no dependent row blocks, even from a row that
    // would go with it.
    Record depot = saved("shops", {{"name", "Depot"}});
    Record o3 = order(depot);
    // This line would go through its order, but it also names the depot directly, in a field that
    // does not make it a dependent row. Its number is LN-0005 although earlier lines have been
    // deleted.
    saved("lines", {{"order", json::string(o3.id)}, {"amount", 1}, {"shop", json::string(depot.id)}});
    EXPECT_EQ(test::error_of<ValidationError>(controller.deleteRecord(depot)),
              "This record is used by 1 other records (order line LN-0005). Delete or change those first.");
    EXPECT_NE(controller.store().recordById("orders", o3.id), nullptr);
}

// Callers can rely on one notification per successful save, even when no table was dirty.
TEST_F(ControllerTest, SavingAnUnchangedStoreWritesNothingButNotifies) {
    run(controller.saveDirtyTables());
    EXPECT_TRUE(ops->writtenFiles().empty());
    EXPECT_EQ(notifications, 1);
}

// Files are written one by one and each is unmarked once it is on disk. The failure at the notes
// therefore leaves the notes and the counters pending, but not the shops.
TEST_F(ControllerTest, AFailedWriteKeepsWhatWasNotWrittenForTheNextSave) {
    auto& store = controller.store();
    store.putRecord(Record{"shops", "s", {{"name", "A"}}});
    store.putRecord(Record{"notes", "n", {{"text", "B"}}});
    // The draw marks the counters under the name "_counters". It comes last here, so they are
    // written last; saving an order draws first and writes them first.
    store.nextNumber("orders", "OR-");
    ops->failRenameOf = "notes.json.json";
    EXPECT_THROW(run(controller.saveDirtyTables()), std::runtime_error);
    // Listeners are told only after a complete save, so the failed one must not have been counted.
    EXPECT_EQ(notifications, 0);
    EXPECT_EQ(ops->writtenFiles(), std::vector<std::string>{"shops.json.json"});
    EXPECT_EQ(store.dirtyTables.names(), (std::vector<std::string>{"notes", "_counters"}));

    ops->failRenameOf.reset();
    run(controller.saveDirtyTables());
    // The log still holds the first attempt, so a single entry for the shops shows that the retry
    // did not write them again.
    EXPECT_EQ(ops->writtenFiles(),
              (std::vector<std::string>{"shops.json.json", "notes.json.json", "counters.json.json"}));
    EXPECT_EQ(notifications, 1);
}

TEST_F(ControllerTest, SettingsAndSampleData) {
    run(controller.saveSettings({{"business", "Velmora Halls"}, {"decimals", 2}}));
    EXPECT_EQ(read_file(folder / "settings.json.json"), R"({"business":"Velmora Halls","decimals":2})");

    ops->written.clear();
    run(controller.addSampleData());
    // Every table is written, including products, which has no sample rows and becomes "[]". The
    // counters file is not in the list, so adding samples draws no numbers.
    EXPECT_EQ(ops->writtenFiles(),
              (std::vector<std::string>{"orders.json.json", "shops.json.json", "products.json.json",
                                        "lines.json.json", "notes.json.json"}));
    EXPECT_EQ(read_file(folder / "products.json.json"), "[]");
    EXPECT_EQ(controller.store().tableRecords("shops").size(), 1u);

    // What was saved loads again as it was.
    AppController reloaded(test::shop_definition(), home.root());
    run(reloaded.loadAll());
    // Comparing the serialised text covers ids, values and the order of records and keys in one
    // step.
    EXPECT_EQ(table_json_text(reloaded.store().tableRecords("shops")),
              table_json_text(controller.store().tableRecords("shops")));
    EXPECT_EQ(to_json_text(reloaded.store().settings), to_json_text(controller.store().settings));
}

TEST_F(ControllerTest, ListenersAreCalledInOrderAndCanLeave) {
    std::vector<int> calls;
    // Declared outside the callback because its id is known only after addListener returns; the
    // callback captures it by reference and reads it when called.
    Listeners::Id second = 0;
    controller.addListener([&] { calls.push_back(1); });
    second = controller.addListener([&] {
        calls.push_back(2);
        // A listener may remove itself while the list is being walked. The third must still be
        // called in that round, and the second is gone from the next one.
        controller.removeListener(second);
    });
    controller.addListener([&] { calls.push_back(3); });
    controller.notifyListeners();
    controller.notifyListeners();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 1, 3}));
}

// Stands in for a sync engine without any network or stored state. It is on from the start and
// only counts its cycles, so a test sees when the controller runs one and nothing else changes.
class FakeSync : public SyncEngine {
public:
    QCoro::Task<void> loadState() override { co_return; }
    bool isOn() const override { return on; }
    QCoro::Task<void> enable(std::string, std::string, bool) override {
        on = true;
        co_return;
    }
    QCoro::Task<void> resetState() override {
        on = false;
        co_return;
    }
    QCoro::Task<int> runCycle(SyncLocalData&) override {
        ++runs;
        co_return 0;
    }
    std::optional<std::string> lastError() const override { return std::nullopt; }
    std::optional<std::chrono::system_clock::time_point> lastSyncTime() const override {
        return std::nullopt;
    }
    QCoro::Task<std::optional<std::string>> storedAccount() override { co_return std::nullopt; }
    bool on = true;
    int runs = 0;
};

TEST_F(ControllerTest, WithSyncOnStartUpSyncsAndSavesScheduleOne) {
    // The controller owns the engine made by the factory; this pointer only observes it and is
    // valid as long as the controller keeps that engine. The factory has to be set before
    // start-up, which is when it is called.
    FakeSync* sync = nullptr;
    controller.syncClientFactory = [&](AppController&) {
        auto s = std::make_unique<FakeSync>();
        sync = s.get();
        return s;
    };
    run(controller.startUp());
    ASSERT_NE(sync, nullptr);
    EXPECT_EQ(sync->runs, 1);
    ASSERT_NE(controller.periodicSyncTimer(), nullptr);
    // Intervals are in milliseconds: 600000 is ten minutes.
    EXPECT_EQ(controller.periodicSyncTimer()->interval(), 10 * 60 * 1000);

    run(controller.saveDirtyTables()); // nothing written: no sync scheduled
    EXPECT_EQ(controller.pendingSyncTimer(), nullptr);
    controller.store().putRecord(Record{"notes", "n", {}});
    run(controller.saveDirtyTables());
    // A save that wrote something schedules one sync 8 seconds later. The timer fires once, unlike
    // the periodic one that start-up created.
    ASSERT_NE(controller.pendingSyncTimer(), nullptr);
    EXPECT_EQ(controller.pendingSyncTimer()->interval(), 8000);
    EXPECT_TRUE(controller.pendingSyncTimer()->isSingleShot());

    // While this flag is set, a save is treated as the result of a sync and must not schedule
    // another, or each sync would cause the next.
    controller.applyingRemote = true;
    QTimer* before = controller.pendingSyncTimer();
    controller.store().putRecord(Record{"notes", "m", {}});
    run(controller.saveDirtyTables());
    // The change was written to disk as usual; the unchanged pointer shows that no new timer took
    // the place of the pending one.
    EXPECT_EQ(controller.pendingSyncTimer(), before);
}

} // namespace
} // namespace tessaly
