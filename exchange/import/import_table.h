#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

inline constexpr std::size_t max_import_rows = 200'000;
inline constexpr const char* too_many_rows_message = "The file has more than 200000 rows.";

// The texts that the cells of one file show. Each is kept once, where it never moves, and cells hold
// views of it: a shared string that 200,000 cells show costs its length once, not 200,000 times.
class ImportTextStore {
public:
    ImportTextStore() = default;
    ImportTextStore(const ImportTextStore&) = delete;
    ImportTextStore& operator=(const ImportTextStore&) = delete;

    // A lasting copy of `text`.
    std::string_view keep(std::string_view text);
    // Keeps the whole string without copying it. Its characters may still be rewritten in place, but
    // its length must not change.
    std::string& adopt(std::string text);

private:
    std::deque<std::string> adopted_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    std::size_t free_size_ = 0;
};

struct SheetCell {
    std::uint32_t column = 0;
    std::string_view text;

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

// The rows of a file together with the store that holds what their cells view.
struct SheetRows {
    std::vector<SheetRow> rows;
    std::shared_ptr<ImportTextStore> texts = std::make_shared<ImportTextStore>();
};

// The header keys and cell texts of one table, shared by the table and each of its rows.
class ImportTableData;

// One data row of an import: a text for every header key. It keeps what it views alive, also when
// it outlives its table.
class ImportRow {
public:
    ImportRow(std::vector<SheetCell> cells, std::shared_ptr<const ImportTableData> table)
        : cells_(std::move(cells))
        , table_(std::move(table)) {}

    // The trimmed text of the cell under that header; empty for a missing cell or an unknown key.
    // Valid while this row, or a copy of it, lives.
    std::string_view value(std::string_view key) const;

private:
    std::vector<SheetCell> cells_; // trimmed, non-empty, under a header
    std::shared_ptr<const ImportTableData> table_;
};

class ImportTable {
public:
    ImportTable() = default;
    ImportTable(std::shared_ptr<const ImportTableData> data, std::vector<ImportRow> rows)
        : data_(std::move(data))
        , rows_(std::move(rows)) {}

    // Unique keys, in column order.
    const std::vector<std::string>& headers() const;
    // Blank rows left out.
    const std::vector<ImportRow>& rows() const { return rows_; }

private:
    std::shared_ptr<const ImportTableData> data_;
    std::vector<ImportRow> rows_;
};

// The first row gives the header keys; every later non-blank row a data row.
ImportTable build_import_table(SheetRows rows);
std::vector<std::string> make_header_keys(const SheetRow& header);
std::vector<std::string> make_header_keys(const std::vector<std::string>& header_cells);

} // namespace tessaly
