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
    };
    for (const Case& c : cases) {
        EXPECT_EQ(restoreError(c.text), c.sentence) << c.text;
        EXPECT_EQ(build_backup_json(controller), before) << c.text;
    }
    EXPECT_TRUE(ops->writtenFiles().empty());
}

} // namespace
} // namespace tessaly
