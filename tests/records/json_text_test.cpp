#include "records/json_text.h"
#include "records/text_utils.h"

#include <gtest/gtest.h>

namespace tessaly {
namespace {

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
    const auto& a = v->get_array();
    EXPECT_TRUE(a[0].is_int64());
    EXPECT_TRUE(a[1].is_double());
    for (const auto& x : a) {
        auto back = parse_json_text(to_json_text(x));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, x);
    }
}

TEST(JsonText, RefusesWhatIsNotJson) {
    for (const char* bad : {"", "{", "[1,]", "{'a':1}", "\xEF\xBB\xBF[]", "[1] x", "NaN"})
        EXPECT_FALSE(parse_json_text(bad)) << bad;
}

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

TEST(TextUtils, CountsUtf16UnitsAndChecksUtf8) {
    EXPECT_EQ(utf16_length("abc"), 3u);
    EXPECT_EQ(utf16_length("\xC3\xA9\xD8\xA7"), 2u);         // é ا
    EXPECT_EQ(utf16_length("\xF0\x9F\x98\x80"), 2u);         // one emoji, a surrogate pair
    EXPECT_EQ(utf16_length("\xE4\xB8\xAD\xE6\x96\x87"), 2u); // 中文

    EXPECT_TRUE(is_valid_utf8("plain ascii text, long enough for the fast path"));
    EXPECT_TRUE(is_valid_utf8("\xC3\xA9\xF0\x9F\x98\x80"));
    for (const char* bad :
         {"\xC3", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xFF", "ab\x80"})
        EXPECT_FALSE(is_valid_utf8(bad)) << bad;

    EXPECT_EQ(trim("  \t a b \n"), "a b");
    EXPECT_EQ(trim("\xC2\xA0x\xE3\x80\x80"), "x");
    EXPECT_EQ(trim("   "), "");
}

} // namespace
} // namespace tessaly
