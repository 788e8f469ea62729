/*
 * Checks that English interface texts are picked out of C++ source as translation keys. The small
 * cases scan one snippet in memory, after its named constants have been collected, since the scan
 * looks those names up. The cases about wrappers, lambdas and tables write files to a temporary
 * folder and go through scan_sources, because there a key depends on functions and tables found
 * elsewhere in the text. The last test runs the whole derivation on the real source tree and looks
 * for sample keys.
 */
#include "tests/l10n/key_set.h"
#include "tests/l10n/source_keys.h"
#include "tests/support/temp_data_home.h"

#include <fstream>
#include <gtest/gtest.h>

namespace tessaly::l10n {
namespace {

// Collects constants before scanning, because scan_source resolves a name such as
// sync_messages::shortPassword only through the map it is handed. Both texts feed the same map, so
// `constants` can stand for a second file. The places are dropped and just the key texts returned.
std::set<std::string> keys_of(const std::string& source, const std::string& constants = {}) {
    std::map<std::string, std::set<std::string>> named;
    collect_constants(constants, named);
    collect_constants(source, named);
    SourceScan scan;
    scan_source(source, "x.cpp", key_call_rules(), named, scan);
    std::set<std::string> out;
    for (const auto& [key, where] : scan.keys)
        out.insert(key);
    return out;
}

using Keys = std::set<std::string>;

// One snippet and the complete set of keys it must give; an empty set means that nothing in it may
// be taken for a key.
struct ScanCase {
    // Becomes the end of the test's name, so GoogleTest needs it unique in the suite and made of
    // letters, digits and underscores.
    const char* name;
    const char* source;
    Keys keys;
};

class SourceScanTest : public ::testing::TestWithParam<ScanCase> {};

// Compares whole sets, so a text wrongly taken for a key fails just as a missing one does.
TEST_P(SourceScanTest, FindsTheLiteralTexts) {
    EXPECT_EQ(keys_of(GetParam().source), GetParam().keys);
}

INSTANTIATE_TEST_SUITE_P(
    Literals, SourceScanTest,
    ::testing::Values(
        ScanCase{"Plain", R"(x = translate("Dashboard");)", {"Dashboard"}},
        ScanCase{"WithArguments", R"(translate("and {n} more", {{"n", json::value(3)}});)", {"and {n} more"}},
        ScanCase{"AdjacentLiteralsOverLines",
                 "throw LoadError(translate(\n  \"The record numbers \"\n  \"can't be read.\",\n {}));",
                 {"The record numbers can't be read."}},
        ScanCase{"Escapes",
                 R"(translate("A \"quoted\" \\ word\tand \u00E9 \x41\101");)",
                 {"A \"quoted\" \\ word\tand \xC3\xA9 AA"}},
        ScanCase{"Utf8AndRawLiterals",
                 R"x(translate(u8"Syncing…"); tr_text(R"(Say "hi")");)x",
                 {"Syncing…", "Say \"hi\""}},
        ScanCase{"Alternatives",
                 R"(translate(isNew ? "New {what}" : "Edit {what}", args);)",
                 {"New {what}", "Edit {what}"}},
        ScanCase{
            "NestedAlternatives", R"(tr_text(a ? "One" : b ? "Two" : "Three");)", {"One", "Two", "Three"}},
        ScanCase{"NumberWrittenIn",
                 R"(throw SyncError("Sync failed (" + std::to_string(status) + ").");)",
                 {"Sync failed ({n})."}},
        ScanCase{"BracedList", R"(auto m = translate_all({"First.", "Second."});)", {"First.", "Second."}},
        ScanCase{"NamedConstant",
                 "inline constexpr const char* shortPassword = \"Use at least \" \"8 characters.\";\n"
                 "void f() { throw SyncError(sync_messages::shortPassword); }",
                 {"Use at least 8 characters."}},
        ScanCase{"LaterArgument",
                 R"(edit_values_hook()(page, c, "Receive payment", fields, {}, "Save");)",
                 {"Receive payment", "Save"}},
        ScanCase{"AggregateBraces", R"(return Badge{"Balance due", colours::red};)", {"Balance due"}},
        ScanCase{"ConversionAround", R"(translate(std::string("Total"));)", {"Total"}},
        ScanCase{"CommentsAndOtherCalls",
                 "// translate(\"Not this\")\n/* tr_text(\"Nor this\") */ painter.translate(0, 3);\n"
                 "print(\"Nor this one\"); translate(label);",
                 {}},
        ScanCase{"TextBuiltAtRunTimeIsNoKey", R"(translate("Hello " + name);)", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The member table.pluralLabel can't be resolved to a text, so its call is recorded with its place
// and yields no key, while the literal beside it still does.
TEST(SourceScan, CallsWithoutLiteralsAreCountedAsTextsThatTravelAsValues) {
    SourceScan scan;
    scan_source("void f() {\n translate(table.pluralLabel);\n translate(\"Yes\");\n}", "ui/x.cpp",
                key_call_rules(), {}, scan);
    // Stops the test here when the count is wrong, since the next line indexes the first element.
    ASSERT_EQ(scan.dynamicCalls.size(), 1u);
    EXPECT_EQ(scan.dynamicCalls[0].line, 2);
    EXPECT_EQ(scan.keys.at("Yes").line, 3);
}

// The wrappers are chained across the files in both directions: hint in a.cpp calls row_text in
// b.cpp, which calls add_field in a.cpp, which calls tr_text. "Via two wrappers" is therefore
// found only if new rules are applied again to text already read, whatever the file order. The Row
// constructor checks that a parameter passed on in an initializer list counts too.
TEST(SourceScan, FunctionsThatPassAParameterOnToTranslateAreRulesToo) {
    test::TempDataHome home;
    const auto folder = home.root() / "ui";
    std::filesystem::create_directories(folder);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before scan_sources reads it.
    std::ofstream(folder / "a.cpp") << R"(
QLineEdit* add_field(AppDialog& dialog, const char* label, const char* note = nullptr, int width = 0) {
    auto* frame = new FieldFrame(tr_text(label), &dialog);
    frame->setNote(tr_text(note));
}
Row::Row(const std::string& label, QWidget* parent)
    : QWidget(parent), label_(new TextView(QString::fromStdString(translate(label)))) {}
QString hint(int n, const std::string& text) { return row_text(text); }
)";
    std::ofstream(folder / "b.cpp") << R"(
QString row_text(const std::string& s) const { return add_field(*this, s.c_str(), s); }
void f() {
    add_field(d, "Sync account", "The same on all your devices.", 300);
    new Row("Number", this);
    hint(3, "Via two wrappers");
    other("Not a text");
})";
    SourceScan scan = scan_sources({folder}, key_call_rules());
    Keys keys;
    for (const auto& [key, where] : scan.keys)
        keys.insert(key);
    // "Not a text" must be absent, because the function other hands nothing to a rule.
    EXPECT_EQ(keys, (Keys{"Sync account", "The same on all your devices.", "Number", "Via two wrappers"}));
}

// tr_text receives s.label and s.hint, which makes those two columns of TextSetting hold keys,
// while "business", "currency" and "footer" in the key column must stay out. The columns count for
// each table of that type: "Note at the bottom" comes from `more`, which the loop never reads, and
// is given by a designated initializer. A nullptr hint yields nothing.
TEST(SourceScan, NamedLambdasAndTablesOfTranslatedMembersGiveKeys) {
    const char* source = R"(
struct TextSetting {
    const char* key;
    const char* label;
    const char* hint = nullptr; // nullptr for none
    int width() const;
};
const TextSetting textSettings[] = {
    {"business", "Business name", nullptr},
    {"currency", "Currency symbol", "Rs, $, AED"},
};
std::vector<TextSetting> more = {{"footer", .label = "Note at the bottom"}};
void build() {
    auto heading = [&](const char* text) { column->addWidget(new TextView(tr_text(text))); };
    auto note = [this](const char* text, int colour) mutable -> void { add(tr_text(text), colour); };
    heading("Business details");
    note("Printed at the top of receipts.", 1);
    for (const TextSetting& s : textSettings) {
        frame(tr_text(s.label));
        if (s.hint) line->setPlaceholderText(tr_text(s.hint));
    }
})";
    test::TempDataHome home;
    const auto folder = home.root() / "ui";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "settings.cpp") << source;
    Keys keys;
    // Binding to the keys member keeps the whole temporary scan alive until the loop ends.
    for (const auto& [key, where] : scan_sources({folder}, key_call_rules()).keys)
        keys.insert(key);
    EXPECT_EQ(keys, (Keys{"Business details", "Printed at the top of receipts.", "Business name",
                          "Currency symbol", "Rs, $, AED", "Note at the bottom"}));
}

// The names come back sorted and once each, so the repeated {n} appears a single time and before
// {what}. Braces holding blanks or nothing are ordinary text.
TEST(Placeholders, AreTheWordsInBraces) {
    EXPECT_EQ(placeholders_of("{what} {n} of {n}, {not a name} {}"), (std::vector<std::string>{"n", "what"}));
    EXPECT_TRUE(placeholders_of("No braces").empty());
}

// Some keys of every origin the derivation knows: literal calls, wrappers, constants, numbers
// written in, the definition's texts and its reports.
TEST(DerivedKeys, HoldTheTextsOfEveryOrigin) {
    KeySet keys = derive_keys(test::source_path(""));
    // Looks for samples instead of comparing the whole set, so adding interface texts doesn't
    // break the test. Changing one of these texts in the program means changing it here.
    for (const char* key : {"Dashboard",                                                   // tr_text
                            "Welcome to {name}",                                           // translate
                            "This hall is already booked for that date and slot ({who}).", // the booking rule
                            "In {n} days",
                            "Balance due",                // badges
                            "Receive payment",            // action and form title
                            "Use at least 8 characters.", // a sync message constant
                            "Sync failed ({n}).",         // a number written in
                            "Bookings",
                            "Booking",
                            "Customer name",
                            "Full day",
                            "Food and ingredients",
                            "Profit",
                            "Booking confirmation",
                            "Events in the next 30 days",
                            "No tentative bookings.",
                            "Event calendar",
                            "Every upcoming booking by date, with hall, slot, guests and balance.",
                            "Revenue",
                            "Total"})
        EXPECT_TRUE(keys.count(key)) << key;
    EXPECT_FALSE(keys.count("Tessaly")) << "the product's name is not translated";
    // The mapped value tells where a key came from, which is all that could identify an empty one.
    for (const auto& [key, origin] : keys)
        EXPECT_FALSE(key.empty()) << origin;
}

} // namespace
} // namespace tessaly::l10n
