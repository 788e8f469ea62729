/*
 * Checks the text shown for numbers, money, dates, record fields and titles, and the way back from
 * stored text to dates and numbers. Most tests build an AppController on the shop definition and
 * compare its output with exact strings. Settings and record values are changed between calls, so
 * later lines in a test can depend on earlier ones. Input that can't be read gives an empty text,
 * a zero or no date, not an exception.
 */
#include "records/app_controller.h"
#include "records/money_formatter.h"
#include "tests/records/test_definition.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

using namespace std::chrono;
using test::shop_definition;

// Rounding goes by the exact stored double, and a tie moves away from zero: 0.125 is stored
// exactly and gives 0.13, while 1.005 is stored a little lower and gives 1.00. A negative value
// keeps its minus even when it rounds to zero (-0.004 gives -0.00), but negative zero prints
// without one.
TEST(MoneyFormatter, FormatsNumbers) {
    MoneyFormatter f;
    // The large rows sit where doubles get sparse. Near 50,000,000,000,000 they are 1/128 apart,
    // so .125 is a true tie and .12 is not; just below 2 to the 52nd they are 0.5 apart, and above
    // it they are whole numbers.
    struct Case {
        double value;
        int decimals;
        const char* text;
    } cases[] = {
        {1234567.891, 2, "1,234,567.89"},
        {-1500, 0, "-1,500"},
        {-0.004, 2, "-0.00"},
        {-0.0, 2, "0.00"},
        {0, 0, "0"},
        {1.005, 2, "1.00"}, // the nearest decimal of the stored value, 1.00499999...
        {999.5, 0, "1,000"},
        {2.5, 0, "3"}, // exact ties go away from zero, as by hand
        {-2.5, 0, "-3"},
        {0.125, 2, "0.13"},
        {1.375, 2, "1.38"},
        {0.5, 0, "1"},
        {1.25, 0, "1"},
        {100, 0, "100"},
        {1000, 0, "1,000"},
        {123456, 2, "123,456.00"},
        {1e21, 0, "1,000,000,000,000,000,000,000"},
        // Ties away from zero at every size, where the standard conversion rounds them to even.
        {50'000'000'000'000.125, 2, "50,000,000,000,000.13"},
        {-50'000'000'000'000.125, 2, "-50,000,000,000,000.13"},
        {99'999'999'999'999.625, 2, "99,999,999,999,999.63"},
        {999'999'999'999'999.5, 0, "1,000,000,000,000,000"}, // the carry runs through every digit
        {4'503'599'627'370'494.5, 0, "4,503,599,627,370,495"},
        {50'000'000'000'000.12, 2, "50,000,000,000,000.12"}, // stored as ...000.1171875: no tie
        {4'503'599'627'370'497.0, 0, "4,503,599,627,370,497"},
        {0.5, 2, "0.50"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(f.formatNumber(c.value, c.decimals), c.text) << c.value;
}

TEST(MoneyFormatter, ReadsCurrencyAndDecimalsFromTheSettings) {
    AppController controller(shop_definition());
    // A reference into the controller's store, so each change below is seen by the next formatter
    // made from it.
    auto& settings = controller.store().settings;
    EXPECT_EQ(MoneyFormatter::from_settings(controller).formatMoney(1500), "Rs 1,500");
    // An empty currency still leaves the space before the amount.
    settings["currency"] = "";
    EXPECT_EQ(MoneyFormatter::from_settings(controller).formatMoney(1500), " 1,500");
    settings["currency"] = "PKR";
    settings["decimals"] = 2;
    EXPECT_EQ(MoneyFormatter::from_settings(controller).formatMoney(1500), "PKR 1,500.00");
    // A whole number stored as a double counts as 2, but the text "2" is not converted and gives 0
    // decimals.
    settings["decimals"] = 2.0;
    EXPECT_EQ(MoneyFormatter::from_settings(controller).decimals, 2);
    settings["decimals"] = "2";
    EXPECT_EQ(MoneyFormatter::from_settings(controller).decimals, 0);
    // Set back to a number that works; after the text "2" the result would have no decimals
    // anyway, and the next check would prove nothing.
    settings["decimals"] = 2;
    // The printed documents' formatter ignores the decimals setting.
    EXPECT_EQ(MoneyFormatter::fromSettings(controller.store()).formatMoney(1500), "PKR 1,500");
}

TEST(Formatting, FieldValuesByKind) {
    AppController controller(shop_definition());
    RecordStore& store = controller.store();
    // One product with a name and one with an empty name, for the reference fields below.
    store.putRecord(Record{"products", "p1", {{"name", "Lamp"}}});
    store.putRecord(Record{"products", "p2", {{"name", ""}}});
    Record r{"orders", "o1", {}};
    // Sets one field of the shared order and formats it; values set earlier stay in the record.
    auto show = [&](const char* key, json::value v) {
        r.values[key] = v;
        return controller.formatFieldValue(r, key);
    };
    // The same field prints 2024.0 without a grouping comma and 1899 with one, so the value
    // matters as well as the field.
    EXPECT_EQ(show("year", 2024.0), "2024");
    EXPECT_EQ(show("year", 1899), "1,899");
    EXPECT_EQ(show("count", 12345), "12,345");
    // Whole numbers show no decimals and others show two; the percentages below follow the same
    // rule.
    EXPECT_EQ(show("count", 2.5), "2.50");
    // Text is trimmed and read as a number. A comma is not taken as a decimal point, so "12,5"
    // gives 0 and not 12.5.
    EXPECT_EQ(show("count", " 12.5 "), "12.50");
    EXPECT_EQ(show("count", "12,5"), "0");
    EXPECT_EQ(show("total", 1500), "Rs 1,500");
    EXPECT_EQ(show("tax", 33.333), "33.33%");
    EXPECT_EQ(show("tax", 12.5), "12.50%");
    EXPECT_EQ(show("tax", 10), "10%");
    EXPECT_EQ(show("date", "2026-03-05"), "05 Mar 2026");
    // The time after the date is dropped, while a date in another form gives an empty text.
    EXPECT_EQ(show("date", "2026-03-05T10:00"), "05 Mar 2026");
    EXPECT_EQ(show("date", "5/3/2026"), "");
    EXPECT_EQ(show("slot", "Morning"), "Morning");
    EXPECT_EQ(show("paid", true), "Yes");
    // Only the boolean counts; the word "true" is a text and shows as No.
    EXPECT_EQ(show("paid", "true"), "No");
    EXPECT_EQ(show("paid", false), "No");
    // The field holds a record id and shows that record's title. A product without a name is
    // "(untitled)", an id that matches no record gives an empty text.
    EXPECT_EQ(show("product", "p1"), "Lamp");
    EXPECT_EQ(show("product", "p2"), "(untitled)");
    EXPECT_EQ(show("product", "deleted"), "");
    EXPECT_EQ(show("customer", ""), "");
    EXPECT_EQ(show("unknown", 7), "7");
    EXPECT_EQ(controller.formatFieldValue(r, "absent"), "");
    r.values["number"] = "OR-0007";
    EXPECT_EQ(controller.formatFieldValue(r, "number"), "OR-0007");
}

TEST(Formatting, RecordTitles) {
    AppController controller(shop_definition());
    EXPECT_EQ(controller.recordTitle(nullptr), "");
    Record order{"orders", "o", {{"number", "OR-0007"}, {"customer", "Ann"}}};
    EXPECT_EQ(controller.recordTitle(&order), "OR-0007"); // numbered tables show the number
    Record shop{"shops", "s", {{"name", "Corner"}}};
    EXPECT_EQ(controller.recordTitle(&shop), "Corner");
    Record note{"notes", "n", {{"text", "First field"}}};
    EXPECT_EQ(controller.recordTitle(&note), "First field");
    // A record without values still gets a visible title, unlike the null pointer above.
    Record empty{"notes", "n", {}};
    EXPECT_EQ(controller.recordTitle(&empty), "(untitled)");
}

// The last argument asks for money: 1500.0 with true gets the currency, 3.0 with false is a plain
// number. An empty cell gives an empty text even with true.
TEST(Formatting, DisplayValues) {
    AppController controller(shop_definition());
    EXPECT_EQ(format_display_value(controller, Cell{}, true), "");
    EXPECT_EQ(format_display_value(controller, Cell{Date{year{2026}, March, day{5}}}, false), "05 Mar 2026");
    EXPECT_EQ(format_display_value(controller, Cell{std::string("Lunch")}, false), "Lunch");
    EXPECT_EQ(format_display_value(controller, Cell{1500.0}, true), "Rs 1,500");
    EXPECT_EQ(format_display_value(controller, Cell{3.0}, false), "3");
    EXPECT_EQ(format_display_value(controller, Cell{2.25}, false), "2.25");
    EXPECT_EQ(format_display_date(std::nullopt), "");
    EXPECT_EQ(format_display_date(Date{year{2026}, December, day{31}}), "31 Dec 2026");
}

// A date key needs four, two and two digits with dashes, and a day that exists: February 29 passes
// in 2024 and fails in 2025.
TEST(Dates, ParseAndCoerce) {
    EXPECT_EQ(parse_date_key("2026-03-05"), (Date{year{2026}, March, day{5}}));
    EXPECT_EQ(parse_date_key("2024-02-29"), (Date{year{2024}, February, day{29}}));
    for (const char* bad :
         {"2026-02-30", "2025-02-29", "2026-13-01", "2026-00-10", "2026-3-05", "20260305", "", "abcd-ef-gh"})
        EXPECT_FALSE(parse_date_key(bad)) << bad;

    json::value text("2026-03-05T10:00"), shortText("2026-3-5"), number(20260305);
    // Here a time may follow the date, but the digits must still be padded, and a number such as
    // 20260305 is not read as a date.
    EXPECT_EQ(coerce_to_date(&text), (Date{year{2026}, March, day{5}}));
    EXPECT_FALSE(coerce_to_date(&shortText));
    EXPECT_FALSE(coerce_to_date(&number));
    EXPECT_FALSE(coerce_to_date(nullptr));
    EXPECT_EQ(date_key(Date{year{2026}, March, day{5}}), "2026-03-05");
    // Counts from the first date to the second, so 28 to 30 March is 2.
    EXPECT_EQ(days_between(Date{year{2026}, March, day{28}}, Date{year{2026}, March, day{30}}), 2);
}

TEST(Record, NumberValues) {
    // One value of each kind. Numbers and numeric text, with spaces or an exponent, are read; a
    // boolean, "12,5" and "inf" give 0, the same as an absent field.
    Record r{
        "t",
        "i",
        {{"n", 12}, {"d", 2.5}, {"t", " 12.5 "}, {"c", "12,5"}, {"e", "1e3"}, {"b", true}, {"x", "inf"}}};
    EXPECT_EQ(r.numberValue("n"), 12);
    EXPECT_EQ(r.numberValue("d"), 2.5);
    EXPECT_EQ(r.numberValue("t"), 12.5);
    EXPECT_EQ(r.numberValue("c"), 0);
    EXPECT_EQ(r.numberValue("e"), 1000);
    EXPECT_EQ(r.numberValue("b"), 0);
    EXPECT_EQ(r.numberValue("x"), 0);
    EXPECT_EQ(r.numberValue("absent"), 0);
    EXPECT_EQ(r.textValue("absent"), "");
    EXPECT_EQ(r.textValue("n"), "12");
}

} // namespace
} // namespace tessaly
