/*
 * Checks that JSON text survives being read and written again, and what happens to input at the
 * edge of the format. parse_json_text gives an empty result for text it refuses, so the tests
 * assert the result before they use it, and to_json_text turns the value back into text. Numbers
 * get the most attention: their kind, their exact bits, and literals too large or too small for a
 * double. The rest covers broken surrogates, error offsets, plain text forms and the UTF-8
 * helpers.
 */
#include "records/json_text.h"
#include "records/record.h"
#include "records/text_utils.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>
#include <random>

namespace tessaly {
namespace {

// The written form has no spaces and keeps the keys in the order they were read. A double shows a
// point or an exponent, so 1.5E3 becomes 1500.0 and is read as a double again. Characters beyond
// ASCII are written as UTF-8, and control characters below the space are escaped.
TEST(JsonText, WritesTheDataFileForm) {
    struct Case {
        const char* input; // parsed, then written again
        const char* written;
    } cases[] = {
        {"1500", "1500"},
        {"1500.0", "1500.0"},
        {"1.5E3", "1500.0"},
        {"-0.5", "-0.5"},
        {"0.1", "0.1"},
        {"100000000.0", "100000000.0"},
        {"1e21", "1e+21"},
        {"18446744073709551615", "18446744073709551615"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"true", "true"},
        {"null", "null"},
        {R"({ "b" : 1, "a" : [ 2, "x" ] })", R"({"b":1,"a":[2,"x"]})"},
        {R"("quote \" backslash \\ slash \/ tab \t nl \n")",
         R"("quote \" backslash \\ slash / tab \t nl \n")"},
        {R"("\u0001\u001f\u007f")", "\"\\u0001\\u001f\x7f\""},
        {R"("\u00e9\u0627\ud83d\ude00")", "\"\xC3\xA9\xD8\xA7\xF0\x9F\x98\x80\""},
    };
    for (const auto& c : cases) {
        auto v = parse_json_text(c.input);
        ASSERT_TRUE(v) << c.input;
        EXPECT_EQ(to_json_text(*v), c.written) << c.input;
    }
}

TEST(JsonText, KeepsNumberKindsAndReadsBackTheSame) {
    auto v = parse_json_text(R"([7, 7.0, 0.30000000000000004, 123456789.125])");
    ASSERT_TRUE(v);
    // Refers into v, which has to stay alive for the loop.
    const auto& a = v->get_array();
    EXPECT_TRUE(a[0].is_int64());
    EXPECT_TRUE(a[1].is_double());
    for (const auto& x : a) {
        auto back = parse_json_text(to_json_text(x));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, x);
    }
}

TEST(JsonText, EveryDoubleWrittenReadsBackAsTheSameDouble) {
    // Besides the sums, the list holds the edges of the range: two subnormals, 5e-324 being the
    // smallest double above zero, the largest finite double and the smallest normal one, negated.
    std::vector<double> values = {
        120 * 1800 * 0.55, // a sample event cost: 118800.00000000001
        52 * 1000.10,      // a booking of 52 guests at 1,000.10
        0.1 + 0.2,         1e-310, 5e-324, std::numeric_limits<double>::max(), -2.2250738585072014e-308,
    };
    // Money-like amounts with long fractions, and doubles of every magnitude from random bits.
    std::mt19937_64 random(20260305);
    // The fixed seed gives the same sequence on every run, so a failure can be repeated.
    for (int i = 0; i < 20000; ++i) {
        values.push_back(double(random() % 100000) * (double(random() % 1000000) / 1000.0) * 0.3);
        double bits;
        std::uint64_t pattern = random();
        // Copies the 64 random bits into a double; reading them through a cast pointer would be
        // undefined behaviour.
        std::memcpy(&bits, &pattern, sizeof bits);
        // Infinities and NaN are left out: JSON has no literal for them, so they can't come back
        // as the same bits.
        if (std::isfinite(bits)) values.push_back(bits);
    }
    int wrong = 0;
    for (double d : values) {
        std::string text = to_json_text(json::value(d));
        auto back = parse_json_text(text);
        ASSERT_TRUE(back && back->is_double()) << text;
        // Compares bits because -0.0 == 0.0 would hide a lost sign. The counter moves only on a
        // mismatch, so five failures are printed in full and the rest are just counted.
        if (std::bit_cast<std::uint64_t>(back->get_double()) != std::bit_cast<std::uint64_t>(d) &&
            ++wrong <= 5)
            ADD_FAILURE() << text << " read back as " << format_double(back->get_double());
    }
    EXPECT_EQ(wrong, 0) << "of " << values.size();

    auto cost = parse_json_text("[118800.00000000001,1.5E3,-0.0]");
    ASSERT_TRUE(cost);
    EXPECT_EQ(cost->at(0).get_double(), 120 * 1800 * 0.55);
    EXPECT_EQ(to_json_text(*cost), "[118800.00000000001,1500.0,-0.0]");
}

// Half of the smallest double is about 2.47e-324, so 2.4e-324 becomes 0 and 2.5e-324 becomes
// 5e-324. On the large side the result stops at the largest finite double. Exponents with more
// digits than an int can hold must follow the same rule.
TEST(JsonText, NumbersBeyondTheDoubleRangeReadAsTheNearestFiniteDouble) {
    const double largest = std::numeric_limits<double>::max();
    struct Case {
        const char* literal;
        double value;
        const char* written; // by the next save
    } cases[] = {
        {"1e-400", 0.0, "0.0"},
        {"-1e-400", -0.0, "-0.0"},
        {"2.4e-324", 0.0, "0.0"},
        {"0.00000000000000000000000000000000000000000000000000001e-300", 0.0, "0.0"},
        {"2.5e-324", 5e-324, "5e-324"},
        {"1e400", largest, "1.7976931348623157e+308"},
        {"-1e400", -largest, "-1.7976931348623157e+308"},
        {"1.7976931348623159e308", largest, "1.7976931348623157e+308"},
        {"123456789e999999999999", largest, "1.7976931348623157e+308"},
        {"0.000001e400", largest, "1.7976931348623157e+308"},
        {"1e-2147483648", 0.0, "0.0"},
        {"-5E+0000000000000000000000000009999999999", -largest, "-1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.literal);
        auto v = parse_json_text(std::string("[") + c.literal + "]");
        ASSERT_TRUE(v);
        ASSERT_TRUE(v->at(0).is_double());
        EXPECT_EQ(v->at(0).get_double(), c.value);
        // The comparison above takes -0.0 and 0.0 as equal, so the sign is checked on its own.
        EXPECT_EQ(std::signbit(v->at(0).get_double()), std::signbit(c.value));
        EXPECT_EQ(to_json_text(*v), std::string("[") + c.written + "]");
        // Stored as a text, the number reads the same; nothing becomes infinite.
        Record r{"t", "a", {{"n", v->at(0)}, {"text", c.literal}}};
        EXPECT_EQ(r.numberValue("n"), c.value);
        EXPECT_EQ(r.numberValue("text"), c.value);
    }
    // An infinity made by a computation is saved as the nearest literal, never as null.
    EXPECT_EQ(to_json_text(json::array{HUGE_VAL, -HUGE_VAL}),
              "[1.7976931348623157e+308,-1.7976931348623157e+308]");
    // The whole text has to be a number: neither the words for special values nor a number with a
    // tail are read.
    EXPECT_EQ(read_decimal_literal("inf"), std::nullopt);
    EXPECT_EQ(read_decimal_literal("nan"), std::nullopt);
    EXPECT_EQ(read_decimal_literal("1.5x"), std::nullopt);
}

TEST(JsonText, AnEscapedLoneSurrogateReadsAsAReplacementCharacter) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* input;
        std::string text;
    } cases[] = {
        {R"(["a\ud83d b"])", "a" + fffd + " b"},
        {R"(["\udc00"])", fffd},
        {R"(["\ud83d\u0041"])", fffd + "A"},
        {R"(["\ud83d\ud83d\ude00"])", fffd + "\xF0\x9F\x98\x80"},
        {R"(["\ude00\ud83d"])", fffd + fffd},
        {R"(["x\ud83d"])", "x" + fffd},
        {R"(["\ud83d\ude00"])", "\xF0\x9F\x98\x80"}, // a pair stays what it is
        {R"(["\\ud83d"])", "\\ud83d"},               // an escaped backslash, then plain text
    };
    for (const auto& c : cases) {
        auto v = parse_json_text(c.input);
        ASSERT_TRUE(v) << c.input;
        EXPECT_EQ(v->at(0).get_string(), c.text) << c.input;
    }
    // Keys are repaired in the same way as values.
    auto keyed = parse_json_text(R"({"k\udbff":"v","n":1})");
    ASSERT_TRUE(keyed);
    EXPECT_EQ(to_json_text(*keyed), "{\"k" + fffd + "\":\"v\",\"n\":1}");
    // The escape of a broken surrogate is still refused where it isn't one.
    EXPECT_FALSE(parse_json_text(R"(["\ud83"])"));
    // Outside a string the escape is no JSON at all, so there is nothing to replace.
    EXPECT_FALSE(parse_json_text(R"([\ud83d])"));
}

TEST(JsonText, RefusesWhatIsNotJsonAndSaysWhere) {
    for (const char* bad : {"", "{", "[1,]", "{'a':1}", "\xEF\xBB\xBF[]", "[1] x", "NaN"})
        EXPECT_FALSE(parse_json_text(bad)) << bad;
    JsonSyntaxError error;
    EXPECT_FALSE(parse_json_text("[1,2,}", &error));
    // The offset counts from 0 and points at the character that can't follow: the brace in
    // "[1,2,}" is at 5, the x in "[1] x" at 4.
    EXPECT_EQ(error.offset, 5u);
    EXPECT_FALSE(error.reason.empty());
    EXPECT_FALSE(parse_json_text("[1] x", &error));
    EXPECT_EQ(error.offset, 4u);
    // The brackets balance, so it is the depth of 600 that gets this text refused.
    std::string deep = std::string(600, '[') + std::string(600, ']');
    EXPECT_FALSE(parse_json_text(deep, &error));
}

// A form for reading, not for parsing: texts lose their quotes, also inside an array, where
// to_json_text would write [1,"a"].
TEST(JsonText, TextFormOfValues) {
    struct Case {
        json::value value;
        const char* text;
    } cases[] = {
        {json::value("abc"), "abc"},
        {json::value(12), "12"},
        {json::value(12.0), "12.0"},
        {json::value(2.5), "2.5"},
        {json::value(true), "true"},
        {json::value(nullptr), "null"},
        {json::value(json::array{1, "a"}), "[1, a]"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(value_text_form(c.value), c.text);
}

// Lengths are in UTF-16 units, not bytes or characters: two letters of two bytes give 2, and so
// does one emoji of four bytes.
TEST(TextUtils, CountsUtf16UnitsAndChecksUtf8) {
    EXPECT_EQ(utf16_length("abc"), 3u);
    EXPECT_EQ(utf16_length("\xC3\xA9\xD8\xA7"), 2u);         // é ا
    EXPECT_EQ(utf16_length("\xF0\x9F\x98\x80"), 2u);         // one emoji, a surrogate pair
    EXPECT_EQ(utf16_length("\xE4\xB8\xAD\xE6\x96\x87"), 2u); // 中文

    EXPECT_TRUE(is_valid_utf8("plain ascii text, long enough for the fast path"));
    EXPECT_TRUE(is_valid_utf8("\xC3\xA9\xF0\x9F\x98\x80"));
    // In order: a cut sequence, two overlong forms, an encoded surrogate, a value above U+10FFFF,
    // a byte UTF-8 doesn't use, and a continuation byte without a start.
    for (const char* bad :
         {"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "ab\x80"})
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;

    EXPECT_EQ(trim("  \t a b \n"), "a b");
    // The no-break space and the ideographic space are trimmed too, as whole characters of two and
    // three bytes.
    EXPECT_EQ(trim("\xC2\xA0x\xE3\x80\x80"), "x");
    EXPECT_EQ(trim("   "), "");
}

} // namespace
} // namespace tessaly
