#pragma once

#include "exchange/import/import_table.h"

#include <limits>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

// XLSX workbooks: the first worksheet, found through the workbook and its relationships.
namespace tessaly {

// A workbook's first worksheet as an ImportTable (at most 200,000 rows, the header row included).
ImportTable xlsx_rows(std::string_view bytes);

// The non-blank rows of the first worksheet; no more than one past `row_limit` (see read_xlsx_sheet).
SheetRows read_xlsx_workbook(std::string_view bytes,
                             std::size_t row_limit = std::numeric_limits<std::size_t>::max());

// The relationship id of a <sheet> (normally r:id); empty without one.
std::string sheet_relationship_id(pugi::xml_node sheet);

// The archive path of a relationship target of xl/workbook.xml.
std::string resolve_workbook_target(std::string_view target);

// Whether a custom number format code shows a date or time (letters outside quotes and brackets).
bool is_date_format_code(std::string_view format_code);

} // namespace tessaly
