#include "tests/l10n/key_set.h"

#include "records/hall/hall_definition.h"
#include "records/json_text.h"
#include "records/record_store.h"
#include "records/translation.h"

#include <set>

namespace tessaly::l10n {

// The rules of the key set, all in one place:
//
// 1. In the program's sources (records/, sync/, exchange/, ui/, app/, platform/, host/), the
//    literal argument of each call below is a key: adjacent literals joined, escapes decoded,
//    each alternative of `c ? "a" : "b"` and each text of a braced list a key of its own, a
//    named string constant (`inline constexpr const char* x = "…"`) read for its value, and a
//    number written into the text (`"Sync failed (" + std::to_string(s) + ")."`) counted by its
//    "{n}" form, which the number fallback of `translate` looks up. A function that hands one
//    of its parameters to such a call (the screens' small wrappers, a field maker, a widget that
//    translates its label, a lambda given a name) is a rule too, found by the scan. When a
//    source translates a member of its own struct (`tr_text(s.label)`), that member's texts in
//    the source's tables of the struct are keys (`{"business", "Business name", nullptr}`).
// 2. Of the definition (`hall_definition()`): the tables' singular and plural labels, the fields'
//    labels and choices, the labels of computed values and actions, the documents' titles, the
//    dashboard's tile and list titles and empty texts, the reports' titles, descriptions, column
//    headings and the texts of their total rows. The product's title is a name and stays as it is.
// 3. Not keys: `ImportException` sentences (the import flow shows them in English as they are),
//    printed documents (English), record values a user typed, and answers of the sync service.
const std::vector<CallRule>& key_call_rules() {
    static const std::vector<CallRule> rules = {
        {"translate", {0}},
        {"tr_text", {0}},
        // Read lazily, each text translated when it is read.
        {"translate_all", {0}},
        // Widgets that keep the English text and translate it when they draw it.
        {"StatusBadge", {0}},
        // The quick form of a record action: its title and its save label.
        {"edit_values_hook()", {2, 5}},
        // A record's badge, translated when it is drawn.
        {"Badge", {0}},
        // Sync failures carry the English sentence; the sync screen translates it when it shows it.
        {"SyncError", {0}},
    };
    return rules;
}

std::vector<std::filesystem::path> program_source_folders(const std::filesystem::path& root) {
    std::vector<std::filesystem::path> out;
    for (const char* folder : {"records", "sync", "exchange", "ui", "app", "platform", "host"})
        out.push_back(root / folder);
    return out;
}

namespace {
void add(KeySet& keys, const std::string& text, const std::string& origin) {
    if (!text.empty()) keys.emplace(text, origin);
}

// Headings and the total row's texts: the rows above it hold record values.
void add_report(KeySet& keys, const ReportResult& result, const std::string& origin) {
    for (const std::string& heading : result.header)
        add(keys, heading, origin + " heading");
    if (result.totalRow)
        for (const Cell& cell : *result.totalRow)
            if (const auto* s = std::get_if<std::string>(&cell)) add(keys, *s, origin + " total row");
}
} // namespace

KeySet definition_keys(const AppDefinition& d) {
    KeySet keys;
    add(keys, d.description, "definition: description");
    for (const TableDefinition& t : d.tables) {
        const std::string origin = "definition: " + t.key;
        add(keys, t.pluralLabel, origin + " plural label");
        add(keys, t.singularLabel, origin + " singular label");
        for (const FieldDefinition& f : t.fields) {
            add(keys, f.label, origin + "." + f.key + " label");
            for (const std::string& c : f.choices)
                add(keys, c, origin + "." + f.key + " choice");
        }
        for (const ComputedValue& v : t.computedValues)
            add(keys, v.label, origin + " computed value");
        for (const RecordAction& a : t.actions)
            add(keys, a.label, origin + " action");
        for (const DocumentDefinition& doc : t.documents)
            add(keys, doc.title, origin + " document");
    }
    for (const DashboardTile& tile : d.dashboardTiles)
        add(keys, tile.title, "definition: dashboard tile");
    for (const DashboardList& list : d.dashboardLists) {
        add(keys, list.title, "definition: dashboard list");
        add(keys, list.emptyText, "definition: dashboard list empty text");
    }
    RecordStore empty;
    RecordStore sample;
    if (d.loadSampleData) d.loadSampleData(sample);
    for (const ReportDefinition& r : d.reports) {
        const std::string origin = "definition: report \"" + r.title + "\"";
        add(keys, r.title, origin + " title");
        add(keys, r.description, origin + " description");
        if (!r.build) continue;
        add_report(keys, r.build(empty), origin);
        add_report(keys, r.build(sample), origin);
    }
    return keys;
}

KeySet derive_keys(const std::filesystem::path& root) {
    KeySet keys = definition_keys(hall_definition());
    SourceScan scan = scan_sources(program_source_folders(root), key_call_rules());
    for (const auto& [key, source] : scan.keys)
        keys.emplace(key, source.file + ":" + std::to_string(source.line));
    return keys;
}

std::vector<std::string> placeholders_of(const std::string& text) {
    std::set<std::string> names;
    for (std::size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
        std::size_t close = text.find('}', open + 1);
        if (close == std::string::npos) break;
        std::string name = text.substr(open + 1, close - open - 1);
        bool word = !name.empty();
        for (char c : name)
            word = word &&
                   ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_');
        if (word) names.insert(name);
    }
    return {names.begin(), names.end()};
}

std::vector<std::string> translated_language_codes() {
    std::vector<std::string> codes;
    for (const Language& l : languages())
        if (std::string(l.code) != "en") codes.push_back(l.code);
    return codes;
}

std::string keys_as_json(const KeySet& keys) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, origin] : keys) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        append_json_text(out, json::string(key));
        out += ": \"\"";
    }
    out += keys.empty() ? "}\n" : "\n}\n";
    return out;
}

} // namespace tessaly::l10n
