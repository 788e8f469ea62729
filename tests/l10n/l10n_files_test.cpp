/*
 * Compares each language's translation file with the set of texts the program passes to
 * `translate`, in both directions. The parameterised test reads one JSON file per language code
 * and hands the parsed object to `faults_of`, which returns plain lines instead of failing, so a
 * single run reports every fault of a file. Because it takes the key set as an argument, the last
 * test can check it against a small made-up set.
 */
#include "records/json_text.h"
#include "tests/l10n/key_set.h"
#include "tests/support/temp_data_home.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace tessaly::l10n {
namespace {

const KeySet& program_keys() {
    static const KeySet keys = derive_keys(test::source_path(""));
    // The static is filled on the first call and then shared, so the sources are scanned once per
    // process, not once per language.
    return keys;
}

std::string quoted(const std::string& key) {
    return to_json_text(json::string(key));
}

// Every way in which one file differs from the program's keys, one line each.
std::vector<std::string> faults_of(const json::object& file, const KeySet& keys) {
    std::vector<std::string> faults;
    for (const auto& [key, origin] : keys)
        if (!file.contains(key)) faults.push_back("lacks " + quoted(key) + " (" + origin + ")");
    for (const auto& member : file) {
        const std::string key(member.key());
        if (!keys.count(key)) {
            faults.push_back("holds " + quoted(key) + ", which the program no longer uses");
            // Each `continue` limits a member to one fault and guards the steps below:
            // `get_string` needs a value already known to be a string.
            continue;
        }
        if (!member.value().is_string()) {
            faults.push_back("gives " + quoted(key) + " a value that is not a text");
            continue;
        }
        const std::string value(member.value().get_string());
        if (value.empty() || std::all_of(value.begin(), value.end(), [](char c) { return c == ' '; })) {
            faults.push_back("leaves " + quoted(key) + " empty");
            continue;
        }
        // Names come back sorted and without repeats, so a translation may reorder or repeat
        // placeholders but not rename, add or drop one.
        if (placeholders_of(value) != placeholders_of(key))
            faults.push_back("translates " + quoted(key) + " as " + quoted(value) +
                             ", whose placeholders differ");
    }
    return faults;
}

class TranslationFileTest : public ::testing::TestWithParam<std::string> {};

TEST_P(TranslationFileTest, HoldsEveryKeyOfTheProgramAndNothingElse) {
    const std::string code = GetParam();
    const auto path = test::source_path("assets/l10n/" + code + ".json");
    ASSERT_TRUE(std::filesystem::exists(path)) << code << ".json is missing";
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    std::optional<json::value> parsed = parse_json_text(text.str());
    // Must end the test here, as the next line dereferences the optional and takes its object.
    ASSERT_TRUE(parsed && parsed->is_object()) << code << ".json is not a JSON object";
    std::vector<std::string> faults = faults_of(parsed->get_object(), program_keys());
    std::string report;
    for (const std::string& f : faults)
        report += "\n  " + code + ": " + f;
    EXPECT_TRUE(faults.empty()) << code << ".json has " << faults.size() << " faults:" << report;
}

// The code becomes part of the test's name, where GoogleTest accepts only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Languages, TranslationFileTest, ::testing::ValuesIn(translated_language_codes()),
                         [](const auto& info) { return info.param; });

TEST(TranslationFileFaults, AreNamedKeyByKey) {
    KeySet keys = {{"Save", "a.cpp:1"},
                   {"and {n} more", "a.cpp:2"},
                   {"Welcome to {name}", "a.cpp:3"},
                   {"Cancel", "a.cpp:4"}};
    // "Save" is correct and yields nothing; the empty "Welcome to {name}" also lacks its
    // placeholder, yet counts only as empty.
    auto file = parse_json_text(R"({"Save":"Speichern","and {n} more":"und {count} weitere",)"
                                R"("Welcome to {name}":"","Old text":"Alt"})");
    ASSERT_TRUE(file);
    std::vector<std::string> faults = faults_of(file->get_object(), keys);
    std::vector<std::string> expected = {
        "lacks \"Cancel\" (a.cpp:4)",
        "translates \"and {n} more\" as \"und {count} weitere\", whose placeholders differ",
        "leaves \"Welcome to {name}\" empty",
        "holds \"Old text\", which the program no longer uses",
    };
    // Sorting both lists keeps the order of reporting out of the comparison.
    std::sort(faults.begin(), faults.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(faults, expected);
}

} // namespace
} // namespace tessaly::l10n
