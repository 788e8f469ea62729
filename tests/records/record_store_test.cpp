/*
 * Checks the in-memory record store: drawing numbers and ids, keeping records in tables, finding
 * them by value and writing one as JSON. The store tests each build their own store, so counters,
 * id sequence and tables start fresh. The query tests ask without and within a RememberedQueries
 * scope, because a remembered answer has to equal a fresh search.
 */
#include "platform/clock.h"
#include "records/record_store.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using namespace std::chrono;

TEST(RecordStore, NumbersArePaddedPerTableAndNeverReused) {
    RecordStore store;
    EXPECT_EQ(store.nextNumber("bookings", "BK-"), "BK-0001");
    EXPECT_EQ(store.counter("bookings"), 1);
    EXPECT_TRUE(store.dirtyTables.contains(RecordStore::countersName));
    EXPECT_EQ(store.nextNumber("payments", "PR-"), "PR-0001");

    // The number is the counter plus one, padded to at least four digits: 41 gives 0042, while
    // 9999 gives 10000 in full, with no digit cut.
    struct Case {
        long long counter;
        const char* next;
    } cases[] = {
        {41, "BK-0042"}, {98, "BK-0099"}, {9998, "BK-9999"}, {9999, "BK-10000"}, {123455, "BK-123456"}};
    for (const auto& c : cases) {
        store.setCounter("bookings", c.counter);
        EXPECT_EQ(store.nextNumber("bookings", "BK-"), c.next);
    }
    // The last case left the counter at 123456. Adding and deleting a record does not touch it, so
    // 123457 follows; a number derived from the records present could be given twice.
    store.putRecord(Record{"bookings", "x", {}});
    store.deleteRecord(Record{"bookings", "x", {}});
    EXPECT_EQ(store.nextNumber("bookings", "BK-"), "BK-123457");
}

TEST(RecordStore, IdsAreTimeAndSequenceInBase36) {
    Date first{year{2026}, January, day{1}};
    // In base 36 this instant takes ten digits, hefg8dts00, so the last character of the first id
    // is the sequence, 0. Sequence 36 is written 10, which gives the longer id below.
    set_app_clock(
        std::make_shared<FixedClock>(first, system_clock::time_point{microseconds{1'767'225'600'000'000}}));
    RecordStore store;
    EXPECT_EQ(store.newId(), "hefg8dts000");
    std::string second = store.newId();
    EXPECT_EQ(second, "hefg8dts001");
    store.idSequence = 36;
    EXPECT_EQ(store.newId(), "hefg8dts0010"); // one character longer once the sequence passes 35
    // The sequence belongs to the store and starts at 0 again, so under a stopped clock a second
    // store repeats the first id.
    RecordStore replaced;
    EXPECT_EQ(replaced.newId(), "hefg8dts000");
    set_app_clock(nullptr);
}

TEST(RecordStore, TablesKeepInsertionOrderAndReplaceInPlace) {
    RecordStore store;
    EXPECT_TRUE(store.tableRecords("halls").empty());
    EXPECT_NE(store.findTable("halls"), nullptr); // asking added the table

    store.putRecord(Record{"halls", "a", {{"name", "A"}}});
    store.putRecord(Record{"halls", "b", {{"name", "B"}}});
    Record* a = store.recordById("halls", "a");
    store.putRecord(Record{"halls", "a", {{"name", "A2"}}});
    std::vector<std::string> order;
    for (const Record& r : store.tableRecords("halls"))
        order.push_back(r.textValue("name"));
    EXPECT_EQ(order, (std::vector<std::string>{"A2", "B"}));
    EXPECT_EQ(a, store.recordById("halls", "a")); // the stored record stays where it was
    EXPECT_EQ(store.dirtyTables.names(), std::vector<std::string>{"halls"});

    store.deleteRecord(*store.recordById("halls", "a")); // deleting through the stored record itself
    EXPECT_EQ(store.recordsOf("halls").size(), 1u);
    store.deleteRecord(Record{"halls", "missing", {}});
    EXPECT_EQ(store.recordsOf("halls").size(), 1u);
}

TEST(RecordStore, RecordsWhereComparesNumbersByValueAndTextsExactly) {
    RecordStore store;
    store.putRecord(Record{"t", "int", {{"v", 1}}});
    store.putRecord(Record{"t", "double", {{"v", 1.0}}});
    store.putRecord(Record{"t", "text", {{"v", "1"}}});
    store.putRecord(Record{"t", "yes", {{"v", true}}});
    store.putRecord(Record{"t", "null", {{"v", nullptr}}});
    store.putRecord(Record{"t", "absent", {}});

    auto ids = [&](const json::value& wanted) {
        std::vector<std::string> out;
        for (const Record* r : store.recordsWhere("t", "v", wanted))
            out.push_back(r->id);
        return out;
    };
    using V = std::vector<std::string>;
    // The number 1 matches 1.0 but neither the text nor true, and null also finds the record
    // without the field. In the scope below these answers are remembered side by side, so they
    // must be kept apart by type as well.
    auto check = [&] {
        EXPECT_EQ(ids(1), (V{"int", "double"}));
        EXPECT_EQ(ids(1.0), (V{"int", "double"}));
        EXPECT_EQ(ids("1"), (V{"text"}));
        EXPECT_EQ(ids(true), (V{"yes"}));
        EXPECT_EQ(ids(nullptr), (V{"null", "absent"}));
        EXPECT_EQ(ids(2), V{});
        EXPECT_TRUE(store.recordsWhere("unknown", "v", 1).empty());
    };
    check();
    RememberedQueries remember(store); // answers kept: the same ones, asked once and again
    check();
    check();
}

TEST(RecordStore, RememberedAnswersAreForgottenWhenRecordsChange) {
    RecordStore store;
    store.putRecord(Record{"payments", "p1", {{"booking", "b1"}}});
    auto count = [&] { return store.recordsWhere("payments", "booking", "b1").size(); };
    {
        RememberedQueries outer(store);
        EXPECT_EQ(count(), 1u);
        store.putRecord(Record{"payments", "p2", {{"booking", "b1"}}});
        EXPECT_EQ(count(), 2u);
        {
            RememberedQueries inner(store);
            store.deleteRecord(*store.recordById("payments", "p1"));
            EXPECT_EQ(count(), 1u);
        }
        // This put goes to the table itself, not through putRecord, and must still drop the
        // remembered answer: p2 and p3 are counted.
        store.tableRecords("payments").put(Record{"payments", "p3", {{"booking", "b1"}}});
        EXPECT_EQ(count(), 2u);
        RecordStore copy = store; // a copy remembers nothing of its own
        copy.tables.clear();
        EXPECT_TRUE(copy.recordsWhere("payments", "booking", "b1").empty());
    }
    // This writes into the record directly, with no store call that could drop a remembered
    // answer. p2 loses its booking, so p3 is left.
    store.recordById("payments", "p2")->values.clear(); // outside a scope: asked afresh
    EXPECT_EQ(count(), 1u);
}

TEST(Record, ToJsonPutsTheIdFirst) {
    Record r{"t", "abc", {{"b", 2}, {"a", "x"}}};
    EXPECT_EQ(to_json_text(r.toJson()), R"({"id":"abc","b":2,"a":"x"})");
}

} // namespace
} // namespace tessaly
