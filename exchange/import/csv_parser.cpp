#include "exchange/import/csv_parser.h"

#include "exchange/import/import_exception.h"
#include "exchange/import/import_text.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace tessaly {

namespace {

enum class Utf16 { None, LittleEndian, BigEndian };

// Nothing that a text file means to hold: NUL and the C0 controls but tab, line feed and carriage
// return.
constexpr bool is_stray_control(char32_t c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// How one reading of the sample fares: its line feeds, and what no text holds.
struct Reading {
    std::size_t line_feeds = 0;
    // Line feed bytes where this reading's line feeds stand (each unit's low byte): in text of this
    // kind they are mostly line feeds.
    std::size_t line_feed_bytes = 0;
    std::size_t faults = 0;
};

template <bool big_endian> Reading read_as_utf16(std::string_view sample) {
    Reading reading;
    const std::size_t units = sample.size() / 2;
    const auto unit = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(sample[2 * i]);
        const auto second = static_cast<unsigned char>(sample[2 * i + 1]);
        return big_endian ? (first << 8) | second : first | (second << 8);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        reading.line_feeds += u == '\n';
        reading.line_feed_bytes += (u & 0xFF) == '\n';
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 && unit(i + 1) <= 0xDFFF) {
            ++i;
            continue;
        }
        reading.faults += is_stray_control(u) || (u >= 0xD800 && u <= 0xDFFF) || u == 0xFFFE || u == 0xFFFF;
    }
    return reading;
}

// UTF-16 holds a zero byte in every unit of the ASCII and Latin-1 range (the separators and line
// breaks at least), and one in the units whose low byte is zero (U+3000, U+4E00, U+AC00 ...); text
// in UTF-8 holds one only where it holds a NUL character. So where the sample has zero bytes, the
// reading in which they belong to units of text wins: one whose line feeds are units of their own,
// with far fewer NULs and control characters than the bytes read one by one. A stray NUL in UTF-8
// text leaves no line feed unit behind it and keeps the UTF-8 reading.
Utf16 unmarked_utf16(std::string_view bytes) {
    const std::string_view sample =
        bytes.substr(0, std::min<std::size_t>(bytes.size(), 1 << 20) & ~std::size_t{1});
    if (sample.find('\0') == std::string_view::npos) return Utf16::None;

    std::size_t byte_faults = 0;
    std::array<std::size_t, 2> zeros{}; // at even and at odd offsets
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const auto byte = static_cast<unsigned char>(sample[i]);
        byte_faults += is_stray_control(byte);
        zeros[i % 2] += byte == 0;
    }
    const auto plausible = [&](const Reading& r) {
        return r.line_feeds > 0 && 2 * r.line_feeds >= r.line_feed_bytes && 4 * r.faults < byte_faults;
    };
    const Reading little = read_as_utf16<false>(sample);
    const Reading big = read_as_utf16<true>(sample);
    const bool le = plausible(little);
    const bool be = plausible(big);
    if (le && be) {
        if (little.faults != big.faults)
            return little.faults < big.faults ? Utf16::LittleEndian : Utf16::BigEndian;
        // Text mostly in the ASCII range has its zero bytes at odd offsets in little-endian order.
        return zeros[1] >= zeros[0] ? Utf16::LittleEndian : Utf16::BigEndian;
    }
    if (le) return Utf16::LittleEndian;
    if (be) return Utf16::BigEndian;
    return Utf16::None;
}

} // namespace

std::string_view decode_import_text(std::string_view bytes, std::string& storage) {
    // A byte order mark decides.
    if (bytes.starts_with("\xFF\xFE")) return storage = utf16le_to_utf8(bytes.substr(2));
    if (bytes.starts_with("\xFE\xFF")) return storage = utf16be_to_utf8(bytes.substr(2));
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    } else {
        switch (unmarked_utf16(bytes)) {
        case Utf16::LittleEndian:
            return storage = utf16le_to_utf8(bytes);
        case Utf16::BigEndian:
            return storage = utf16be_to_utf8(bytes);
        case Utf16::None:
            break;
        }
    }
    if (is_valid_utf8(bytes)) return bytes;
    return storage = windows1252_to_utf8(bytes);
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

    constexpr std::array<char, 3> candidates{',', ';', '\t'};
    std::array<std::size_t, 3> counts{};
    // In the header line: the first line, outside quotes, that holds more than white space and
    // separators (a line of separators alone is a blank row).
    std::array<std::size_t, 3> in_header{};
    bool header_done = false;
    bool header_has_text = false;
    bool in_quotes = false;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        const char c = sample[i];
        if (c == '"') {
            if (i + 1 < sample.size() && sample[i + 1] == '"')
                ++i;
            else
                in_quotes = !in_quotes;
            header_has_text = true;
            continue;
        }
        if (in_quotes) {
            header_has_text = true;
            continue;
        }
        const auto candidate = std::find(candidates.begin(), candidates.end(), c);
        if (candidate != candidates.end()) {
            const auto k = static_cast<std::size_t>(candidate - candidates.begin());
            ++counts[k];
            if (!header_done) ++in_header[k];
        }
        if (header_done) continue;
        if (c == '\n') {
            if (header_has_text)
                header_done = true;
            else
                in_header = {};
        } else if (c != ' ' && c != '\r' && candidate == candidates.end()) {
            header_has_text = true;
        }
    }

    // A separator the header line lacks is not one: a semicolon file whose addresses hold commas
    // ("Hauptstr. 5, Hinterhaus") is split at its semicolons even when the commas are more.
    const bool header_has_candidate =
        std::any_of(in_header.begin(), in_header.end(), [](auto n) { return n > 0; });
    std::size_t best = candidates.size();
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        if (header_has_candidate && in_header[k] == 0) continue;
        if (best == candidates.size() || counts[k] > counts[best]) best = k;
    }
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

    void saw_quote() { quoted_ = true; }

    void end_row(std::string_view last) {
        if (last.ends_with('\r')) last.remove_suffix(1);
        end_cell(last);
        row_.width = column_;
        // A line of separators alone is blank whichever of them the file uses (",," in a file of
        // semicolons), as the separator's detection has it.
        const auto blank_cell = [this](const SheetCell& cell) {
            return quoted_ ? is_blank_import_text(cell.text) : holds_only_separators(cell.text);
        };
        const bool blank = std::all_of(row_.cells.begin(), row_.cells.end(), blank_cell);
        // The next row most likely has as many cells; a very wide one is no guide.
        const std::size_t width_hint = std::min<std::size_t>(row_.cells.size(), 1024);
        if (!blank) {
            if (rows_.size() > max_import_rows) throw ImportException(too_many_rows_message);
            rows_.push_back(std::move(row_));
        }
        row_ = SheetRow{};
        row_.cells.reserve(width_hint);
        column_ = 0;
        quoted_ = false;
    }

private:
    static bool holds_only_separators(std::string_view text) {
        for (std::size_t pos = 0; pos < text.size();) {
            if (const std::size_t n = white_space_length(text, pos)) {
                pos += n;
            } else if (text[pos] == ',' || text[pos] == ';') {
                ++pos;
            } else {
                return false;
            }
        }
        return true;
    }

    std::vector<SheetRow>& rows_;
    SheetRow row_;
    std::uint32_t column_ = 0;
    bool quoted_ = false; // the row holds a quote: its cells are texts as they are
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
            builder.saw_quote();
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
