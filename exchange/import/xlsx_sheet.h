#pragma once

#include "exchange/import/import_table.h"

#include <cstdint>
#include <limits>
#include <optional>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

inline constexpr std::int64_t max_sheet_columns = 16384; // A to XFD

// The non-blank rows of a worksheet, in document order, with the texts Excel shows for its cells
// (shared strings looked up, booleans as TRUE/FALSE, date-styled numbers as year-month-day). Cells
// view the shared strings where they name one, and `texts` for what they hold themselves.
// Stops once it holds more than `row_limit` rows: a sheet that long is refused whatever follows.
std::vector<SheetRow> read_xlsx_sheet(pugi::xml_node worksheet,
                                      const std::vector<std::string_view>& shared_strings,
                                      const std::set<std::int64_t>& date_styles, bool date1904,
                                      ImportTextStore& texts,
                                      std::size_t row_limit = std::numeric_limits<std::size_t>::max());

// 0-based column of a reference such as "AA3"; -1 without letters; 1,048,576 for any column past that.
std::int64_t xlsx_column_index_of_ref(std::string_view reference);

// A serial day number as "2024-01-01"; any text that is not such a number comes back unchanged.
std::string xlsx_serial_date_to_iso(std::string_view text, bool date1904);

// Optional sign and digits, nothing else; nothing when out of range.
std::optional<std::int64_t> xml_integer(std::string_view text);

} // namespace tessaly
