/*
 * Turns the XML of one worksheet into rows of cell texts. The walk in read_xlsx_sheet takes the
 * outermost row elements in turn, works out a column for each cell, has CellReader produce its
 * text and lets RowCollector gather the texts into a SheetRow. One reader and one collector serve
 * the whole sheet, so their buffers are reused between rows. The texts are views, so the shared
 * strings and the text store must outlive the rows.
 */
#include "exchange/import/xlsx_sheet.h"

#include "exchange/import/import_text.h"
#include "exchange/import/import_values.h"
#include "exchange/import/xlsx_xml.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

namespace tessaly {

namespace {

constexpr double largest_serial_date = 2'958'466; // 10000-01-01 in the 1900 system
constexpr long long day_in_milliseconds = 86'400'000;

// The text Excel shows for a cell: a view of the shared string it names, of a constant, or of the
// store, which keeps what the cell itself holds.
class CellReader {
public:
    CellReader(const std::vector<std::string_view>& shared_strings, const std::set<std::int64_t>& date_styles,
               bool date1904, ImportTextStore& texts)
        : shared_strings_(shared_strings)
        , date_styles_(date_styles)
        , date1904_(date1904)
        , texts_(texts) {}

    // The type attribute picks the branch, and a cell with no special type falls through to the
    // number and date handling at the end. A returned view must not point into scratch_, because
    // the next call clears it.
    std::string_view text(pugi::xml_node cell) {
        const std::string_view type = cell.attribute("t").value();
        scratch_.clear();
        if (type == "inlineStr") {
            for_each_outermost_element(cell, "t", [&](pugi::xml_node t) { append_xstring(t, scratch_); });
            return texts_.keep(scratch_);
        }
        if (type == "e") return {}; // error values such as #DIV/0!

        if (const pugi::xml_node v = first_element(cell, "v")) append_xstring(v, scratch_);
        if (type == "s") {
            // A missing value leaves scratch_ empty, which is no integer, so the cell reads as
            // empty. The same goes for a negative index or one past the end: with 3 shared
            // strings, index 3 gives no text.
            const auto index = xml_integer(trim_view(scratch_));
            if (!index || *index < 0 || *index >= static_cast<std::int64_t>(shared_strings_.size()))
                return {};
            return shared_strings_[static_cast<std::size_t>(*index)];
        }
        if (type == "b") return scratch_ == "1" ? "TRUE" : "FALSE";

        if (!scratch_.empty()) {
            // The style attribute is a position in the list that date_style_indexes numbered, not
            // a number format id.
            const auto style = xml_integer(cell.attribute("s").value());
            if (style && date_styles_.contains(*style))
                return texts_.keep(xlsx_serial_date_to_iso(scratch_, date1904_));
        }
        return texts_.keep(scratch_);
    }

private:
    const std::vector<std::string_view>& shared_strings_;
    const std::set<std::int64_t>& date_styles_;
    bool date1904_;
    ImportTextStore& texts_;
    std::string scratch_;
};

// The cells of one row by column: later cells in a column replace earlier ones, and a row may
// reach far to the right, so texts wait in one slot per column, reused from row to row.
class RowCollector {
public:
    // A new generation makes the stamps of earlier rows stale at once, without clearing a slot per
    // column. It must run before the first put: fresh stamps are 0, as generation_ is at first, so
    // a column would pass for touched and never reach touched_.
    void start() {
        ++generation_;
        touched_.clear();
    }

    void put(std::uint32_t column, std::string_view text) {
        if (column >= slots_.size()) {
            slots_.resize(column + 1);
            stamps_.resize(column + 1, 0);
        }
        // Only the first put of a column in a row records it, so touched_ holds no duplicates.
        // Puts to columns 2, 0 and 2 leave 2 and 0 there, and slot 2 holds the last text.
        if (stamps_[column] != generation_) {
            stamps_[column] = generation_;
            touched_.push_back(column);
        }
        slots_[column] = text;
    }

    SheetRow finish(std::uint32_t width) {
        std::sort(touched_.begin(), touched_.end());
        SheetRow row;
        row.width = width;
        row.cells.reserve(touched_.size());
        for (const std::uint32_t column : touched_) {
            std::string_view& text = slots_[column];
            // Empty texts are left out of the cells but still count in the width: "x" in A and an
            // empty C give one cell and a width of 3.
            if (!text.empty()) row.cells.push_back({column, text});
            text = {};
        }
        return row;
    }

private:
    std::vector<std::string_view> slots_;
    std::vector<std::uint32_t> stamps_;
    std::vector<std::uint32_t> touched_;
    std::uint32_t generation_ = 0;
};

} // namespace

std::optional<std::int64_t> xml_integer(std::string_view text) {
    std::string_view digits = text;
    // std::from_chars accepts a minus but no plus, so the plus is taken off here, and "+-5" has to
    // be refused by hand.
    if (digits.starts_with('+')) {
        digits.remove_prefix(1);
        if (digits.starts_with('-')) return std::nullopt;
    }
    std::int64_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
    return value;
}

// Reads the letters as a base 26 number with A as 1, then shifts to 0-based: "AA3" is 1 * 26 + 1 =
// 27, so index 26. The digits of the row end the loop.
std::int64_t xlsx_column_index_of_ref(std::string_view reference) {
    constexpr std::int64_t beyond = 1'048'576;
    std::int64_t number = 0;
    std::size_t letters = 0;
    for (const char c : reference) {
        int digit = 0;
        if (c >= 'A' && c <= 'Z')
            digit = c - 'A' + 1;
        else if (c >= 'a' && c <= 'z')
            digit = c - 'a' + 1;
        else
            break;
        ++letters;
        number = number * 26 + digit;
        // Leaving as soon as the bound is passed keeps a long run of letters from overflowing the
        // number.
        if (number > beyond) return beyond;
    }
    return letters == 0 ? -1 : number - 1;
}

std::string xlsx_serial_date_to_iso(std::string_view text, bool date1904) {
    using namespace std::chrono;
    // The bound on the size also keeps the product below, at most about 2.6e14 milliseconds, well
    // inside a long long.
    const std::optional<double> serial = read_decimal(trim_view(text));
    if (!serial || !std::isfinite(*serial) || std::fabs(*serial) > largest_serial_date)
        return std::string(text);

    // Whole milliseconds, as a date library would count them; the time of day is then dropped.
    const long long milliseconds = std::llround(*serial * static_cast<double>(day_in_milliseconds));
    long long days = milliseconds / day_in_milliseconds;
    // Division rounds toward zero, so a negative time with a remainder needs one day less: -0.5
    // gives day 0, then -1, which is 1899-12-29.
    if (milliseconds % day_in_milliseconds < 0) --days;
    // Excel's 1900 system counts a 29 February 1900 that never was; starting at 30 December 1899
    // makes up for it from serial 61, 1900-03-01, onwards. Serial 45292 gives 2024-01-01.
    const sys_days base = date1904 ? sys_days(1904y / January / 1) : sys_days(1899y / December / 30);
    const year_month_day date{base + std::chrono::days(days)};

    const auto two_digits = [](unsigned n) { return std::string(n < 10 ? "0" : "") + std::to_string(n); };
    return std::to_string(static_cast<int>(date.year())) + "-" +
           two_digits(static_cast<unsigned>(date.month())) + "-" +
           two_digits(static_cast<unsigned>(date.day()));
}

std::vector<SheetRow> read_xlsx_sheet(pugi::xml_node worksheet,
                                      const std::vector<std::string_view>& shared_strings,
                                      const std::set<std::int64_t>& date_styles, bool date1904,
                                      ImportTextStore& texts, std::size_t row_limit) {
    std::vector<SheetRow> rows;
    CellReader reader(shared_strings, date_styles, date1904, texts);
    RowCollector collector;
    // Row numbers ("r" of a row) are not used, so gaps between them do not make empty rows. A row
    // inside a row is part of the outer one, as for_each_outermost_element has it.
    walk_descendants(worksheet, [&](pugi::xml_node row) {
        if (row.type() != pugi::node_element || local_name(row) != "row") return Walk::Into;
        collector.start();
        std::int64_t column = 0;
        std::int64_t highest = -1;
        for_each_outermost_element(row, "c", [&](pugi::xml_node cell) {
            // A cell without a usable reference takes the column after the previous cell: one that
            // follows B1 lands in C.
            if (const pugi::xml_attribute reference = cell.attribute("r")) {
                const std::int64_t index = xlsx_column_index_of_ref(reference.value());
                if (index >= 0) column = index;
            }
            // Cells beyond the last column are neither read nor counted in the width, which keeps
            // the collector's slots bounded.
            if (column < max_sheet_columns) {
                collector.put(static_cast<std::uint32_t>(column), reader.text(cell));
                highest = std::max(highest, column);
            }
            ++column;
        });
        SheetRow collected = collector.finish(static_cast<std::uint32_t>(highest + 1));
        if (std::any_of(collected.cells.begin(), collected.cells.end(),
                        [](const SheetCell& cell) { return !is_blank_import_text(cell.text); }))
            rows.push_back(std::move(collected));
        // The comparison lets one row more than the limit in, so the caller can tell a sheet that
        // is too long from one that just fits.
        return rows.size() > row_limit ? Walk::Stop : Walk::Over;
    });
    return rows;
}

} // namespace tessaly
