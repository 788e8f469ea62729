#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tessaly {

inline constexpr std::size_t max_import_rows = 200'000;
inline constexpr const char* too_many_rows_message = "The file has more than 200000 rows.";

struct SheetCell {
    std::uint32_t column = 0;
    std::string text;

    bool operator==(const SheetCell&) const = default;
};

// One row as a file gives it: `width` columns, of which only those in `cells` hold a non-empty text
// (ascending by column). A worksheet may place two cells 16,000 columns apart; keeping only what is
// there keeps memory in step with the file.
struct SheetRow {
    std::uint32_t width = 0;
    std::vector<SheetCell> cells;

    std::string_view text(std::uint32_t column) const;
    // All `width` texts, the empty ones included.
    std::vector<std::string> texts() const;
};

// Hashes std::string and std::string_view alike, so a lookup by view makes no string.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept {
        return std::hash<std::string_view>{}(text);
    }
};

// Header key to column, shared by all rows of one table.
using ImportHeaderIndex = std::unordered_map<std::string, std::uint32_t, TextHash, std::equal_to<>>;

// One data row of an import: a text for every header key.
class ImportRow {
public:
    ImportRow(std::vector<SheetCell> cells, std::shared_ptr<const ImportHeaderIndex> headers)
        : cells_(std::move(cells))
        , headers_(std::move(headers)) {}

    // The trimmed text of the cell under that header; empty for a missing cell or an unknown key.
    const std::string& value(std::string_view key) const;

private:
    std::vector<SheetCell> cells_; // trimmed, non-empty, under a header
    std::shared_ptr<const ImportHeaderIndex> headers_;
};

struct ImportTable {
    std::vector<std::string> headers; // unique keys, in column order
    std::vector<ImportRow> rows;      // blank rows left out
};

// The first row gives the header keys; every later non-blank row a data row.
ImportTable build_import_table(std::vector<SheetRow> rows);
std::vector<std::string> make_header_keys(const std::vector<std::string>& header_cells);

} // namespace tessaly
