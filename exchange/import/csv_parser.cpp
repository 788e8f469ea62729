#include "exchange/import/csv_parser.h"

#include "exchange/import/import_exception.h"
#include "exchange/import/import_text.h"

#include <algorithm>
#include <array>
#include <cstring>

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

// The rows of a text that is parsed in place: a cell's text is moved to the front of the stretch of
// text it came from (dropping its quotes), which the reading has already passed, so every cell is a
// view of the text and nothing is copied out of it.
class CsvRowBuilder {
public:
    explicit CsvRowBuilder(std::vector<SheetRow>& rows)
        : rows_(rows) {}

    void end_cell(std::string_view text) {
        if (!text.empty()) row_.cells.push_back({column_, text});
        ++column_;
    }

    void end_row(std::string_view last) {
        if (last.ends_with('\r')) last.remove_suffix(1);
        end_cell(last);
        row_.width = column_;
        const bool blank = std::all_of(row_.cells.begin(), row_.cells.end(),
                                       [](const SheetCell& cell) { return is_blank_import_text(cell.text); });
        // The next row most likely has as many cells; a very wide one is no guide.
        const std::size_t width_hint = std::min<std::size_t>(row_.cells.size(), 1024);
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
    std::uint32_t column_ = 0;
};

} // namespace

SheetRows parse_csv(std::string text) {
    SheetRows sheet;
    std::string& kept = sheet.texts->adopt(std::move(text));
    const char separator = detect_csv_separator(kept);
    // The characters that end a plain run outside quotes.
    std::array<bool, 256> special{};
    special[static_cast<unsigned char>('"')] = special[static_cast<unsigned char>('\n')] = true;
    special[static_cast<unsigned char>(separator)] = true;

    CsvRowBuilder builder(sheet.rows);
    char* const data = kept.data();
    const std::size_t size = kept.size();
    // The current cell's text is data[start, write); the reading is at pos, never behind write.
    std::size_t start = 0;
    std::size_t write = 0;
    std::size_t pos = 0;
    bool in_quotes = false;
    while (pos < size) {
        // Take the plain run up to the next character that means something, then handle that one.
        std::size_t stop = pos;
        if (in_quotes) {
            const void* quote = std::memchr(data + pos, '"', size - pos);
            stop = quote ? static_cast<std::size_t>(static_cast<const char*>(quote) - data) : size;
        } else {
            while (stop < size && !special[static_cast<unsigned char>(data[stop])])
                ++stop;
        }
        if (write != pos) std::memmove(data + write, data + pos, stop - pos);
        write += stop - pos;
        if (stop == size) break;

        const char c = data[stop];
        pos = stop + 1;
        if (c == '"') {
            if (in_quotes && pos < size && data[pos] == '"') {
                data[write++] = '"';
                ++pos;
            } else {
                // Also in the middle of a cell: ab"c,d"e is the one cell abc,de.
                in_quotes = !in_quotes;
            }
            continue;
        }
        const std::string_view cell(data + start, write - start);
        if (c == separator)
            builder.end_cell(cell);
        else
            builder.end_row(cell);
        start = write = pos;
    }
    builder.end_row(std::string_view(data + start, write - start));
    return sheet;
}

} // namespace tessaly
