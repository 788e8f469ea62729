#include "exchange/import/import_table.h"

#include "exchange/import/import_exception.h"
#include "exchange/import/import_text.h"
#include "exchange/import/import_values.h"

#include <algorithm>
#include <unordered_set>

namespace tessaly {

namespace {

const std::string empty_text;

const SheetCell* find_cell(const std::vector<SheetCell>& cells, std::uint32_t column) {
    const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const SheetCell& cell, std::uint32_t c) { return cell.column < c; });
    return it != cells.end() && it->column == column ? &*it : nullptr;
}

void trim_in_place(std::string& text) {
    const std::string_view trimmed = trim_view(text);
    if (trimmed.size() == text.size()) return;
    const std::size_t begin = static_cast<std::size_t>(trimmed.data() - text.data());
    text.erase(begin + trimmed.size());
    text.erase(0, begin);
}

} // namespace

std::string_view SheetRow::text(std::uint32_t column) const {
    const SheetCell* cell = find_cell(cells, column);
    return cell ? std::string_view(cell->text) : std::string_view();
}

std::vector<std::string> SheetRow::texts() const {
    std::vector<std::string> all(width);
    for (const SheetCell& cell : cells)
        if (cell.column < width) all[cell.column] = cell.text;
    return all;
}

const std::string& ImportRow::value(std::string_view key) const {
    if (!headers_) return empty_text;
    const auto header = headers_->find(key);
    if (header == headers_->end()) return empty_text;
    const SheetCell* cell = find_cell(cells_, header->second);
    return cell ? cell->text : empty_text;
}

std::vector<std::string> make_header_keys(const std::vector<std::string>& header_cells) {
    std::vector<std::string> keys;
    keys.reserve(header_cells.size());
    // Hashed, because a header row may hold millions of cells.
    std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> occurrences;
    // Key forms hold no "_", so a counted key_n can only meet a renamed column_N: the n-th "column"
    // and the column renamed at position n both ask for column_n. Only that family needs watching.
    std::unordered_set<std::string> column_family;
    for (std::size_t i = 0; i < header_cells.size(); ++i) {
        std::string key = normalize_key(header_cells[i]);
        if (key.empty()) key = "column" + std::to_string(i + 1);
        // Names that JSON tooling treats as object internals never become column keys.
        if (key == "__proto__" || key == "prototype" || key == "constructor")
            key = "column_" + std::to_string(i + 1);

        // The n-th occurrence of a key becomes key_n; where a renamed column holds that name already,
        // the count skips on to the next free number rather than give two columns one key.
        std::size_t& seen = occurrences[key];
        std::string unique;
        do {
            ++seen;
            unique = seen == 1 ? key : key + "_" + std::to_string(seen);
        } while (unique.starts_with("column_") && !column_family.insert(unique).second);
        keys.push_back(std::move(unique));
    }
    return keys;
}

ImportTable build_import_table(std::vector<SheetRow> rows) {
    if (rows.size() < 2) throw ImportException("The file needs a header row and at least one data row.");

    ImportTable table;
    table.headers = make_header_keys(rows.front().texts());
    auto index = std::make_shared<ImportHeaderIndex>();
    index->reserve(table.headers.size());
    for (std::size_t i = 0; i < table.headers.size(); ++i)
        index->emplace(table.headers[i], static_cast<std::uint32_t>(i));
    const std::size_t header_count = table.headers.size();

    table.rows.reserve(rows.size() - 1);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        std::vector<SheetCell> cells = std::move(rows[r].cells);
        std::erase_if(cells, [&](SheetCell& cell) {
            if (cell.column >= header_count) return true;
            trim_in_place(cell.text);
            return cell.text.empty();
        });
        // Release each parsed row as it is taken over, so the file is not held twice.
        rows[r] = SheetRow{};
        if (cells.empty()) continue;
        table.rows.emplace_back(std::move(cells), index);
    }
    return table;
}

} // namespace tessaly
