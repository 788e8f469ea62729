#include "exchange/import/csv_parser.h"

#include "exchange/import/import_exception.h"
#include "exchange/import/import_text.h"

#include <array>

namespace tessaly {

std::string_view decode_import_text(std::string_view bytes, std::string& storage) {
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        return storage = utf16le_to_utf8(bytes.substr(2));
    if (bytes.size() >= 3 && bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (is_valid_utf8(bytes)) return bytes;
    return storage = latin1_to_utf8(bytes);
}

std::string decode_import_text(std::string_view bytes) {
    std::string storage;
    const std::string_view text = decode_import_text(bytes, storage);
    return text.data() == storage.data() ? std::move(storage) : std::string(text);
}

char detect_csv_separator(std::string_view text) {
    // The first 8 lines; a "\r" before a line's "\n" is no candidate, so it need not be removed.
    std::size_t cut = std::string_view::npos;
    for (std::size_t line = 0, from = 0; line < 8; ++line) {
        cut = text.find('\n', from);
        if (cut == std::string_view::npos) break;
        from = cut + 1;
    }
    const std::string_view sample = text.substr(0, cut);

    std::array<std::size_t, 3> counts{}; // comma, semicolon, tab
    bool in_quotes = false;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const char c = sample[i];
        if (c == '"') {
            if (i + 1 < sample.size() && sample[i + 1] == '"')
                ++i;
            else
                in_quotes = !in_quotes;
        } else if (!in_quotes) {
            if (c == ',')
                ++counts[0];
            else if (c == ';')
                ++counts[1];
            else if (c == '\t')
                ++counts[2];
        }
    }
    constexpr std::array<char, 3> candidates{',', ';', '\t'};
    std::size_t best = 0;
    for (std::size_t i = 1; i < counts.size(); ++i)
        if (counts[i] > counts[best]) best = i;
    return candidates[best];
}

namespace {

class CsvRowBuilder {
public:
    explicit CsvRowBuilder(std::vector<SheetRow>& rows)
        : rows_(rows) {}

    std::string& cell() { return cell_; }

    // Ends the cell with `tail` as the last of its text; a plain cell is made straight from it.
    void end_cell(std::string_view tail) {
        if (cell_.empty()) {
            if (!tail.empty()) row_.cells.push_back({column_, std::string(tail)});
        } else {
            cell_.append(tail);
            row_.cells.push_back({column_, std::move(cell_)});
            cell_.clear();
        }
        ++column_;
    }

    void end_row(std::string_view tail) {
        if (cell_.empty()) {
            if (tail.ends_with('\r')) tail.remove_suffix(1);
        } else {
            cell_.append(tail);
            tail = {};
            if (cell_.back() == '\r') cell_.pop_back();
        }
        end_cell(tail);
        row_.width = column_;
        bool blank = true;
        for (const SheetCell& cell : row_.cells) {
            if (!is_blank_import_text(cell.text)) {
                blank = false;
                break;
            }
        }
        const std::size_t width_hint = row_.cells.size();
        if (!blank) {
            if (rows_.size() > max_import_rows) throw ImportException(too_many_rows_message);
            rows_.push_back(std::move(row_));
        }
        row_ = SheetRow{};
        row_.cells.reserve(width_hint);
        column_ = 0;
    }

private:
    std::vector<SheetRow>& rows_;
    SheetRow row_;
    std::string cell_;
    std::uint32_t column_ = 0;
};

} // namespace

std::vector<SheetRow> parse_csv(std::string_view text) {
    const char separator = detect_csv_separator(text);
    // The characters that end a plain run outside quotes.
    std::array<bool, 256> special{};
    special[static_cast<unsigned char>('"')] = special[static_cast<unsigned char>('\n')] = true;
    special[static_cast<unsigned char>(separator)] = true;
    std::vector<SheetRow> rows;
    CsvRowBuilder builder(rows);
    bool in_quotes = false;
    const std::size_t size = text.size();
    std::size_t pos = 0;
    while (pos < size) {
        // Copy the plain run up to the next character that means something, then handle that one.
        std::size_t stop = pos;
        if (in_quotes) {
            while (stop < size && text[stop] != '"')
                ++stop;
        } else {
            while (stop < size && !special[static_cast<unsigned char>(text[stop])])
                ++stop;
        }
        const std::string_view run = text.substr(pos, stop - pos);
        if (stop == size) {
            builder.cell().append(run);
            break;
        }

        const char c = text[stop];
        pos = stop + 1;
        if (c == '"') {
            builder.cell().append(run);
            if (in_quotes && pos < size && text[pos] == '"') {
                builder.cell() += '"';
                ++pos;
            } else {
                // Also in the middle of a cell: ab"c,d"e is the one cell abc,de.
                in_quotes = !in_quotes;
            }
        } else if (c == separator) {
            builder.end_cell(run);
        } else {
            builder.end_row(run);
        }
    }
    builder.end_row({});
    return rows;
}

} // namespace tessaly
