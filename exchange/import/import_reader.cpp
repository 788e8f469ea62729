/*
 * Refuses empty or oversized input, then picks by name or leading bytes between the workbook
 * reader and the delimited-text path.
 */
#include "exchange/import/import_reader.h"

#include "exchange/import/csv_parser.h"
#include "exchange/import/import_exception.h"
#include "exchange/import/import_text.h"
#include "exchange/import/xlsx_workbook.h"

namespace tessaly {

ImportTable read_import_file(std::string_view bytes, std::string_view file_name) {
    if (bytes.empty()) throw ImportException("The file is empty.");
    if (bytes.size() > max_import_file_size) throw ImportException("The file is larger than 15 MB.");

    const std::string name = to_lower_ascii(file_name);
    const bool zip_signature = bytes.size() >= 5 && bytes[0] == 'P' && bytes[1] == 'K';
    if (name.ends_with(".xlsx") || name.ends_with(".xlsm") || zip_signature) return xlsx_rows(bytes);
    // Tested after the signature, so a ZIP-based workbook named .xls is still read.
    if (name.ends_with(".xls"))
        throw ImportException("Old .xls files are not supported. Save the file as .xlsx or .csv.");

    // Any other name ends up here; the rows keep the decoded text, which their cells view.
    return build_import_table(parse_csv(decode_import_text(bytes)));
}

} // namespace tessaly
