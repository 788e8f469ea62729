#pragma once

#include "exchange/import/import_table.h"

#include <string>
#include <string_view>
#include <vector>

// Delimited text as spreadsheets export it.
namespace tessaly {

// A byte order mark decides: UTF-16 LE (FF FE), UTF-16 BE (FE FF) or UTF-8 (EF BB BF, dropped).
// Without one, UTF-16 LE or BE when the zero bytes show it (their line feeds are units of their own
// and reading the units finds far fewer NULs and control characters than reading the bytes), whatever
// the script; otherwise UTF-8, falling back to Windows-1252 when the bytes are not valid UTF-8. Never
// fails.
std::string decode_import_text(std::string_view bytes);
// The same without a copy where none is needed: a view into `bytes`, or into `storage` once converted.
std::string_view decode_import_text(std::string_view bytes, std::string& storage);

// ',', ';' or '\t': the one seen most outside quotes in the first 8 lines (ties in that order), among
// those that occur in the header line when any does.
char detect_csv_separator(std::string_view text);

// Rows of untrimmed cells; rows whose cells are all blank are dropped. Refuses a text of more rows
// than an import takes, as soon as it gets there. The cells view the text, which the rows keep.
SheetRows parse_csv(std::string text);

} // namespace tessaly
