// Records that changes from another device bring together against the booking rules: two
// records of a table with one number, two bookings of one hall, date and slot. They are told,
// each pair once, and nothing is changed about them.

#include "records/hall/hall_definition.h"
#include "tests/support/async.h"
#include "tests/sync/sync_fixture.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using Kind = RecordClash::Kind;

// Builds a bookings row whose defaults are hall h1 on 2026-03-05 with status Confirmed, so two
// calls that name just an id, a number and a slot compete for one hall and day. A case passes
// further arguments to move a booking out of the way. Being positional, a status can be given only
// with the date and hall before it.
Record booking(const std::string& id, const std::string& number, const std::string& slot,
               const std::string& date = "2026-03-05", const std::string& hall = "h1",
               const std::string& status = "Confirmed") {
    return Record{"bookings",
                  id,
                  {{"customer", "Customer " + id},
                   {"hall", hall},
                   {"date", date},
                   {"slot", slot},
                   {"status", status},
                   {"number", number}}};
}

// Each case lists bookings in the order they are stored and the exact clashes expected. A full day
// clashes with lunch and with dinner, yet those two do not clash with each other: a, b, c give a-b
// and b-c but no a-c. Three records with one number give a-b and a-c, not b-c.
TEST(RecordClashes, EachPairThatBreaksTheRulesIsFoundOnce) {
    struct Case {
        const char* what;
        std::vector<Record> bookings;
        // Within a pair the record stored earlier comes first. Where one pair breaks both rules,
        // the number clash is listed before the double booking.
        std::vector<RecordClash> clashes;
    } cases[] = {
        {"lunch and dinner of one day",
         {booking("a", "BK-0001", "Lunch"), booking("b", "BK-0002", "Dinner")},
         {}},
        {"the same slot",
         {booking("a", "BK-0001", "Dinner"), booking("b", "BK-0002", "Dinner")},
         {{Kind::doubleBooking, "bookings", "a", "b"}}},
        {"a full day takes every slot",
         {booking("a", "BK-0001", "Lunch"), booking("b", "BK-0002", "Full day"),
          booking("c", "BK-0003", "Dinner")},
         {{Kind::doubleBooking, "bookings", "a", "b"}, {Kind::doubleBooking, "bookings", "b", "c"}}},
        {"another day, another hall, a cancelled booking",
         {booking("a", "BK-0001", "Dinner"), booking("b", "BK-0002", "Dinner", "2026-03-06"),
          booking("c", "BK-0003", "Dinner", "2026-03-05", "h2"),
          booking("d", "BK-0004", "Dinner", "2026-03-05", "h1", "Cancelled")},
         {}},
        {"one number twice",
         {booking("a", "BK-0001", "Lunch"), booking("b", "BK-0001", "Dinner")},
         {{Kind::sameNumber, "bookings", "a", "b"}}},
        {"one number three times, each paired with the first",
         {booking("a", "BK-0001", "Lunch", "2026-03-01"), booking("b", "BK-0001", "Lunch", "2026-03-02"),
          booking("c", "BK-0001", "Lunch", "2026-03-03")},
         {{Kind::sameNumber, "bookings", "a", "b"}, {Kind::sameNumber, "bookings", "a", "c"}}},
        {"records without a number",
         {booking("a", "", "Lunch", "2026-03-01"), booking("b", "", "Lunch", "2026-03-02")},
         {}},
        {"both at once, in the store's order",
         {booking("z", "BK-0009", "Dinner", "2026-04-01"), booking("a", "BK-0001", "Dinner"),
          booking("b", "BK-0001", "Full day")},
         {{Kind::sameNumber, "bookings", "a", "b"}, {Kind::doubleBooking, "bookings", "a", "b"}}},
    };
    const AppDefinition& definition = hall_definition();
    for (const Case& c : cases) {
        // The cases reuse the ids a to d, so each needs a store of its own.
        RecordStore store;
        for (const Record& r : c.bookings)
            store.putRecord(r);
        // Comparing whole vectors also checks the order and catches an extra or repeated pair.
        EXPECT_EQ(find_record_clashes(definition, store), c.clashes) << c.what;
        // The check of a single clash has to agree with the search: whatever the search reports
        // must hold while the store is unchanged.
        for (const RecordClash& clash : c.clashes)
            EXPECT_TRUE(record_clash_holds(definition, store, clash)) << c.what;
    }
}

TEST(RecordClashes, AClashEndsWhenEitherRecordIsMendedOrGone) {
    const AppDefinition& definition = hall_definition();
    RecordStore store;
    // The two bookings share number, hall, date and slot, so both kinds of clash hold at the start
    // and each can be ended separately.
    store.putRecord(booking("a", "BK-0001", "Dinner"));
    store.putRecord(booking("b", "BK-0001", "Dinner"));
    const RecordClash number{Kind::sameNumber, "bookings", "a", "b"};
    const RecordClash slot{Kind::doubleBooking, "bookings", "a", "b"};
    ASSERT_TRUE(record_clash_holds(definition, store, number));
    ASSERT_TRUE(record_clash_holds(definition, store, slot));
    // Storing under the same id replaces b. The new number ends one clash and the move to lunch
    // ends the other.
    store.putRecord(booking("b", "BK-0002", "Lunch"));
    EXPECT_FALSE(record_clash_holds(definition, store, number));
    EXPECT_FALSE(record_clash_holds(definition, store, slot));
    // Cancelling frees the slot but not the number: BK-0001 is still on two records, so only the
    // double booking ends.
    store.putRecord(booking("b", "BK-0001", "Dinner", "2026-03-05", "h1", "Cancelled"));
    EXPECT_TRUE(record_clash_holds(definition, store, number));
    EXPECT_FALSE(record_clash_holds(definition, store, slot));
    // With a removed, the pair has one record left, which must read as no clash instead of failing
    // on the missing one.
    store.tableRecords("bookings").remove("a");
    EXPECT_FALSE(record_clash_holds(definition, store, number));
    // A clash that names an unknown table is answered with false too.
    EXPECT_FALSE(record_clash_holds(definition, store, {Kind::sameNumber, "nothing", "a", "b"}));
}

// Two devices book offline: both draw BK-0001, both take the Grand hall on one evening.
TEST(RecordClashes, ACycleThatBringsThemTogetherTellsThemAndChangesNothing) {
    test::FakeSyncService service;
    std::shared_ptr<test::ScriptedTransport> transport = test::transport_to(service);
    test::SyncDevice a{transport};
    test::SyncDevice b{transport};
    // Both devices judge by the hall definition, the same rules the tests above pass in directly.
    a.definition = b.definition = &hall_definition();
    a.enable();
    b.enable();
    // Both finish a cycle while empty, so the bookings that follow are changes made between
    // cycles.
    a.cycle();
    b.cycle();
    a.store.putRecord(booking("ba", "BK-0001", "Dinner"));
    b.clock += 1000;
    b.store.putRecord(booking("bb", "BK-0001", "Full day"));
    // This cycle only pushes ba. The other booking has not reached the service, so there is
    // nothing to compare on this side yet.
    a.cycle();
    EXPECT_TRUE(a.client->clashesFound().empty()) << "a cycle that applied nothing tells nothing";
    // b pulls ba while its own bb is already stored, so bb is named first in its pairs.
    b.cycle();
    EXPECT_EQ(b.client->clashesFound(),
              (std::vector<RecordClash>{{Kind::sameNumber, "bookings", "bb", "ba"},
                                        {Kind::doubleBooking, "bookings", "bb", "ba"}}));
    // Now a receives bb and finds the same two clashes with the ids the other way round, because
    // its own store holds ba first. The order within a pair is therefore local to a device.
    a.cycle();
    EXPECT_EQ(a.client->clashesFound(),
              (std::vector<RecordClash>{{Kind::sameNumber, "bookings", "ba", "bb"},
                                        {Kind::doubleBooking, "bookings", "ba", "bb"}}));
    for (test::SyncDevice* d : {&a, &b}) {
        // Neither booking was dropped, renumbered or moved to another slot on either side.
        ASSERT_EQ(d->store.tableRecords("bookings").size(), 2u);
        EXPECT_EQ(d->booking("ba")->textValue("number"), "BK-0001");
        EXPECT_EQ(d->booking("bb")->textValue("number"), "BK-0001");
        EXPECT_EQ(d->booking("bb")->textValue("slot"), "Full day");
    }
    // The next cycle that applies nothing keeps what was found; one that applies changes looks again.
    b.cycle();
    EXPECT_EQ(b.client->clashesFound().size(), 2u);
    a.clock += 1000;
    // One edit mends both: BK-0002 ends the number clash and 2026-03-06 ends the double booking.
    a.store.putRecord(booking("ba", "BK-0002", "Dinner", "2026-03-06"));
    a.cycle();
    // b applies the changed ba, looks again and drops the clashes it had kept.
    b.cycle();
    EXPECT_TRUE(b.client->clashesFound().empty());
}

} // namespace
} // namespace tessaly
