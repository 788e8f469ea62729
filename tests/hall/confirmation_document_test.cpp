/*
 * Checks the printable confirmation that is built from a booking, its hall, menu and payments, and
 * the business details read from the settings. The tests store or assemble a booking, build the
 * document and compare its parts with literal texts, so separators, rounding, row order and
 * currency are all pinned down. One full booking covers the normal layout, and the other tests
 * cover missing records, amounts that print no row and payment values that cannot be read.
 */
#include "records/hall/booking_rules.h"
#include "records/hall/confirmation_document.h"
#include "tests/hall/hall_fixture.h"

namespace tessaly {
namespace {

using test::day;
using test::HallStore;

class Confirmation : public test::HallTest {
protected:
    // Stores a booking that fills each part of the document and returns its id. The rate and one
    // payment have fractions, to show where rounding takes place.
    std::string fullBooking() {
        std::string hall = h.hall("Crystal Hall", 300);
        std::string menu =
            seed_insert_record(h.store, "menus", {{"name", "Standard"}, {"items", "Biryani, naan"}},
                               std::nullopt)
                .id;
        std::string b = h.booking(hall, 5,
                                  {{"customer", "Orbit Expo House"},
                                   {"phone", "+92 300 8880013"},
                                   {"event", "Conference"},
                                   {"slot", "Full day"},
                                   {"guests", 250},
                                   {"menu", menu},
                                   {"rate", 1200.4},
                                   {"hallcharge", 60000},
                                   {"extras", "40000"},
                                   {"discount", 500},
                                   {"notes", "Stage on the left."}});
        // Entered latest first; printed earliest first.
        h.payment(b, 100000.6, -1, {{"kind", "Part payment"}});
        // Receipt numbers follow the order of entry, so this earlier payment is PR-0002. It gives
        // no kind, and the "Advance" expected for it is the helper's default.
        h.payment(b, 200000, -10);
        return b;
    }
    // GoogleTest creates a new fixture object per test, so numbering starts at BK-0001 and PR-0001
    // each time.
    HallStore h;
};

TEST_F(Confirmation, ListsDetailsItemsPaymentsAndTotalsInWholeNumbers) {
    std::string b = fullBooking();
    PrintableDocument expected;
    expected.title = "Booking confirmation";
    expected.number = "BK-0001";
    expected.issuedOn = "05 Mar 2026";
    expected.details = {
        {"Customer", "Orbit Expo House \u00B7 +92 300 8880013"},
        {"Event", "Conference \u00B7 10 Mar 2026 \u00B7 Full day"},
        {"Hall", "Crystal Hall"},
        {"Guests", "250"},
        {"Menu", "Standard: Biryani, naan"},
    };
    // Amounts are computed first and rounded for print: 250 × 1,200.4 = 300,100, although the rate
    // beside it reads 1,200. The closing {1} and {3} are the zero-based positions of the Amount
    // columns.
    expected.sections = {
        {std::nullopt,
         {"Item", "Amount"},
         {{"Food: 250 guests \u00D7 1,200", "300,100"},
          {"Hall charges", "60,000"},
          {"Decor, stage and extras", "40,000"},
          {"Discount", "-500"}},
         std::nullopt,
         {1}},
        {"Payments received",
         {"Date", "Receipt", "Type", "Amount"},
         {{"23 Feb 2026", "PR-0002", "Advance", "200,000"},
          {"04 Mar 2026", "PR-0001", "Part payment", "100,001"}},
         std::nullopt,
         {3}},
    };
    // The sums are unrounded until printed: 100,000.6 + 200,000 = 300,000.6 prints as 300,001, and
    // the balance of 99,599.4 as 99,599. Totals carry the currency, while the rows above do not.
    expected.totals = {
        {"Total", "$ 399,600"}, {"Received", "$ 300,001"}, {"Balance due before the event", "$ 99,599"}};
    expected.notes = "Stage on the left.";
    expected.signatureLabels = {"Customer", "Hall manager"};

    // The document prints whole numbers whatever the decimals setting says, so both settings must
    // give the same result.
    for (json::value decimals : {json::value(nullptr), json::value(2)}) {
        SCOPED_TRACE(json::serialize(decimals));
        h.store.settings = {{"currency", "$"}, {"decimals", decimals}};
        EXPECT_EQ(build_confirmation_document(h.get("bookings", b), h.store), expected);
    }
    h.store.settings = {};
    EXPECT_EQ(build_confirmation_document(h.get("bookings", b), h.store).totals.front().value, "Rs 399,600");
}

// Hall charges, extras and discount get a row when their amount is above zero. Zero, negative,
// empty, unreadable and null amounts leave the row out, while the food row stays.
TEST_F(Confirmation, MissingRecordsAndEmptyAmountsLeaveLinesEmptyAndRowsOut) {
    for (json::value amount :
         {json::value(0), json::value(-5), json::value(""), json::value("abc"), json::value(nullptr)}) {
        SCOPED_TRACE(json::serialize(amount));
        HallStore s;
        // This record is never stored and its hall and menu do not exist. The detail lines keep
        // their labels and separators all the same.
        Record b{"bookings",
                 "b",
                 {{"customer", "Amna"},
                  {"hall", "gone"},
                  {"menu", "gone"},
                  {"guests", 10},
                  {"rate", 100},
                  {"hallcharge", amount},
                  {"extras", amount},
                  {"discount", amount}}};
        PrintableDocument doc = build_confirmation_document(b, s.store);
        EXPECT_EQ(doc.number, "");
        EXPECT_EQ(doc.details, (std::vector<DocumentLine>{{"Customer", "Amna \u00B7 "},
                                                          {"Event", " \u00B7  \u00B7 "},
                                                          {"Hall", ""},
                                                          {"Guests", "10"},
                                                          {"Menu", ""}}));
        ASSERT_EQ(doc.sections.size(), 1u); // no payments, no payments section
        EXPECT_EQ(doc.sections[0].rows, (std::vector<DocumentRow>{{"Food: 10 guests \u00D7 100", "1,000"}}));
        EXPECT_EQ(doc.notes, "");
    }
}

// An unreadable date prints empty and an unreadable amount prints 0, so the payment keeps its row.
// The one dated "soon" was entered first but comes last, which is also its place when the dates
// are compared as texts.
TEST_F(Confirmation, UnreadablePaymentValuesPrintEmptyOrZero) {
    HallStore s;
    std::string b = s.booking("x", 0);
    seed_insert_record(s.store, "payments", {{"booking", b}, {"date", "soon"}, {"amount", "lots"}},
                       std::nullopt);
    seed_insert_record(s.store, "payments", {{"booking", b}, {"date", day(-1) + "T09:00"}, {"amount", true}},
                       std::nullopt);
    PrintableDocument doc = build_confirmation_document(s.get("bookings", b), s.store);
    ASSERT_EQ(doc.sections.size(), 2u);
    EXPECT_EQ(doc.sections[1].rows,
              (std::vector<DocumentRow>{{"04 Mar 2026", "", "", "0"}, {"", "", "", "0"}}));
}

// Missing and null settings become empty texts, and a number becomes its digits.
TEST(DocumentBusinessDetails, ReadsTheSettingsAsTexts) {
    DocumentBusinessDetails d = DocumentBusinessDetails::fromSettings(
        {{"business", "Velmora Halls"}, {"phone", 4235}, {"footer", nullptr}});
    EXPECT_EQ(d.business, "Velmora Halls");
    EXPECT_EQ(d.address, "");
    EXPECT_EQ(d.phone, "4235");
    EXPECT_EQ(d.footer, "");
}

} // namespace
} // namespace tessaly
