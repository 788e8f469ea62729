#include "exchange/import/import_table.h"

#include "exchange/import/import_exception.h"
#include "exchange/import/import_text.h"
#include "exchange/import/import_values.h"

#include <QHashFunctions>
#include <algorithm>
#include <boost/unordered/unordered_flat_map.hpp>
#include <boost/unordered/unordered_flat_set.hpp>
#include <charconv>
#include <cstring>
#include <optional>

namespace tessaly {

namespace {

constexpr std::size_t block_size = 64 * 1024;

// Keys, held as their positions in a list of keys, hashed and compared by their text; a lookup may
// give the text itself. The texts come from the file, so the hash is seeded per process: a header
// row made to collide in a fixed hash cannot turn every lookup into a walk over all the others.
class KeyHash {
public:
    using is_transparent = void;
    explicit KeyHash(const std::vector<std::string>* keys = nullptr)
        : keys_(keys)
        , seed_(QHashSeed::globalSeed()) {}
    std::size_t operator()(std::string_view key) const noexcept {
        return qHash(QByteArrayView(key.data(), static_cast<qsizetype>(key.size())), seed_);
    }
    std::size_t operator()(std::uint32_t position) const noexcept { return (*this)((*keys_)[position]); }

private:
    const std::vector<std::string>* keys_;
    std::size_t seed_;
};

class KeyEqual {
public:
    using is_transparent = void;
    explicit KeyEqual(const std::vector<std::string>& keys)
        : keys_(&keys) {}
    std::string_view text(std::string_view key) const { return key; }
    std::string_view text(std::uint32_t position) const { return (*keys_)[position]; }
    template <typename A, typename B> bool operator()(const A& a, const B& b) const {
        return text(a) == text(b);
    }

private:
    const std::vector<std::string>* keys_;
};

const SheetCell* find_cell(const std::vector<SheetCell>& cells, std::uint32_t column) {
    const auto it = std::lower_bound(cells.begin(), cells.end(), column,
                                     [](const SheetCell& cell, std::uint32_t c) { return cell.column < c; });
    return it != cells.end() && it->column == column ? &*it : nullptr;
}

std::string numbered(std::string_view prefix, std::size_t number) {
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    std::string text;
    text.reserve(prefix.size() + static_cast<std::size_t>(end - digits));
    text.append(prefix).append(digits, static_cast<std::size_t>(end - digits));
    return text;
}

// The key an empty header cell gets names its own position: "column3" stands in the third column.
// The position such a key names, if it has that form.
std::optional<std::size_t> named_position(std::string_view key) {
    constexpr std::string_view prefix = "column";
    if (!key.starts_with(prefix) || key.size() == prefix.size() || key[prefix.size()] == '0')
        return std::nullopt;
    std::size_t number = 0;
    const char* end = key.data() + key.size();
    const auto result = std::from_chars(key.data() + prefix.size(), end, number);
    if (result.ec != std::errc() || result.ptr != end) return std::nullopt;
    return number - 1;
}

// The header keys of a table, made unique as they are added, with a lookup by text. It refers to
// the keys by address, so it stays where it was made.
class HeaderKeys {
public:
    explicit HeaderKeys(const SheetRow& header);
    HeaderKeys(const HeaderKeys&) = delete;
    HeaderKeys& operator=(const HeaderKeys&) = delete;

    const std::vector<std::string>& keys() const { return keys_; }
    std::vector<std::string> take_keys() { return std::move(keys_); }

    std::optional<std::uint32_t> find(std::string_view key) const {
        const auto found = hashed_.find(key);
        if (found != hashed_.end()) return *found;
        const std::optional<std::size_t> position = named_position(key);
        if (position && *position < keys_.size() && by_position_[*position])
            return static_cast<std::uint32_t>(*position);
        return std::nullopt;
    }

private:
    void add(std::string key) {
        const std::size_t position = keys_.size();
        keys_.push_back(std::move(key));
        // A header row of millions of empty cells holds mostly keys found by their number: only
        // the others are hashed.
        if (named_position(keys_.back()) == position)
            by_position_[position] = true;
        else
            hashed_.insert(static_cast<std::uint32_t>(position));
    }

    std::vector<std::string> keys_;
    std::vector<bool> by_position_; // the key is the one named_position reads as its own position
    boost::unordered_flat_set<std::uint32_t, KeyHash, KeyEqual> hashed_;
};

HeaderKeys::HeaderKeys(const SheetRow& header)
    : by_position_(header.width)
    , hashed_(0, KeyHash(&keys_), KeyEqual(keys_)) {
    // One pass over the cells and one over the columns, with hashed lookups: a header row may hold
    // millions of cells, most of them empty.
    const std::size_t width = header.width;
    const auto cells_end = std::find_if(header.cells.begin(), header.cells.end(),
                                        [&](const SheetCell& cell) { return cell.column >= width; });

    // Key forms hold no "_", so a counted key_n can only meet a renamed column_N: the n-th "column"
    // and the column renamed at position n both ask for column_n. The count skips such numbers (the
    // renamed column always comes first: the n-th "column" stands at position n or later).
    std::vector<bool> renamed(width + 1);
    const auto cell_key = [&](const SheetCell& cell) {
        const std::size_t position = std::size_t{cell.column} + 1;
        std::string key = normalize_key(cell.text);
        if (key.empty()) {
            key = numbered("column", position);
        } else if (key == "__proto__" || key == "prototype" || key == "constructor") {
            // Names that JSON tooling treats as object internals never become column keys.
            key = numbered("column_", position);
            renamed[position] = true;
        }
        return key;
    };
    // An empty cell's key, column{n}, is new unless a cell with text has the same key form. (The key
    // forms are made again in the second pass rather than held for it: there may be millions.)
    boost::unordered_flat_set<std::string, KeyHash, std::equal_to<>> column_keys_of_texts(0, KeyHash());
    for (auto cell = header.cells.begin(); cell != cells_end; ++cell) {
        std::string key = cell_key(*cell);
        if (key.starts_with("column")) column_keys_of_texts.insert(std::move(key));
    }

    keys_.reserve(width);
    hashed_.reserve(static_cast<std::size_t>(cells_end - header.cells.begin()));
    // How often a key has come so far, by its first position; only for keys that came again.
    boost::unordered_flat_map<std::uint32_t, std::uint32_t> repeats;
    auto cell = header.cells.begin();
    for (std::size_t i = 0; i < width; ++i) {
        while (cell != cells_end && cell->column < i)
            ++cell;
        std::string key;
        if (cell != cells_end && cell->column == i) {
            key = cell_key(*cell);
            ++cell;
        } else {
            key = numbered("column", i + 1);
            if (!column_keys_of_texts.contains(key)) {
                add(std::move(key));
                continue;
            }
        }

        // Only key forms (without "_") and renamed column_N are looked for here, and no counted
        // key_n is one of them, as the count for "column" skips the renamed numbers.
        const std::optional<std::uint32_t> first = find(key);
        if (!first) {
            add(std::move(key));
            continue;
        }
        std::uint32_t& seen = repeats.try_emplace(*first, 1).first->second;
        do {
            ++seen;
        } while (key == "column" && seen < renamed.size() && renamed[seen]);
        key += '_';
        key += numbered("", seen);
        add(std::move(key));
    }
}

} // namespace

class ImportTableData {
public:
    ImportTableData(const SheetRow& header, std::shared_ptr<const ImportTextStore> texts)
        : headers_(header)
        , texts_(std::move(texts)) {}

    const std::vector<std::string>& keys() const { return headers_.keys(); }
    std::optional<std::uint32_t> column(std::string_view key) const { return headers_.find(key); }

private:
    HeaderKeys headers_;
    std::shared_ptr<const ImportTextStore> texts_; // what the rows' cells view
};

std::string_view ImportTextStore::keep(std::string_view text) {
    if (text.empty()) return {};
    if (text.size() > free_size_) {
        // A long text gets a block of its own, so the rest of the open block is not given up for it.
        if (text.size() > block_size / 4) {
            const auto& block = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(text.size()));
            std::memcpy(block.get(), text.data(), text.size());
            return {block.get(), text.size()};
        }
        free_ = blocks_.emplace_back(std::make_unique_for_overwrite<char[]>(block_size)).get();
        free_size_ = block_size;
    }
    std::memcpy(free_, text.data(), text.size());
    const std::string_view kept(free_, text.size());
    free_ += text.size();
    free_size_ -= text.size();
    return kept;
}

std::string& ImportTextStore::adopt(std::string text) {
    return adopted_.emplace_back(std::move(text));
}

std::string_view SheetRow::text(std::uint32_t column) const {
    const SheetCell* cell = find_cell(cells, column);
    return cell ? cell->text : std::string_view();
}

std::vector<std::string> SheetRow::texts() const {
    std::vector<std::string> all(width);
    for (const SheetCell& cell : cells)
        if (cell.column < width) all[cell.column] = cell.text;
    return all;
}

std::string_view ImportRow::value(std::string_view key) const {
    if (!table_) return {};
    const std::optional<std::uint32_t> column = table_->column(key);
    if (!column) return {};
    const SheetCell* cell = find_cell(cells_, *column);
    return cell ? cell->text : std::string_view();
}

const std::vector<std::string>& ImportTable::headers() const {
    static const std::vector<std::string> none;
    return data_ ? data_->keys() : none;
}

std::vector<std::string> make_header_keys(const SheetRow& header) {
    return HeaderKeys(header).take_keys();
}

std::vector<std::string> make_header_keys(const std::vector<std::string>& header_cells) {
    SheetRow header;
    header.width = static_cast<std::uint32_t>(header_cells.size());
    for (std::uint32_t column = 0; column < header.width; ++column)
        if (!header_cells[column].empty()) header.cells.push_back({column, header_cells[column]});
    return make_header_keys(header);
}

ImportTable build_import_table(SheetRows sheet) {
    std::vector<SheetRow>& rows = sheet.rows;
    if (rows.size() < 2) throw ImportException("The file needs a header row and at least one data row.");

    auto data = std::make_shared<const ImportTableData>(rows.front(), std::move(sheet.texts));
    const std::size_t header_count = data->keys().size();
    rows.front() = SheetRow{};

    std::vector<ImportRow> table_rows;
    table_rows.reserve(rows.size() - 1);
    for (std::size_t r = 1; r < rows.size(); ++r) {
        // Taken over, not copied: the texts stay where they are and only the views get trimmed.
        std::vector<SheetCell> cells = std::move(rows[r].cells);
        std::erase_if(cells, [&](SheetCell& cell) {
            if (cell.column >= header_count) return true;
            cell.text = trim_view(cell.text);
            return cell.text.empty();
        });
        if (cells.empty()) continue;
        table_rows.emplace_back(std::move(cells), data);
    }
    return ImportTable(std::move(data), std::move(table_rows));
}

} // namespace tessaly
