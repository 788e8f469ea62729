// Adding the sample data when its save fails part-way: memory and disk go back to what they held,
// so that the next attempt, in this run or after a restart, adds exactly one copy.

#include "platform/secure_storage.h"
#include "records/app_controller.h"
#include "records/errors.h"
#include "records/translation.h"
#include "tests/records/fault_ops.h"
#include "tests/records/test_definition.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

#include <gtest/gtest.h>
#include <system_error>

namespace tessaly {
namespace {

namespace fs = std::filesystem;
using test::run;

// A disk that fills up: the Nth write of a temporary file fails, and with `staysFull` every
// one after it too. Renames can be refused as well (a file held open by another program).
class FillingDisk : public test::FaultOps {
public:
    void writeFile(const fs::path& path, std::string_view bytes) override {
        int n = ++writes;
        if (failAt && (n == *failAt || (staysFull && n > *failAt)))
            throw std::system_error(ENOSPC, std::generic_category(), "Cannot write " + path.string());
        FaultOps::writeFile(path, bytes);
    }
    std::atomic<int> writes{0};
    std::optional<int> failAt;
    bool staysFull = true;
};

// The shop business with a sample shaped like the hall's: plain tables first, then numbered
// records that refer to them, so that a save writes counters, shops, products, orders, lines.
const AppDefinition& sample_shop() {
    static const AppDefinition def = [] {
        AppDefinition d = test::shop_definition();
        d.loadSampleData = [](RecordStore& store) {
            auto insert = [&store](const char* table, json::object values, const char* prefix) {
                Record r{table, store.newId(), std::move(values)};
                if (prefix) r.values["number"] = store.nextNumber(table, prefix);
                std::string id = r.id;
                store.putRecord(std::move(r));
                return id;
            };
            std::string north = insert("shops", {{"name", "North shop"}}, nullptr);
            std::string south = insert("shops", {{"name", "South shop"}}, nullptr);
            std::string tea = insert("products", {{"name", "Tea"}}, nullptr);
            for (int i = 0; i < 3; ++i) {
                std::string order = insert("orders",
                                           {{"customer", "Guest " + std::to_string(i)},
                                            {"shop", i % 2 ? north : south},
                                            {"product", tea}},
                                           "OR-");
                insert("lines", {{"order", order}, {"amount", 100 * (i + 1)}}, "LN-");
            }
        };
        return d;
    }();
    return def;
}

std::vector<std::string> numbers_of(const RecordStore& store, const char* table) {
    std::vector<std::string> out;
    if (const RecordTable* t = store.findTable(table))
        for (const Record& r : *t)
            out.push_back(r.textValue("number"));
    return out;
}

// Every table empty and no number drawn: what a first run holds.
void expect_empty(const AppController& c) {
    for (const TableDefinition& t : c.definition().tables) {
        const RecordTable* records = c.store().findTable(t.key);
        EXPECT_TRUE(!records || records->empty()) << t.key;
    }
    EXPECT_TRUE(c.store().counters.empty());
}

// One copy of the sample and nothing else.
void expect_one_sample(const AppController& c) {
    EXPECT_EQ(c.store().findTable("shops")->size(), 2u);
    EXPECT_EQ(c.store().findTable("products")->size(), 1u);
    EXPECT_EQ(numbers_of(c.store(), "orders"), (std::vector<std::string>{"OR-0001", "OR-0002", "OR-0003"}));
    EXPECT_EQ(numbers_of(c.store(), "lines"), (std::vector<std::string>{"LN-0001", "LN-0002", "LN-0003"}));
    EXPECT_EQ(c.store().counter("orders"), 3);
}

class SampleSave : public ::testing::Test {
protected:
    void SetUp() override {
        set_secure_storage(std::make_shared<MemorySecureStorage>());
        controller.fileStore().ops = disk;
        controller.addListener([this] { ++notifications; });
        run(controller.loadAll());
        notifications = 0;
    }
    void TearDown() override { Translations::instance().reset(); }

    // A new run of the program over the same data folder.
    std::unique_ptr<AppController> restart() {
        auto c = std::make_unique<AppController>(sample_shop(), home.root());
        run(c->loadAll());
        return c;
    }

    test::TempDataHome home;
    std::shared_ptr<FillingDisk> disk = std::make_shared<FillingDisk>();
    AppController controller{sample_shop(), home.root()};
    int notifications = 0;
};

TEST_F(SampleSave, WritesTheNumbersFirstThenTheTables) {
    run(controller.addSampleData());
    EXPECT_EQ(disk->writtenFiles(),
              (std::vector<std::string>{"counters.json.json", "shops.json.json", "products.json.json",
                                        "orders.json.json", "lines.json.json", "notes.json.json"}));
    expect_one_sample(controller);
    expect_one_sample(*restart());
}

TEST_F(SampleSave, AFailureAtAnyWriteLeavesMemoryAndDiskAsBefore) {
    // The save writes six files; it fails at each of them in turn, with a disk that stays full
    // (nothing more can be written, so undoing must not need room) or that has room again.
    for (bool staysFull : {true, false}) {
        for (int failAt = 1; failAt <= 6; ++failAt) {
            SCOPED_TRACE(testing::Message() << "write " << failAt << (staysFull ? ", stays full" : ""));
            test::TempDataHome fresh;
            AppController c(sample_shop(), fresh.root());
            auto filling = std::make_shared<FillingDisk>();
            c.fileStore().ops = filling;
            run(c.loadAll());
            int told = 0;
            c.addListener([&told] { ++told; });
            filling->failAt = failAt;
            filling->staysFull = staysFull;

            try {
                run(c.addSampleData());
                ADD_FAILURE() << "the save did not fail";
            } catch (const StorageError& e) {
                EXPECT_EQ(e.message(), "Tessaly could not save your changes.");
            }
            expect_empty(c);
            EXPECT_GE(told, 1); // screens that drew the sample meanwhile draw again

            // A restart reads a first run: the dashboard can offer the sample again.
            AppController restarted(sample_shop(), fresh.root());
            run(restarted.loadAll());
            expect_empty(restarted);

            // With room again, one attempt adds one copy, in this run and after a restart.
            filling->failAt.reset();
            run(c.addSampleData());
            expect_one_sample(c);
            AppController again(sample_shop(), fresh.root());
            run(again.loadAll());
            expect_one_sample(again);
        }
    }
}

TEST_F(SampleSave, ARefusedRenameIsUndoneLikeAFullDisk) {
    disk->failRenameOf = "orders.json.json"; // held open by another program, every time
    EXPECT_FALSE(test::error_of<StorageError>(controller.addSampleData()).empty());
    expect_empty(controller);
    expect_empty(*restart());
    disk->failRenameOf.reset();
    run(controller.addSampleData());
    expect_one_sample(*restart());
}

TEST_F(SampleSave, OnAStoreWithRecordsOnlyTheSampleIsTakenBack) {
    Record shop{"shops", "s1", {{"name", "Old shop"}}};
    run(controller.saveRecord(shop));
    Record order = controller.newRecord(*controller.definition().table("orders"),
                                        {{"customer", "Asha"}, {"shop", "s1"}, {"slot", "Morning"}});
    run(controller.saveRecord(order));
    ASSERT_EQ(controller.store().counter("orders"), 1);

    disk->writes = 0;
    disk->failAt = 4; // counters, shops and products are written, the orders are not
    disk->staysFull = false;
    EXPECT_FALSE(test::error_of<StorageError>(controller.addSampleData()).empty());
    auto expectOnlyTheOldRecords = [](const AppController& c) {
        EXPECT_EQ(c.store().findTable("shops")->size(), 1u);
        EXPECT_EQ(numbers_of(c.store(), "orders"), std::vector<std::string>{"OR-0001"});
        EXPECT_EQ(c.store().counter("orders"), 1);
        EXPECT_EQ(c.store().counter("lines"), 0);
        const RecordTable* products = c.store().findTable("products");
        EXPECT_TRUE(!products || products->empty());
    };
    expectOnlyTheOldRecords(controller);
    expectOnlyTheOldRecords(*restart());

    // The numbers the failed sample drew are given again.
    disk->failAt.reset();
    run(controller.addSampleData());
    EXPECT_EQ(numbers_of(controller.store(), "orders"),
              (std::vector<std::string>{"OR-0001", "OR-0002", "OR-0003", "OR-0004"}));
}

} // namespace
} // namespace tessaly
