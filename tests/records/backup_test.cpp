#include "platform/secure_storage.h"
#include "records/app_controller.h"
#include "records/backup.h"
#include "records/errors.h"
#include "records/translation.h"
#include "tests/records/fault_ops.h"
#include "tests/records/test_definition.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using test::read_file;
using test::run;
using test::write_file;

// A backup of this program that holds only the table given, as its JSON text.
std::string backup_holding(const std::string& table, const std::string& rows) {
    return R"({"format":"velmora-tessaly-backup","tables":{")" + table + R"(":)" + rows + "}}";
}

// A text of two-byte characters: each one UTF-16 unit, so it fits a document's characters long
// before its bytes.
std::string multi_byte(std::size_t characters) {
    std::string s;
    s.reserve(2 * characters);
    for (std::size_t i = 0; i < characters; ++i)
        s += "\xC3\xA9";
    return s;
}

class BackupTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_secure_storage(std::make_shared<MemorySecureStorage>());
        set_app_clock(std::make_shared<FixedClock>(Date{year{2026}, March, day{5}}));
        run(controller.startUp());
        controller.fileStore().ops = ops;
    }
    void TearDown() override {
        set_app_clock(nullptr);
        Translations::instance().reset();
    }
    Record saved(const char* tableKey, json::object values) {
        Record r = controller.newRecord(*controller.definition().table(tableKey), values);
        return run(controller.saveRecord(r));
    }
    void fill() {
        Record shop = saved("shops", {{"name", "Main \"street\" shop"}});
        saved("orders", {{"customer", "Ayesha"}, {"shop", shop.id}, {"total", 1500.5}, {"count", 3}});
        saved("orders", {{"customer", "Bilal"}, {"shop", shop.id}, {"paid", true}, {"tax", 12.5}});
        json::object settings{{"business", "Marquee"}, {"currency", "AED"}, {"decimals", 2}, {"own", "kept"}};
        run(controller.saveSettings(settings));
    }
    std::string restoreError(const std::string& text) {
        return test::error_of<ValidationError>(controller.restoreBackup(text));
    }

    test::TempDataHome home;
    fs::path folder = home.dataFolder();
    std::shared_ptr<test::FaultOps> ops = std::make_shared<test::FaultOps>();
    AppController controller{test::shop_definition(), home.root()};
};

TEST_F(BackupTest, TheDocumentHoldsEveryTableInOrderAndItsNameCarriesTheDate) {
    fill();
    std::string backup = build_backup_json(controller);
    EXPECT_TRUE(backup.starts_with(
        R"({"format":"velmora-tessaly-backup","version":1,"settings":{"business":"Marquee",)"));
    auto document = parse_json_text(backup);
    ASSERT_TRUE(document && document->is_object());
    const json::object& tables = document->get_object().at("tables").get_object();
    std::vector<std::string> keys;
    for (const auto& kv : tables)
        keys.emplace_back(kv.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"orders", "shops", "products", "lines", "notes"}));
    EXPECT_EQ(tables.at("products"), json::array());
    EXPECT_EQ(tables.at("orders").get_array().size(), 2u);
    EXPECT_EQ(tables.at("orders").get_array()[0].get_object().begin()->key(), "id"); // "id" first
    EXPECT_EQ(document->get_object().at("counters"), (json::object{{"orders", 2}}));
    EXPECT_EQ(backup_file_name(controller.definition(), Date{year{2026}, March, day{5}}),
              "tessaly-backup-2026-03-05.json");
}

TEST_F(BackupTest, ABackupRestoredGivesTheSameDataAndRewritesEveryFile) {
    fill();
    std::string backup = build_backup_json(controller);
    std::map<std::string, std::string> before;
    for (const char* file :
         {"orders.json.json", "shops.json.json", "settings.json.json", "counters.json.json"})
        before[file] = read_file(folder / file);
    saved("notes", {{"text", "made after the backup"}});
    fs::remove(folder / "shops.json.json");
    ops->written.clear();

    run(controller.restoreBackup(backup));
    EXPECT_EQ(build_backup_json(controller), backup);
    for (const auto& [file, text] : before)
        EXPECT_EQ(read_file(folder / file), text) << file;
    EXPECT_EQ(read_file(folder / "notes.json.json"), "[]");
    EXPECT_EQ(ops->writtenFiles(),
              (std::vector<std::string>{"orders.json.json", "shops.json.json", "products.json.json",
                                        "lines.json.json", "notes.json.json", "counters.json.json",
                                        "settings.json.json"}));
    EXPECT_EQ(controller.store().idSequence, 0); // a new store starts its ids again

    // And what a restart reads is the same.
    AppController reloaded(test::shop_definition(), home.root());
    run(reloaded.loadAll());
    EXPECT_EQ(build_backup_json(reloaded), backup);
}

TEST_F(BackupTest, WhatTheBackupLacksIsGoneAndWhatItAddsIsIgnored) {
    fill();
    run(controller.restoreBackup(
        R"({"format":"velmora-tessaly-backup","version":2,"extra":[1],)"
        R"("tables":{"shops":[{"id":"s1","name":"A"},7,{"name":"no id"},{"id":"s1","name":"B"},{"id":12,"name":"C"}],)"
        R"("unknown":[{"id":"x"}],"notes":{"not":"an array"}}})"));
    RecordStore& store = controller.store();
    EXPECT_TRUE(store.settings.empty());
    EXPECT_TRUE(store.counters.empty());
    EXPECT_TRUE(store.tableRecords("orders").empty());
    EXPECT_TRUE(store.tableRecords("notes").empty());
    std::vector<std::string> shops;
    for (const Record& r : store.tableRecords("shops"))
        shops.push_back(r.id + "=" + r.textValue("name"));
    EXPECT_EQ(shops, (std::vector<std::string>{"s1=B", "null=no id", "12=C"}));
    EXPECT_EQ(store.findTable("unknown"), nullptr);
    EXPECT_EQ(read_file(folder / "settings.json.json"), "{}");
}

TEST_F(BackupTest, RefusalsChangeNothing) {
    fill();
    std::string before = build_backup_json(controller);
    ops->written.clear();
    const std::string notOurs = "This is not a Shopkeeper backup file.";
    struct Case {
        std::string text;
        std::string sentence;
    } cases[] = {
        {R"({"format":"velmora-other-backup","tables":{}})", notOurs},
        {R"([{"format":"velmora-tessaly-backup"}])", notOurs},
        {R"({"version":1,"tables":{"orders":[]}})", notOurs},
        {R"({"format":7})", notOurs},
        {R"("velmora-tessaly-backup")", notOurs},
        {R"({"format":"velmora-tessaly-backup","counters":{"orders":"twelve"}})",
         R"(This backup can't be restored: its record number for "orders" is not a usable number.)"},
        {R"({"format":"velmora-tessaly-backup","counters":{"orders":1e300}})",
         R"(This backup can't be restored: its record number for "orders" is not a usable number.)"},
        {R"({"format":"velmora-tessaly-backup",)",
         "This file can't be restored: it is not a valid JSON document."},
        {"", "This file can't be restored: it is not a valid JSON document."},
        // Hostile files: nesting deeper than any data has, a huge text where the marker goes,
        // numbers out of range, a second "format" that wins.
        {R"({"format":"velmora-tessaly-backup","tables":{"notes":[{"id":"n","text":)" +
             std::string(100'000, '[') + std::string(100'000, ']') + "}]}}",
         "This file can't be restored: it is not a valid JSON document."},
        {R"({"format":")" + std::string(10'000'000, 'x') + R"("})", notOurs},
        {R"({"format":"velmora-tessaly-backup","counters":{"orders":1e400}})",
         R"(This backup can't be restored: its record number for "orders" is not a usable number.)"},
        {R"({"format":"velmora-tessaly-backup","format":"velmora-other-backup","tables":{}})", notOurs},
        {R"({"format":"velmora-tessaly-backup","counters":{"orders":-1e-400,"lines":[2]}})",
         R"(This backup can't be restored: its record number for "lines" is not a usable number.)"},
        {"\xEF\xBB\xBF\xEF\xBB\xBF" + before,
         "This file can't be restored: it is not a valid JSON document."},
        // Tables, settings or counters that no data file can hold: restored, they could never be
        // saved again, nor anything after them.
        {backup_holding("notes", R"([{"id":"n","text":")" + std::string(8'388'587, 'x') + R"("}])"),
         "This backup can't be restored: its notes are too large to be saved in one file. Nothing has been "
         "changed."},
        {backup_holding("orders", R"([{"id":"o","customer":")" + multi_byte(4'194'295) + R"("}])"),
         "This backup can't be restored: its orders are too large to be saved in one file. Nothing has been "
         "changed."},
        {R"({"format":"velmora-tessaly-backup","settings":{"footer":")" + std::string(8'388'600, 'x') +
             R"("}})",
         "This backup can't be restored: its settings are too large to be saved in one file. Nothing has "
         "been "
         "changed."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(restoreError(c.text), c.sentence) << c.text;
        EXPECT_EQ(build_backup_json(controller), before) << c.text;
    }
    EXPECT_TRUE(ops->writtenFiles().empty());
    // And saving goes on as before.
    saved("notes", {{"text", "after the refusals"}});
    EXPECT_EQ(ops->writtenFiles(), std::vector<std::string>{"notes.json.json"});
}

TEST_F(BackupTest, ATableUpToTheLimitOfAFileAndAByteOrderMarkBeforeTheTextAreRestored) {
    fill();
    const std::string backup = build_backup_json(controller);
    saved("notes", {{"text", "made after the backup"}});
    run(controller.restoreBackup("\xEF\xBB\xBF" + backup));
    EXPECT_EQ(build_backup_json(controller), backup);

    // The notes file of exactly 8,388,608 bytes.
    const std::string notes = R"([{"id":"n","text":")" + std::string(8'388'586, 'x') + R"("}])";
    ASSERT_EQ(notes.size(), 8'388'608u);
    run(controller.restoreBackup(backup_holding("notes", notes)));
    EXPECT_EQ(read_file(folder / "notes.json.json"), notes);
    AppController reloaded(test::shop_definition(), home.root());
    run(reloaded.loadAll());
    EXPECT_EQ(reloaded.store().tableRecords("notes").size(), 1u);
}

// The files of the data folder, by name, with what they hold.
std::map<std::string, std::string> files_of(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files[entry.path().filename().string()] = read_file(entry.path());
    return files;
}

// A restore that fails at any write or rename leaves every file and the store as they were:
// all old, never a mix of old and restored files.
TEST_F(BackupTest, ARestoreCutShortAnywhereChangesNoFileAndNothingInMemory) {
    fill();
    saved("products", {{"name", "Lamp"}});
    saved("notes", {{"text", "restored"}});
    const std::string backup = build_backup_json(controller);
    // The data of before differs in every file, and three of its files a first run has not
    // written yet.
    run(controller.restoreBackup(
        R"({"format":"velmora-tessaly-backup","settings":{"business":"Before"},)"
        R"("counters":{"orders":9},"tables":{"orders":[{"id":"o9","customer":"Old"}],)"
        R"("shops":[{"id":"s9","name":"Old shop"}]}})"));
    for (const char* file : {"products.json.json", "lines.json.json", "notes.json.json"})
        fs::remove(folder / file);
    const std::string before = build_backup_json(controller);
    const std::map<std::string, std::string> files = files_of(folder);
    ASSERT_EQ(files.size(), 4u);

    const std::string nothingChanged =
        "The backup could not be restored, because the data files could not be written. Nothing has been "
        "changed.";
    // Seven files: each write, and each rename, can fail.
    for (int n = 1; n <= 7; ++n) {
        for (bool atRename : {false, true}) {
            SCOPED_TRACE((atRename ? "rename " : "write ") + std::to_string(n));
            ops->writes = ops->renames = 0;
            (atRename ? ops->failRenameNumber : ops->failWriteNumber) = n;
            EXPECT_EQ(test::error_of<StorageError>(controller.restoreBackup(backup)), nothingChanged);
            ops->failRenameNumber.reset();
            ops->failWriteNumber.reset();
            EXPECT_EQ(files_of(folder), files);
            EXPECT_EQ(build_backup_json(controller), before);
            EXPECT_TRUE(controller.store().dirtyTables.empty());
        }
    }

    // The renames fail from the third on, so the two files already replaced can't be put back
    // either: the store still holds the data of before, and the next save writes those files again.
    ops->renames = 0;
    ops->failRenameNumber = 3;
    ops->failLaterRenames = true;
    EXPECT_EQ(
        test::error_of<StorageError>(controller.restoreBackup(backup)),
        "The backup could not be restored, and some data files could not be put back as they were. They "
        "are saved again with your next change.");
    EXPECT_EQ(build_backup_json(controller), before);
    EXPECT_EQ(controller.store().dirtyTables.names(), (std::vector<std::string>{"orders", "shops"}));
    ops->failRenameNumber.reset();
    run(controller.saveDirtyTables());
    std::map<std::string, std::string> now = files_of(folder);
    // Beside them, the old files that could not be put back stay as they were kept.
    for (const char* file : {"orders.json.json", "shops.json.json"}) {
        EXPECT_EQ(now[file + std::string(".old")], files.at(file));
        now.erase(file + std::string(".old"));
    }
    EXPECT_EQ(now, files);

    run(controller.restoreBackup(backup));
    EXPECT_EQ(build_backup_json(controller), backup);
    now = files_of(folder);
    EXPECT_EQ(now.size(), 7u); // and no temporary or old file left beside them
    EXPECT_EQ(now.count("orders.json.json.old") + now.count("notes.json.json.tmp"), 0u);
    AppController reloaded(test::shop_definition(), home.root());
    run(reloaded.loadAll());
    EXPECT_EQ(build_backup_json(reloaded), backup);
}

// A save that was made from the data of before the restore but reaches the disk after it would
// put old records back beside the restored ones.
TEST_F(BackupTest, ASaveMadeBeforeARestoreEndsDoesNotMixOldDataIntoTheRestoredFiles) {
    fill();
    const std::string backup = build_backup_json(controller);
    saved("notes", {{"text", "made after the backup"}});
    QCoro::Task<void> restoring = controller.restoreBackup(backup);
    // Meanwhile, on the store of before.
    controller.store().putRecord(Record{"shops", "late", {{"name", "Late shop"}}});
    QCoro::Task<void> saving = controller.saveDirtyTables();
    run(std::move(restoring));
    run(std::move(saving));
    EXPECT_EQ(build_backup_json(controller), backup);
    AppController reloaded(test::shop_definition(), home.root());
    run(reloaded.loadAll());
    EXPECT_EQ(build_backup_json(reloaded), backup);
    // Saves made from the restored store are written (the fixed clock would give a new record the
    // id of the first one again, as the restored store starts its ids again).
    Record shop{"shops", "new", {{"name", "New shop"}}};
    run(controller.saveRecord(shop));
    AppController again(test::shop_definition(), home.root());
    run(again.loadAll());
    EXPECT_EQ(again.store().tableRecords("shops").size(), 2u);
}

// A data file that could not be read at start-up is kept aside before the restore replaces it,
// as any save does.
TEST_F(BackupTest, ARestoreKeepsAsideAFileThatCouldNotBeRead) {
    write_file(folder / "notes.json.json", "[{\"id\":");
    AppController started(test::shop_definition(), home.root());
    run(started.startUp());
    run(started.restoreBackup(R"({"format":"velmora-tessaly-backup","tables":{"notes":[{"id":"n"}]}})"));
    EXPECT_EQ(read_file(folder / "notes.json.json"), R"([{"id":"n"}])");
    std::vector<std::string> kept;
    for (const auto& [name, text] : files_of(folder))
        if (name.starts_with("notes.json.json.unreadable-")) kept.push_back(text);
    EXPECT_EQ(kept, std::vector<std::string>{"[{\"id\":"});
    ASSERT_EQ(started.pendingNotices().size(), 1u);
    EXPECT_NE(started.pendingNotices()[0].find("notes"), std::string::npos);
}

} // namespace
} // namespace tessaly
