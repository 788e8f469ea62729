#include "exchange/import/import_exception.h"
#include "exchange/import/import_reader.h"
#include "exchange/import/import_text.h"

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <utility>

namespace {

bool is_header_key(std::string_view key) {
    if (key.empty()) return false;
    for (const char c : key)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return true;
}

// XML holds no control character but tab, line feed and carriage return, and a workbook's cells none
// either: a reference to one refuses the part, an _xHHHH_ escape of one gives U+FFFD.
bool holds_control_character(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') return true;
    return false;
}

// The promises of a table: unique keys of letters, digits and "_"; values trimmed and in UTF-8, from
// a workbook without control characters; no blank rows.
void check(const tessaly::ImportTable& table, bool workbook) {
    const std::set<std::string_view> keys(table.headers().begin(), table.headers().end());
    if (keys.size() != table.headers().size() || table.headers().empty()) std::abort();
    for (const std::string& header : table.headers())
        if (!is_header_key(header)) std::abort();
    // A text that many cells show (a shared string) is looked at once, or checking a small workbook
    // whose one long string fills 200,000 cells would take far longer than reading it.
    std::set<std::pair<const char*, std::size_t>> checked;
    for (const tessaly::ImportRow& row : table.rows()) {
        bool any = false;
        for (const std::string& header : table.headers()) {
            const std::string_view value = row.value(header);
            any = any || !value.empty();
            if (!checked.emplace(value.data(), value.size()).second) continue;
            if (tessaly::trim_view(value).size() != value.size()) std::abort();
            if (!tessaly::is_valid_utf8(value)) std::abort();
            if (workbook && holds_control_character(value)) std::abort();
        }
        if (!any) std::abort();
    }
}

// A refusal is one of the reader's own sentences, in UTF-8.
void check(const tessaly::ImportException& refusal) {
    static const std::set<std::string_view> sentences{
        "The file is empty.",
        "The file is larger than 15 MB.",
        "Old .xls files are not supported. Save the file as .xlsx or .csv.",
        "The file has more than 200000 rows.",
        "The file needs a header row and at least one data row.",
        "The XLSX archive is truncated.",
        "This XLSX file is not a valid ZIP-based workbook.",
        "This XLSX workbook contains too many archive entries.",
        "The XLSX archive directory is damaged.",
        "The XLSX archive directory is truncated.",
        "An XLSX archive entry expands beyond the safe limit.",
        "This XLSX workbook expands beyond the safe limit.",
        "Password-protected XLSX files are not supported.",
        "The XLSX archive contains a damaged file entry.",
        "The XLSX archive entry is truncated.",
        "This XLSX file uses an unsupported ZIP compression method.",
        "The XLSX file contains a damaged part.",
        "This XLSX file is too large to open safely.",
        "The XLSX file contains unsupported XML declarations.",
        "The XLSX file contains invalid workbook metadata.",
        "The XLSX file contains invalid workbook relationships.",
        "The XLSX file contains invalid shared strings.",
        "The XLSX file contains invalid styles.",
        "The XLSX file contains invalid first worksheet.",
        "No worksheet was found in this XLSX file.",
    };
    const std::string_view message = refusal.message();
    if (!tessaly::is_valid_utf8(message)) std::abort();
    if (sentences.contains(message)) return;
    if (message.starts_with("The XLSX file is missing ") && message.ends_with(".")) return;
    std::abort();
}

} // namespace

// Any bytes, read as the picked file they might be: named as text, and named as a workbook. A refusal
// is a good outcome; anything else that escapes, or a table that breaks its promises, is a finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const bool zip_signature = bytes.starts_with("PK") && size >= 5;
    for (const std::string_view name : {"input.csv", "input.xlsx"}) {
        // Bytes that begin with PK are a workbook under either name.
        if (name == "input.xlsx" && zip_signature) break;
        try {
            check(tessaly::read_import_file(bytes, name), zip_signature || name == "input.xlsx");
        } catch (const tessaly::ImportException& refusal) {
            check(refusal);
        }
    }
    return 0;
}
