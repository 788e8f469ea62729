/*
 * Enforces which folders of the project may depend on which, as written in a table of layers. The
 * table is read once into a LayerTable, and the tests put their questions to it: one walks the
 * source files and resolves their includes to project paths, another reads the list of target
 * links written by CMake. Both get back either nothing or the text of the broken rule, to which
 * they add the file and line. Paths are compared as text from the top of the tree with forward
 * slashes, so they must have that form before the table is asked. The remaining tests pin some
 * answers of the table itself.
 */
#include "tests/support/temp_data_home.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly::test {
namespace {

namespace fs = std::filesystem;

// Relative to the top of the tree, so it serves both to open the table and to name it in messages.
constexpr const char* table_file = "tests/layers/layers.txt";

// Splits at runs of whitespace, so extra blanks or tabs give no empty words and a blank line gives
// an empty list.
std::vector<std::string> words(std::string_view line) {
    std::vector<std::string> out;
    std::istringstream in{std::string(line)};
    for (std::string word; in >> word;)
        out.push_back(word);
    return out;
}

// An empty list gets words of its own, so that a refusal by a layer without uses doesn't end in a
// gap.
std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items)
        out += (out.empty() ? "" : " ") + item;
    return out.empty() ? "nothing else" : out;
}

// Targets with a namespace, such as Qt6::Widgets, are told from paths by the "::" alone.
bool is_outside_target(std::string_view use) {
    return use.find("::") != std::string_view::npos;
}

// "records/text_utils.h" names a file, "records/hall" a folder.
bool is_single_file(std::string_view use) {
    // Judged from the spelling, without looking at the disk, so a folder named in the table must
    // have no dot in its last part.
    return !is_outside_target(use) && fs::path(use).has_extension();
}

// Makes a header and its implementation compare equal: "records/text_utils.h" and
// "records/text_utils.cpp" both become "records/text_utils".
std::string without_extension(std::string_view file) {
    return fs::path(file).replace_extension().string();
}

// Qt's versionless names stand for the same targets.
std::string canonical_target(std::string name) {
    // Only the linked name passes through here, not the entries of the table, so the table has to
    // use the Qt6:: spelling for a match.
    if (name.starts_with("Qt::")) name.replace(0, 4, "Qt6::");
    return name;
}

// One line of the table: a folder, then what its files may use, which can be folders, single
// files, outside targets or "*" for no limit.
struct Layer {
    std::string folder;
    std::vector<std::string> uses;
    // Counted from 1 in the table file, for the messages.
    int line = 0;

    bool anything() const { return std::find(uses.begin(), uses.end(), "*") != uses.end(); }
    std::string where() const { return std::string(table_file) + ":" + std::to_string(line); }
};

// Answers whether one file or target may use another. The layers are filled in by the constructor
// and not changed afterwards, so the pointers handed out by layer_of stay valid as long as the
// table does.
class LayerTable {
public:
    explicit LayerTable(std::istream& in) {
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            // Counted before blank and comment lines are skipped, so that where() points at the
            // real line.
            ++number;
            // Everything from "#" on is a comment; without one, find gives npos and the whole line
            // is kept.
            std::vector<std::string> items = words(line.substr(0, line.find('#')));
            if (items.empty()) continue;
            // The first word is the folder and the rest its uses. A folder standing alone gets an
            // empty list and may use no other layer.
            layers_.push_back(Layer{items.front(), {items.begin() + 1, items.end()}, number});
        }
    }

    const std::vector<Layer>& layers() const { return layers_; }

    // The layer of the longest folder that holds `file` (a path from the top of the tree).
    const Layer* layer_of(std::string_view file) const {
        const Layer* best = nullptr;
        for (const Layer& layer : layers_) {
            // The added slash keeps the layer "ui" from claiming a file such as "uikit/x.h".
            const bool inside = file.starts_with(layer.folder + "/");
            // "records/hall/dashboard.h" lies in both "records" and "records/hall", and the longer
            // one wins. If a folder is listed twice, the earlier line is kept.
            if (inside && (!best || layer.folder.size() > best->folder.size())) best = &layer;
        }
        return best;
    }

    // Whether a file of `from` may use `file`, a file of the tree.
    bool allows(const Layer& from, std::string_view file) const {
        const Layer* to = layer_of(file);
        // Layers are compared by address, so `from` must be an element of this table and not a
        // copy. A file that belongs to no layer is open to all.
        if (from.anything() || !to || to == &from) return true;
        for (const std::string& use : from.uses) {
            // A folder must equal the layer of the file exactly: a use of "records" doesn't open
            // "records/hall" when that is a layer of its own. A single file is matched without its
            // extension, so naming the header also admits the .cpp that a link brings in.
            if (is_single_file(use) ? without_extension(use) == without_extension(file) : use == to->folder)
                return true;
        }
        return false;
    }

    // The rule that `file` breaks by including `header`, or nothing when it may.
    std::optional<std::string> include_refusal(std::string_view file, std::string_view header) const {
        const Layer* from = layer_of(file);
        if (!from || allows(*from, header)) return std::nullopt;
        // layer_of(header) can't be null here, because allows() returns true for a file without a
        // layer.
        return "includes " + std::string(header) + " of layer " + layer_of(header)->folder + ", but " +
               from->folder + " may use only " + joined(from->uses) + " (" + from->where() + ")";
    }

    // The rule that a target in `folder` breaks by linking `target`, or nothing when it may. A project
    // target comes with its sources (its folder when it has none), all of which the linking layer must
    // be allowed to use; an outside target comes with none.
    std::optional<std::string> link_refusal(std::string_view folder, const std::string& target,
                                            const std::vector<std::string>& sources) const {
        // layer_of looks for a folder followed by a slash, so the slash lets the folder itself
        // match its layer. An empty folder becomes "/", which matches none, and its links are not
        // restricted.
        const Layer* from = layer_of(std::string(folder) + "/");
        if (!from || from->anything()) return std::nullopt;
        // No sources means an outside target. It is restricted only once some layer names it, and
        // then to the layers that do; a target that no line names may be linked from everywhere. A
        // "*" doesn't count as naming it.
        if (sources.empty()) {
            const std::string name = canonical_target(target);
            std::vector<std::string> naming;
            for (const Layer& layer : layers_)
                if (std::find(layer.uses.begin(), layer.uses.end(), name) != layer.uses.end())
                    naming.push_back(layer.folder);
            if (naming.empty() || std::find(naming.begin(), naming.end(), from->folder) != naming.end())
                return std::nullopt;
            return "links " + target + ", which only " + joined(naming) + " may link (" + table_file + ")";
        }
        // One forbidden source is enough to refuse the link, and the first one found is reported.
        // A target whose sources span several layers thus needs permission for each of them.
        for (const std::string& source : sources) {
            if (allows(*from, source)) continue;
            return "links " + target + " (built from " + source + ") of layer " + layer_of(source)->folder +
                   ", but " + from->folder + " may use only " + joined(from->uses) + " (" + from->where() +
                   ")";
        }
        return std::nullopt;
    }

private:
    std::vector<Layer> layers_;
};

// Loaded at the first call and shared by all tests of the run.
const LayerTable& table() {
    static const LayerTable loaded = [] {
        std::ifstream in(source_path(table_file));
        // An unreadable table would be empty and refuse nothing, so the failure is recorded here.
        // It has to be EXPECT, since ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(in) << source_path(table_file);
        return LayerTable(in);
    }();
    return loaded;
}

// Works on the text of the path alone: "ui/../records/record.h" below the top becomes
// "records/record.h", and a path outside the tree begins with "..".
std::string from_top(const fs::path& path) {
    return path.lexically_normal().lexically_relative(source_path("")).generic_string();
}

// The project file an include names, found as the compiler finds it (the including file's folder
// first for "...", then the top of the tree), or nothing for system and generated headers.
std::optional<std::string> project_header(const fs::path& file, char delimiter, const std::string& name) {
    std::vector<fs::path> candidates;
    if (delimiter == '"') candidates.push_back(file.parent_path() / name);
    candidates.push_back(source_path(name));
    for (const fs::path& candidate : candidates) {
        // With an error code, a path that can't be examined counts as no file instead of throwing.
        std::error_code error;
        if (!fs::is_regular_file(candidate, error)) continue;
        const std::string relative = from_top(candidate);
        // A file found outside the tree is passed over and the next candidate tried.
        if (!relative.starts_with("..")) return relative;
    }
    return std::nullopt;
}

// `#include "name"` or `#include <name>`: the delimiter and the name.
std::optional<std::pair<char, std::string>> included(std::string_view line) {
    auto skip_blanks = [&] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
            line.remove_prefix(1);
    };
    skip_blanks();
    if (!line.starts_with('#')) return std::nullopt;
    line.remove_prefix(1);
    skip_blanks();
    if (!line.starts_with("include")) return std::nullopt;
    line.remove_prefix(7);
    skip_blanks();
    // Also turns away an include through a macro and words that merely begin with "include", such
    // as include_next.
    if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
    const char open = line.front();
    const std::size_t close = line.find(open == '"' ? '"' : '>', 1);
    if (close == std::string_view::npos) return std::nullopt;
    // The closing position counts from the opening delimiter at 0: for "a.h" in quotes it is 4, so
    // three characters are taken from position 1.
    return std::pair{open, std::string(line.substr(1, close - 1))};
}

bool is_source(const fs::path& path) {
    static const std::vector<std::string> extensions{".h", ".hpp", ".cpp", ".cc", ".cxx", ".inl", ".ipp"};
    return std::find(extensions.begin(), extensions.end(), path.extension().string()) != extensions.end();
}

// Takes the first part of each layer's folder and walks it once, so that "records" and
// "records/hall" don't report the same file twice. The layer of each file is worked out again from
// its own path.
TEST(Layers, EveryIncludeOfAProjectHeaderFollowsTheTable) {
    std::vector<std::string> top_folders;
    for (const Layer& layer : table().layers()) {
        const std::string top = layer.folder.substr(0, layer.folder.find('/'));
        if (std::find(top_folders.begin(), top_folders.end(), top) == top_folders.end())
            top_folders.push_back(top);
    }
    int checked = 0;
    for (const std::string& top : top_folders) {
        if (!fs::is_directory(source_path(top))) continue; // a layer still to come
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(source_path(top))) {
            if (!entry.is_regular_file() || !is_source(entry.path())) continue;
            const std::string file = from_top(entry.path());
            std::ifstream in(entry.path());
            int number = 0;
            for (std::string line; std::getline(in, line);) {
                ++number;
                const auto include = included(line);
                if (!include) continue;
                const auto header = project_header(entry.path(), include->first, include->second);
                if (!header) continue;
                // Counts the includes that reached the table, so that the check below fails if a
                // wrong root or a broken parser leaves nothing to test.
                ++checked;
                if (const auto refusal = table().include_refusal(file, *header))
                    ADD_FAILURE() << file << ":" << number << ": " << *refusal;
            }
        }
    }
    EXPECT_GT(checked, 0) << "no include of a project header was found under " << source_path("");
}

// The line of `cmake` that links `target` to `linked`, or else the line of the target's first
// target_link_libraries call, or 0.
int link_line(const fs::path& cmake, const std::string& target, const std::string& linked) {
    std::ifstream in(cmake);
    int number = 0, call = 0;
    bool inside = false;
    for (std::string line; std::getline(in, line);) {
        ++number;
        std::string code = line.substr(0, line.find('#'));
        // Turns the parentheses into blanks so that "target_link_libraries(ui" splits into the
        // command and the target.
        std::replace_if(
            code.begin(), code.end(), [](char c) { return c == '(' || c == ')'; }, ' ');
        const std::vector<std::string> items = words(code);
        if (!items.empty() && items[0] == "target_link_libraries") {
            inside = items.size() > 1 && items[1] == target;
            // Keeps the first call as the answer for a library that is not written out by name,
            // for example one that comes from a variable.
            if (inside && !call) call = number;
        }
        if (inside && std::find(items.begin() + 1, items.end(), linked) != items.end()) return number;
        if (line.find(')') != std::string::npos) inside = false;
    }
    return call;
}

// Each line of the list has four fields parted by tabs: the target, its folder, what it links and
// the sources of that, themselves parted by semicolons.
TEST(Layers, EveryTargetLinksOnlyWhatItsLayerMayUse) {
    std::ifstream in(TESSALY_TARGET_LINKS);
    ASSERT_TRUE(in) << TESSALY_TARGET_LINKS << " is written when CMake configures the build";
    int checked = 0;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> fields;
        // Splits by hand to keep empty fields, which words() would drop and so shift the later
        // ones. At the last field tab is npos, and substr then takes the rest of the line.
        for (std::size_t start = 0;;) {
            const std::size_t tab = line.find('\t', start);
            fields.push_back(line.substr(start, tab - start));
            if (tab == std::string::npos) break;
            start = tab + 1;
        }
        ASSERT_EQ(fields.size(), 4u) << line;
        const std::string& target = fields[0];
        const std::string& folder = fields[1];
        const std::string& linked = fields[2];
        std::vector<std::string> sources;
        // "-" leaves the sources empty, which makes link_refusal treat the linked name as an
        // outside target.
        if (fields[3] != "-") {
            std::istringstream list(fields[3]);
            for (std::string source; std::getline(list, source, ';');)
                sources.push_back(source);
        }
        ++checked;
        if (const auto refusal = table().link_refusal(folder, linked, sources)) {
            const std::string cmake = (folder.empty() ? "" : folder + "/") + "CMakeLists.txt";
            ADD_FAILURE() << cmake << ":" << link_line(source_path(cmake), target, linked) << ": target "
                          << target << " " << *refusal;
        }
    }
    EXPECT_GT(checked, 0) << "no target link in " << TESSALY_TARGET_LINKS;
}

// The table itself says what the layers are: a few uses that must stay refused or allowed.
struct Use {
    // Both paths are given from the top of the tree and only looked up in the table; neither file
    // is opened.
    const char* file;
    const char* header;
    bool allowed;
};

class LayerDirection : public ::testing::TestWithParam<Use> {};

// Asks the real table, so a change there that opens or closes one of these directions fails here,
// even if no source file uses it yet.
TEST_P(LayerDirection, IsRefusedOrAllowed) {
    const Use& use = GetParam();
    const auto refusal = table().include_refusal(use.file, use.header);
    EXPECT_EQ(!refusal, use.allowed) << use.file << " -> " << use.header << ": " << refusal.value_or("");
}

INSTANTIATE_TEST_SUITE_P(
    Table, LayerDirection,
    ::testing::Values(Use{"platform/clock.cpp", "records/errors.h", false},
                      Use{"platform/ui/system_theme.cpp", "ui/theme/app_theme.h", false},
                      Use{"platform/ui/system_theme.cpp", "platform/clock.h", true},
                      Use{"records/record.cpp", "records/hall/dashboard.h", false},
                      Use{"records/app_controller.cpp", "sync/sync_client.h", false},
                      Use{"records/record.cpp", "ui/widgets/card.h", false},
                      Use{"records/hall/dashboard.cpp", "records/record.h", true},
                      Use{"sync/sync_client.cpp", "records/record_store.h", true},
                      Use{"sync/sync_client.cpp", "records/hall/hall_definition.h", false},
                      Use{"sync/sync_client.cpp", "exchange/import/import_reader.h", false},
                      Use{"exchange/document_layout.cpp", "records/hall/confirmation_document.h", false},
                      Use{"exchange/document_layout.cpp", "sync/sync_client.h", false},
                      Use{"exchange/import/csv_parser.cpp", "records/text_utils.h", true},
                      Use{"exchange/import/import_exception.h", "records/errors.h", true},
                      Use{"exchange/import/csv_parser.cpp", "records/record.h", false},
                      Use{"exchange/import/csv_parser.cpp", "platform/clock.h", false},
                      Use{"ui/dashboard/home_screen.cpp", "records/hall/dashboard.h", false},
                      Use{"ui/root/root_app.cpp", "sync/sync_client.h", true},
                      Use{"ui/root/root_app.cpp", "app/app_entry.h", false},
                      Use{"app/app_main.cpp", "records/hall/hall_definition.h", true},
                      Use{"host/main.cpp", "app/app_entry.h", true},
                      Use{"host/main.cpp", "records/record.h", false},
                      Use{"tests/ui/ui_fixture.cpp", "records/hall/sample_data.h", true},
                      Use{"bench/import/import_bench.cpp", "tests/import/zip_builder.h", true}));

// A refusal converts to true, so EXPECT_FALSE means that the link is allowed. The text_utils case
// gives a .cpp source and relies on matching without extensions; the Qt::Widgets case relies on
// the name being brought to its Qt6:: form.
TEST(LayerDirection, LinksFollowTheSameTable) {
    EXPECT_FALSE(table().link_refusal("exchange/import", "text_utils", {"records/text_utils.cpp"}));
    EXPECT_TRUE(table().link_refusal("exchange/import", "records", {"records/record.cpp"}));
    EXPECT_TRUE(table().link_refusal("ui", "hall", {"records/hall/dashboard.cpp"}));
    EXPECT_FALSE(table().link_refusal("ui", "Qt6::Widgets", {}));
    EXPECT_TRUE(table().link_refusal("records", "Qt::Widgets", {}));
    EXPECT_FALSE(table().link_refusal("records", "Qt6::Core", {}));
}

} // namespace
} // namespace tessaly::test
