#pragma once

#include "exchange/import/import_table.h"

#include <cstddef>
#include <string_view>

namespace tessaly {

inline constexpr std::size_t max_import_file_size = 15 * 1024 * 1024;

// The bytes and name of a picked file as an ImportTable: XLSX workbooks (by name or by their ZIP
// signature) and delimited text. Throws ImportException with the sentence for the user.
ImportTable read_import_file(std::string_view bytes, std::string_view file_name);

} // namespace tessaly
