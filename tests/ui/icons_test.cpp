// Every icon that a screen or the hall business names has its picture among the assets: a
// missing one leaves an empty button (an icon button without a label shows nothing at all).
#include "records/hall/hall_definition.h"
#include "tests/support/temp_data_home.h"
#include "ui/theme/icons.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace tessaly {
namespace {

std::set<std::string> icons_named_in_screens() {
    // IconButton("name", …), AppButton(AppButton::Kind::k, "name", …), paint_icon(painter, rect, "name", …)
    static const std::regex call(
        R"re((?:IconButton\(|AppButton\(AppButton::Kind::\w+,\s*|paint_icon\([^;"]*?,\s*)"([a-z0-9_]+)")re");
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(test::source_path("ui"))) {
        if (entry.path().extension() != ".cpp") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it)
            names.insert((*it)[1].str());
    }
    return names;
}

TEST(Icons, EveryIconNamedHasItsPicture) {
    std::set<std::string> names = icons_named_in_screens();
    EXPECT_GT(names.size(), 15u) << "the scan of the screens finds the icon names";
    const AppDefinition definition = hall_definition();
    names.insert(icon_asset_name(definition.icon).toStdString());
    for (const TableDefinition& table : definition.tables) {
        names.insert(icon_asset_name(table.icon).toStdString());
        for (const RecordAction& action : table.actions)
            names.insert(icon_asset_name(action.icon).toStdString());
    }
    for (const std::string& name : names)
        EXPECT_TRUE(std::filesystem::exists(test::source_path("assets/icons/" + name + ".svg")))
            << "assets/icons/" << name << ".svg is missing";
}

} // namespace
} // namespace tessaly
