/*
 * Checks how imported text becomes a date or a number, and how headings and titles are compared.
 * Several tests run a table of inputs through one function and print the input on failure, so a
 * failing row names itself and the rest still run. The number tests cover a lenient reader for
 * typed amounts and two stricter ones, which differ on empty text, on overflow and in how they
 * report failure.
 */
#include "exchange/import/import_values.h"

#include <charconv>
#include <cmath>
#include <gtest/gtest.h>

namespace tessaly {
namespace {

using namespace std::chrono;

// One row: the text as typed and the date it must give, where nullopt means that the text is
// refused.
struct DateCase {
    const char* text;
    std::optional<year_month_day> expected;
};

// Numeric dates are read day first, and month first only when that fails: 05/03/2025 is 5 March,
// 03/25/2025 can only be 25 March, and 31/04/2025 is no date in either order. A short year counts
// from 2000, so 99 is 2099. Beside a month name the year needs four digits, hence the refusal of
// "5 March 25".
TEST(ImportValues, ReadsDatesAsPeopleTypeThem) {
    const year_month_day march5 = 2025y / March / 5;
    const DateCase cases[] = {
        {"2025-03-05", march5},
        {"2025-03-05T10:30", march5},
        {"  2025-3-5 10:30:00 ", march5},
        {"05/03/2025", march5},
        {"5-3-25", march5},
        {"5.3.2025", march5},
        {"5/3-2025", march5}, // each separator on its own
        {"03/25/2025", 2025y / March / 25},
        {"5/3/024", 2024y / March / 5},
        {"5/3/99", 2099y / March / 5},
        {"2025/3/5", march5},
        {"2025.03.05", march5},
        {"March 5th, 2025", march5},
        {"5 Mar 2025", march5},
        {"1st of May 2024", 2024y / May / 1},
        {"12 March 1999", 1999y / March / 12},
        {"2024, feb 29", 2024y / February / 29},
        {"13/13/2025", std::nullopt},
        {"31/04/2025", std::nullopt},
        {"29/02/2025", std::nullopt},
        {"2025-02-30", std::nullopt},
        {"Mar 2025", std::nullopt},
        {"5 March 25", std::nullopt},
        {"5 March 0999", std::nullopt},
        {"5 March 0000 2025", std::nullopt}, // the first four digits are the year, even 0000
        {"123/3/2025", std::nullopt},
        {"5/3/20255", std::nullopt},
        {"2025-03-05x", std::nullopt},
        {"2025-03-05 10:30\nnext line", std::nullopt}, // the time part stays on one line
        {"", std::nullopt},
        {"soon", std::nullopt},
    };
    const ImportValueParser parser;
    for (const DateCase& c : cases)
        EXPECT_EQ(parse_import_date(parser, c.text), c.expected) << c.text;
}

// Years run from 1000 to 9999. 2100 is divisible by 100 but not by 400, so it has no 29 February.
TEST(ImportValues, ChecksCalendarDates) {
    EXPECT_EQ(checked_date(2024, 2, 29), 2024y / February / 29);
    EXPECT_EQ(checked_date(2100, 2, 29), std::nullopt);
    EXPECT_EQ(checked_date(999, 1, 1), std::nullopt);
    EXPECT_EQ(checked_date(10000, 1, 1), std::nullopt);
    EXPECT_EQ(checked_date(2025, 0, 1), std::nullopt);
    EXPECT_EQ(checked_date(2025, 1, 32), std::nullopt);
}

// With both marks present, the later one is the decimal mark. A lone comma groups thousands when
// three digits follow (1,234) and is a decimal mark otherwise (12,5). Letters are dropped unless
// the text is a number in exponent form, which is why "Rs 1e5" gives 15 and not 100000.
TEST(ImportValues, ReadsNumbersAsPeopleTypeThem) {
    const struct {
        const char* text;
        double expected; // NaN: not a number
    } cases[] = {
        {"1,234.56", 1234.56},
        {"1.234,56", 1234.56},
        {"1,234", 1234},
        {"12,5", 12.5},
        {"12,50", 12.5},
        {"12,", 12},
        {"1,234,567", 1234567},
        {"Rs 1,500", 1500},
        {"(1,200.00)", -1200},
        {"(1,500)", -1500},
        {"+5", 5},
        {"-7.5", -7.5},
        {" 42 ", 42},
        {".5", 0.5},
        {"5.", 5},
        {"€ 3.000,00", 3000},
        {"12-3", NAN},
        {"5-", NAN},
        {"-", NAN},
        {"abc", NAN},
        {"", NAN},
        {"n/a", NAN},
        {"1.2.3", NAN},
        {"()", NAN},
        // The exponent form in which the export writes very large and very small numbers.
        {"1e+21", 1e21},
        {"1e-07", 1e-7},
        {"-2.5E3", -2500},
        {".5e1", 5},
        {"(1e+21)", -1e21},
        {"1e400", NAN}, // beyond a double, as a plain number of 400 digits is
        {"1e-400", 0},
        {"1e", 1}, // no exponent: read as before
        {"e5", 5},
        {"1e+", NAN},
        {"Rs 1e5", 15},
    };
    // NaN equals nothing, itself included, so those rows need isnan rather than a comparison.
    for (const auto& c : cases) {
        const double value = parse_import_number(c.text);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(value)) << c.text << " gave " << value;
        else
            EXPECT_DOUBLE_EQ(value, c.expected) << c.text;
    }
    EXPECT_TRUE(std::isnan(parse_import_number(std::string(400, '9')))) << "beyond a double";
}

// to_chars without a format writes the shortest text that reads back as the same double, so the
// comparison can be exact. The values include the smallest subnormal, the smallest normal and the
// largest double.
TEST(ImportValues, ReadsBackTheShortestFormOfEveryNumber) {
    for (const double value : {1e21, 1e-7, 1.5e300, -2.5e-10, 5e-324, 2.2250738585072014e-308,
                               1.7976931348623157e308, 123456789012345678e3, 0.1, 1500.0, -0.0}) {
        char text[64];
        const char* end = std::to_chars(text, text + sizeof text, value).ptr;
        const double read = parse_import_number(std::string_view(text, static_cast<std::size_t>(end - text)));
        EXPECT_EQ(read, value) << std::string_view(text, static_cast<std::size_t>(end - text));
        // -0.0 == 0.0 is true, so a lost sign would pass the comparison above.
        EXPECT_EQ(std::signbit(read), std::signbit(value));
    }
}

// Brackets set the sign instead of flipping it: (-5) stays -5, and (0) becomes -0.0, which equals
// 0 and shows only in the sign bit.
TEST(ImportValues, BracketsAlwaysMakeANegativeNumber) {
    EXPECT_EQ(parse_import_number("(-5)"), -5);
    const double zero = parse_import_number("(0)");
    EXPECT_EQ(zero, 0);
    EXPECT_TRUE(std::signbit(zero));
}

TEST(ImportValues, PlainDecimalIsStrict) {
    EXPECT_EQ(parse_plain_decimal(""), 0);
    EXPECT_EQ(parse_plain_decimal("+12.50"), 12.5);
    EXPECT_EQ(parse_plain_decimal("0." + std::string(400, '0') + "1"), 0); // too small for a double
    for (const char* text : {"1e5", "1..2", ".", "+", "--1", "1 2", "inf", "nan", "0x10"})
        EXPECT_TRUE(std::isnan(parse_plain_decimal(text))) << text;
}

// Infinity and zero tell a number too large from one too small. The sign of the written exponent
// cannot decide this: 1 followed by 400 zeros with e-50 is 1e350, still beyond the largest double
// of about 1.8e308.
TEST(ImportValues, ReadDecimalKnowsHugeFromTiny) {
    EXPECT_EQ(read_decimal("1e400"), INFINITY);
    EXPECT_EQ(read_decimal("-1e400"), -INFINITY);
    EXPECT_EQ(read_decimal("1e-400"), 0);
    EXPECT_EQ(read_decimal("0.0001e-400"), 0);
    EXPECT_EQ(read_decimal("1" + std::string(400, '0') + "e-50"), INFINITY);
    EXPECT_EQ(read_decimal("+-1"), std::nullopt);
    EXPECT_EQ(read_decimal("1x"), std::nullopt);
}

// Only ASCII letters and digits survive, so an accented letter vanishes instead of losing its
// accent.
TEST(ImportValues, NormalizesKeys) {
    for (const char* text : {"Customer name", "CUSTOMER_NAME", "  customer-name  ", "Customer\u00A0Name"})
        EXPECT_EQ(normalize_key(text), "customername") << text;
    EXPECT_EQ(normalize_key("Prix (€) 2"), "prix2");
    EXPECT_EQ(normalize_key("Événement"), "vnement");
    // Lower case is Unicode's: the capital I with a dot becomes i, the Kelvin sign k.
    EXPECT_EQ(normalize_key("\u0130D \u212A"), "idk");
}

// Either of the first two arguments can match a heading: Client matches none, but customer does,
// and eventDate meets "Event date" once case and spaces are gone. The heading comes back as
// spelled in the list.
TEST(ImportValues, FindsTheColumnOfAField) {
    const std::vector<std::string> headings{"Number", "Customer Name", "customer", "Event date"};
    EXPECT_EQ(find_field_column("Customer name", "customer", headings), "Customer Name");
    EXPECT_EQ(find_field_column("Client", "customer", headings), "customer");
    EXPECT_EQ(find_field_column("Date", "eventDate", headings), "Event date");
    EXPECT_EQ(find_field_column("Hall", "hall", headings), std::nullopt);
}

// Case is ignored for accented letters too, but the whole title must match, and an empty text does
// not.
TEST(ImportValues, MatchesReferencesByTitle) {
    EXPECT_TRUE(reference_title_matches("Grand Hall", "  grand HALL "));
    EXPECT_TRUE(reference_title_matches("Élodie Martin", "ÉLODIE MARTIN"));
    EXPECT_FALSE(reference_title_matches("Grand Hall", "Grand Hall 2"));
    EXPECT_FALSE(reference_title_matches("Grand Hall", ""));
}

} // namespace
} // namespace tessaly
