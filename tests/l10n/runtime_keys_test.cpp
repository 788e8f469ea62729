// The texts the screens really ask `translate` for, recorded while every section, a record of
// every table with its editor, every report and the quick form of an action are shown: each
// must be a key of the derived set (or a record's value, which is data), so that a text that
// reaches `translate` some way the derivation doesn't know is caught here.

#include "records/translation.h"
#include "tests/l10n/key_set.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"
#include "tests/ui/record_pages_fixture.h"
#include "ui/records/record_pages.h"
#include "ui/reports/report_page.h"
#include "ui/root/root_app.h"
#include "ui/shell/home_shell.h"
#include "ui/shell/navigation_rail.h"
#include "ui/shell/page_stack.h"
#include "ui/shell/page_stack_page.h"

#include <gtest/gtest.h>
#include <set>

namespace tessaly {
namespace {

// The "{n}" form that the number fallback looks up: the first run of digits, commas and full stops.
std::string number_form(const std::string& text) {
    std::size_t i = text.find_first_of("0123456789");
    if (i == std::string::npos) return text;
    std::size_t j = i + 1;
    while (j < text.size() &&
           (std::isdigit(static_cast<unsigned char>(text[j])) || text[j] == ',' || text[j] == '.'))
        ++j;
    return text.substr(0, i) + "{n}" + text.substr(j);
}

TEST(RuntimeKeys, EveryTextTheScreensTranslateIsAKey) {
    Translations::instance().reset();
    test::RecordPagesFixture f(QSize(1280, 720));
    test::run(f.controller().addSampleData());
    test::settle();

    std::set<std::string> asked; // without arguments
    std::set<std::string> askedWithArguments;
    translate_hook() = [&](const std::string& text, const TranslateArgs& args) {
        (args.empty() ? asked : askedWithArguments).insert(text);
        return Translations::instance().translate(text, args);
    };

    RootApp& root = f.ui().root();
    HomeShell* shell = root.shell();
    ASSERT_NE(shell, nullptr);
    for (int i = 0; i < int(shell->rail()->items().size()); ++i) {
        shell->select(i);
        test::settle();
    }
    auto close_top = [&] {
        if (StackPage* top = f.top()) top->finish(false);
        test::settle();
    };
    for (const TableDefinition& table : f.controller().definition().tables) {
        const RecordTable& records = f.store().tableRecords(table.key);
        ASSERT_FALSE(records.empty()) << table.key;
        for (const Record& record : records) {
            open_record_detail(&root, f.controller(), table.key, record.id);
            test::settle();
            close_top();
        }
        Record existing = *records.begin();
        auto editing = open_record_editor(&root, f.controller(), existing);
        test::settle();
        close_top();
        Record fresh = f.controller().newRecord(table, {});
        auto creating = open_record_editor(&root, f.controller(), fresh);
        test::settle();
        close_top();
    }
    for (const ReportDefinition& report : f.controller().definition().reports) {
        open_report_page(&root, f.controller(), report);
        test::settle();
        close_top();
    }
    const TableDefinition& payments = *f.controller().definition().table("payments");
    PageContext context(&root);
    auto asking = edit_values_hook()(&context, f.controller(), "Receive payment", {*payments.field("amount")},
                                     {{"amount", 1000}}, "Save");
    test::settle();
    close_top();
    translate_hook() = [](const std::string& text, const TranslateArgs& args) {
        return Translations::instance().translate(text, args);
    };

    // A record's own texts (names, notes) pass through translate where a choice could stand.
    std::set<std::string> data;
    for (const TableDefinition& table : f.controller().definition().tables)
        for (const Record& record : f.store().tableRecords(table.key))
            for (const auto& kv : record.values)
                if (kv.value().is_string()) data.insert(std::string(kv.value().get_string()));

    // The list sizes its rows with a sample row of Latin and the table's label ("Ag Bookings …"),
    // whose badge is drawn like a real one: not a text anybody reads.
    auto measuring = [](const std::string& text) { return text.rfind("Ag ", 0) == 0; };

    const l10n::KeySet keys = l10n::derive_keys(test::source_path(""));
    std::vector<std::string> unknown;
    for (const std::string& text : asked)
        if (!keys.count(text) && !keys.count(number_form(text)) && !data.count(text) && !text.empty() &&
            !measuring(text))
            unknown.push_back(text);
    for (const std::string& text : askedWithArguments)
        if (!keys.count(text)) unknown.push_back(text);
    std::string list;
    for (const std::string& text : unknown)
        list += "\n  " + text;
    EXPECT_TRUE(unknown.empty()) << unknown.size() << " texts reach translate but are no key:" << list;
    EXPECT_GT(asked.size(), 100u) << "the screens were shown";
    Translations::instance().reset();
}

} // namespace
} // namespace tessaly
