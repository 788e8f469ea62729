/*
 * Checks the sentence shown before a delete, word for word, for halls, bookings and a menu. A
 * fixture store is filled with linked records, then delete_confirmation_text() is asked about one
 * record after another and must count what goes with it, directly or through a booking. One hall
 * is asked about again in German.
 */
#include "records/translation.h"
#include "tests/support/async.h"
#include "tests/ui/record_pages_fixture.h"
#include "ui/dialogs/confirm_delete_dialog.h"

#include <gtest/gtest.h>

namespace tessaly::test {
namespace {

// The question before a delete names what goes with the record, each table once with its count
// in the singular or the plural, in the order the delete finds them.
TEST(DeleteConfirmation, NamesWhatGoesWithTheRecord) {
    RecordPagesFixture f;
    const std::string first = f.addBooking();
    const std::string second = f.addBooking({{"slot", "Lunch"}});
    const std::string bare = f.addBooking({{"slot", "Full day"}, {"date", "2026-03-21"}});
    f.add("payments", {{"booking", first}, {"date", "2026-03-01"}, {"amount", 20000}}, "PR-");
    f.add("payments", {{"booking", second}, {"date", "2026-03-02"}, {"amount", 10000}}, "PR-");
    f.add("expenses", {{"booking", second}, {"date", "2026-03-01"}, {"amount", 5000}});
    // One hall that nothing uses and one with a single booking, for the text without a list and
    // the singular.
    const std::string lonelyHall = f.add("halls", {{"name", "Garden Lawn"}});
    const std::string crystal = f.add("halls", {{"name", "Crystal Hall"}});
    f.add("bookings", {{"hall", crystal}, {"customer", "Sana"}, {"date", "2026-04-02"}}, "BK-");
    auto text = [&f](const char* table, const std::string& id) {
        return delete_confirmation_text(f.controller(), *f.store().recordById(table, id)).toStdString();
    };
    // Grand hall owns the three bookings above. Its payments and costs are reached through them:
    // one payment on the first, one payment and one event cost on the second, none on the third,
    // so 3, 2 and 1.
    struct Case {
        const char* table;
        std::string id;
        std::string text;
    } cases[] = {
        {"halls", f.hallId,
         "Grand hall will be removed from this device with its 3 bookings, 2 payments and 1 event cost. "
         "This cannot be undone."},
        {"halls", crystal,
         "Crystal Hall will be removed from this device with its 1 booking. This cannot be undone."},
        {"bookings", second,
         "BK-0002 will be removed from this device with its 1 payment and 1 event cost. This cannot be "
         "undone."},
        {"bookings", bare, "BK-0003 will be removed from this device. This cannot be undone."},
        {"halls", lonelyHall, "Garden Lawn will be removed from this device. This cannot be undone."},
        // Used by bookings, which don't go with it: the delete is refused after the question.
        {"menus", f.menuId, "Royal menu will be removed from this device. This cannot be undone."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text(c.table, c.id), c.text) << c.table << " " << c.id;

    // The language is not set through the fixture, so English is put back below, even when the
    // German text differs, as EXPECT lets the test go on.
    run(set_ui_language("de"));
    EXPECT_EQ(text("halls", f.hallId), "Grand hall wird mit 3 Buchungen, 2 Zahlungen und 1 Kostenposten von "
                                       "diesem Gerät entfernt. Dies kann nicht rückgängig gemacht werden.");
    run(set_ui_language("en"));
}

} // namespace
} // namespace tessaly::test
