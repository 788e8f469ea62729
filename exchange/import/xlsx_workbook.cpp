/*
 * Finds the first worksheet of an XLSX archive and turns it into an import table. The workbook
 * part names the sheet and the date system, and the relationships part leads to the sheet's path.
 * Shared strings and date styles are loaded next, since the cells refer to both by position, and
 * read_xlsx_sheet then reads the rows. Their texts live in the store that travels with them in
 * SheetRows.
 */
#include "exchange/import/xlsx_workbook.h"

#include "exchange/import/import_exception.h"
#include "exchange/import/import_text.h"
#include "exchange/import/xlsx_archive.h"
#include "exchange/import/xlsx_sheet.h"
#include "exchange/import/xlsx_xml.h"

#include <new>
#include <optional>

namespace tessaly {

namespace {

constexpr std::string_view workbook_path = "xl/workbook.xml";
constexpr std::string_view relationships_path = "xl/_rels/workbook.xml.rels";
constexpr std::string_view shared_strings_path = "xl/sharedStrings.xml";
constexpr std::string_view styles_path = "xl/styles.xml";
constexpr std::string_view default_sheet_path = "xl/worksheets/sheet1.xml";

// Built-in formats need no numFmt entry in the styles part, so the id alone has to tell. Both ends
// of each range count: 22 is a date format here, 23 is not.
bool is_builtin_date_format(std::int64_t id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// Removes every run from `open` to the next `close` (both included); an unclosed `open` stays.
std::string remove_runs(std::string_view text, char open, char close) {
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t start = text.find(open, pos);
        // The search for the end starts one past the opening character, as for quotes both are the
        // same character and it would otherwise find itself. In a"b"c the run from 1 to 3 goes and
        // ac remains.
        const std::size_t end = start == std::string_view::npos ? start : text.find(close, start + 1);
        if (end == std::string_view::npos) break;
        out.append(text, pos, start - pos);
        pos = end + 1;
    }
    out.append(text.substr(pos));
    return out;
}

} // namespace

// Strips whatever is shown literally or only steers the display, then looks for a date letter in
// the rest. [Red]0.00 becomes 0.00 and is no date, despite the d in Red; yyyy\-mm becomes yyyymm
// and is one. Brackets go last, so that an escaped bracket is already gone and cannot open a run.
bool is_date_format_code(std::string_view format_code) {
    const std::string unquoted = remove_runs(format_code, '"', '"');
    std::string unescaped;
    for (std::size_t i = 0; i < unquoted.size(); ++i) {
        if (unquoted[i] == '\\' && i + 1 < unquoted.size())
            ++i; // a backslash shows the next character literally
        else
            unescaped += unquoted[i];
    }
    // Brackets hold colours, conditions and locales ([Red], [>100], [$-409]).
    const std::string plain = remove_runs(unescaped, '[', ']');
    return plain.find_first_of("ymdhsYMDHS") != std::string::npos;
}

std::string sheet_relationship_id(pugi::xml_node sheet) {
    for (const pugi::xml_attribute attribute : sheet.attributes()) {
        const std::string_view name = attribute.name();
        // The prefix bound to the relationships namespace may vary, so any will do. The comparison
        // is case-sensitive, which keeps the sheetId attribute from matching.
        if (name == "id" || name.ends_with(":id")) return attribute.value();
    }
    return {};
}

std::string resolve_workbook_target(std::string_view target) {
    // The path may end up in a refusal ("The XLSX file is missing ..."), so it is made valid text.
    const std::string text = valid_xml_text(std::string(target));
    // A target with a leading slash counts from the archive root, any other from the workbook's
    // folder: worksheets/sheet2.xml becomes xl/worksheets/sheet2.xml.
    if (text.starts_with('/')) return normalise_archive_path(text);
    return normalise_archive_path("xl/" + text);
}

std::vector<std::string_view> XlsxArchive::shared_strings(ImportTextStore& texts) {
    std::optional<std::string> bytes = readEntry(shared_strings_path);
    // A workbook may have no shared strings part; a cell that names a shared string then reads as
    // empty.
    if (!bytes) return {};
    const XlsxXmlPart part(std::move(*bytes), "shared strings", XlsxXmlPart::Attributes::CheckedWhileRead);
    return read_checked(part, [&] {
        std::vector<std::string_view> strings;
        std::string text;
        // Rich-text runs and phonetic runs are joined into one text.
        for_each_outermost_element(part.root(), "si", [&](pugi::xml_node si) {
            text.clear();
            for_each_outermost_element(si, "t", [&](pugi::xml_node t) { append_xstring(t, text); });
            // An item without text is added too, because cells name strings by position and
            // skipping one would shift all that follow.
            strings.push_back(texts.keep(text));
        });
        return strings;
    });
}

// Collects the custom date formats first, then the positions of the cell formats that use a
// built-in or custom one. With 164 defined as yyyy-mm-dd, cell formats with the ids 0, 14 and 164
// give positions 1 and 2.
std::set<std::int64_t> XlsxArchive::date_style_indexes() {
    std::optional<std::string> bytes = readEntry(styles_path);
    if (!bytes) return {};
    const XlsxXmlPart part = parse_xlsx_xml_part(std::move(*bytes), "styles");

    std::set<std::int64_t> custom_dates;
    for_each_element(part.root(), "numFmt", [&](pugi::xml_node format) {
        const auto id = xml_integer(format.attribute("numFmtId").value());
        if (id && is_date_format_code(format.attribute("formatCode").value())) custom_dates.insert(*id);
    });

    std::set<std::int64_t> date_styles;
    // Only the xf elements under cellXfs count, since cellStyleXfs holds xf elements of its own
    // that would upset the positions.
    const pugi::xml_node cell_formats = first_element(part.root(), "cellXfs");
    if (!cell_formats) return date_styles;
    std::int64_t position = 0;
    for_each_element(cell_formats, "xf", [&](pugi::xml_node xf) {
        const auto id = xml_integer(xf.attribute("numFmtId").value());
        if (id && (is_builtin_date_format(*id) || custom_dates.contains(*id))) date_styles.insert(position);
        // Counts every xf, also one without a readable id, to stay in step with the cells' style
        // numbers.
        ++position;
    });
    return date_styles;
}

SheetRows read_xlsx_workbook(std::string_view bytes, std::size_t row_limit) {
    // The order of these steps decides which refusal a broken workbook gets.
    XlsxArchive archive;
    archive.parse_directory(bytes);

    // Stays in force when there is no relationships part, no relationship id, no match or an empty
    // target.
    std::string sheet_path(default_sheet_path);
    bool date1904 = false;
    {
        // This block ends the life of the workbook and relationship trees before the strings and
        // the worksheet are read. Nodes and views into them must not leave it; the path and the
        // date flag are values of their own.
        const XlsxXmlPart workbook =
            parse_xlsx_xml_part(archive.requireEntry(workbook_path), "workbook metadata");
        const pugi::xml_node sheet = first_element(workbook.root(), "sheet");
        if (!sheet) throw ImportException("No worksheet was found in this XLSX file.");
        const std::string relationship_id = sheet_relationship_id(sheet);

        std::optional<std::string> relationships = archive.readEntry(relationships_path);
        if (relationships && !relationship_id.empty()) {
            const XlsxXmlPart part = parse_xlsx_xml_part(std::move(*relationships), "workbook relationships");
            pugi::xml_node match;
            walk_descendants(part.root(), [&](pugi::xml_node node) {
                if (node.type() != pugi::node_element || local_name(node) != "Relationship" ||
                    relationship_id != node.attribute("Id").value())
                    return Walk::Into;
                match = node;
                return Walk::Stop;
            });
            // Without a match the node is null, and pugixml then gives an empty value, so the
            // default path is kept. A missing workbookPr below likewise reads as the 1900 system.
            const std::string_view target = match.attribute("Target").value();
            if (!target.empty()) sheet_path = resolve_workbook_target(target);
        }

        const pugi::xml_node properties = first_element(workbook.root(), "workbookPr");
        const std::string flag = to_lower_ascii(properties.attribute("date1904").value());
        date1904 = flag == "1" || flag == "true";
    }

    SheetRows sheet;
    // The vector itself ends with this function, but the cells hold copies of its views, whose
    // characters lie in the store that sheet takes along.
    const std::vector<std::string_view> strings = archive.shared_strings(*sheet.texts);
    const std::set<std::int64_t> date_styles = archive.date_style_indexes();
    const XlsxXmlPart worksheet(archive.requireEntry(sheet_path), "first worksheet",
                                XlsxXmlPart::Attributes::CheckedWhileRead);
    sheet.rows = read_checked(worksheet, [&] {
        return read_xlsx_sheet(worksheet.root(), strings, date_styles, date1904, *sheet.texts, row_limit);
    });
    return sheet;
}

ImportTable xlsx_rows(std::string_view bytes) {
    // Running out of memory in the XML parser ends up here as well, since XlsxXmlPart turns that
    // status into std::bad_alloc. An ImportException passes through with its own message.
    try {
        // Passing the limit on ends the walk at one row too many, which is all the check below
        // needs; exactly max_import_rows rows are still accepted.
        SheetRows sheet = read_xlsx_workbook(bytes, max_import_rows);
        // Here the header row counts toward the limit.
        if (sheet.rows.size() > max_import_rows) throw ImportException(too_many_rows_message);
        return build_import_table(std::move(sheet));
    } catch (const std::bad_alloc&) {
        // What a workbook within the archive limits needs is bounded, yet a machine may have less to
        // give; the workbook is then refused as one beyond the limits would be.
        throw ImportException("This XLSX file is too large to open safely.");
    }
}

} // namespace tessaly
