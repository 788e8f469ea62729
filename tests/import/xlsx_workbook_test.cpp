/*
 * Builds small workbooks in memory and checks what the XLSX reader makes of them, from column
 * references and serial dates to broken XML and deep nesting. with_sheet() wraps row text into a
 * worksheet part and make_workbook() zips the parts together with default ones. From there a test
 * goes one of two ways: rows_of() calls read_xlsx_workbook() and gives the bare rows, while
 * read_import_file() also applies the header rule and the row limit, and refusal_for() reports its
 * message. A sheet of a single row can be read the first way only, because the second refuses a
 * file without a data row. The tests share constants but no changing state.
 */
#include "exchange/import/import_reader.h"
#include "exchange/import/xlsx_sheet.h"
#include "exchange/import/xlsx_workbook.h"
#include "exchange/import/xlsx_xml.h"
#include "tests/import/import_test_support.h"
#include "tests/import/zip_builder.h"

namespace tessaly {
namespace {

using test::dense;
using test::refusal_of;
using test::Rows;
using test::sheet_xml;
using Parts = std::map<std::string, std::string>;

// The default relationships of make_workbook() point at this path, so a sheet stored here is found
// without giving any workbook part.
const std::string sheet_path = "xl/worksheets/sheet1.xml";

// `parts` holds further parts such as styles or shared strings. emplace() does not overwrite, so a
// sheet already given under sheet_path wins over `rows`.
Parts with_sheet(std::string_view rows, Parts parts = {}) {
    parts.emplace(sheet_path, sheet_xml(rows));
    return parts;
}

// Stops before the import table is built: the first row is not taken as a header and values are
// not trimmed, which lets the cases below compare cells exactly as the workbook reader leaves
// them.
Rows rows_of(const Parts& parts) {
    return dense(read_xlsx_workbook(test::make_workbook(parts)));
}

// The archive is built outside the lambda, so an exception from the test's own ZIP code fails the
// test instead of being taken for a refusal.
std::string refusal_for(const Parts& parts) {
    const std::string zip = test::make_workbook(parts);
    return refusal_of([&] { read_import_file(zip, "book.xlsx"); });
}

// The order of `xfs` matters: a cell's `s` attribute is a position in this list, counted from 0,
// and the entry there names the number format by its id.
std::string styles_xml(std::string_view num_fmts, std::string_view xfs) {
    return "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><numFmts>" +
           std::string(num_fmts) + "</numFmts><cellXfs>" + std::string(xfs) + "</cellXfs></styleSheet>";
}

TEST(XlsxWorkbook, ReadsAWorkbookIntoAnImportTable) {
    const Parts parts = with_sheet(
        R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
        R"(<c r="C1" t="inlineStr"><is><t>Paid</t></is></c></row>)"
        R"(<row r="2"><c r="A2" t="s"><v>2</v></c><c r="B2"><f>SUM(1,2)</f><v>1500.5</v></c>)"
        R"(<c r="C2" t="b"><v>1</v></c></row>)",
        {{"xl/sharedStrings.xml", test::shared_strings_xml({"Customer", "Amount", "Anna &amp; Co"})}});
    // B2 holds the formula SUM(1,2) beside the stored value 1500.5. The table must show 1500.5,
    // which proves that the stored value is read and the formula is not evaluated.
    const ImportTable table = read_import_file(test::make_workbook(parts), "book.xlsx");
    EXPECT_EQ(table.headers(), (std::vector<std::string>{"customer", "amount", "paid"}));
    EXPECT_EQ(test::table_values(table), (Rows{{"Anna & Co", "1500.5", "TRUE"}}));
}

TEST(XlsxWorkbook, PlacesCellsByColumn) {
    // Row numbers are ignored: rows 1, 5 and 9 come out next to each other. A cell without a
    // usable reference goes one column after the cell before it, so the 4 after C1 lands in D. Of
    // two cells in one column the later wins. Cells beyond XFD are dropped, and so is an unplaced
    // cell that follows one. Rows left with nothing but blanks or error cells vanish.
    const struct {
        const char* rows;
        Rows expected;
    } cases[] = {
        {R"(<row r="1"><c><v>a</v></c></row><row r="5"><c><v>b</v></c></row><row r="9"><c><v>c</v></c></row>)",
         {{"a"}, {"b"}, {"c"}}},
        {R"(<row><c r="A1"><v>1</v></c><c r="C1"><v>3</v></c><c><v>4</v></c></row>)", {{"1", "", "3", "4"}}},
        {R"(<row><c r="B1"><v>old</v></c><c r="B1"><v>new</v></c></row>)", {{"", "new"}}},
        {R"(<row><c r="C1"><v>c</v></c><c r="A1"><v>a</v></c></row>)", {{"a", "", "c"}}},
        {R"(<row><c r="1"><v>x</v></c><c r="b7"><v>y</v></c></row>)", {{"x", "y"}}}, // no letters: keep going
        {R"(<row><c r="XFE1"><v>far</v></c><c r="A1"><v>a</v></c></row>)", {{"a"}}},
        {R"(<row><c r="ZZZZZ1"><v>far</v></c><c><v>next</v></c></row>)", {}},
        {R"(<row><c><v> </v></c></row><row></row><row><c t="e"><v>#DIV/0!</v></c></row>)", {}},
        {R"(<row><c><v> x </v></c><c><is><t>not inline</t></is></c></row>)", {{" x ", ""}}},
        {R"(<x:row><x:c x:r="C1"><x:v>p</x:v></x:c></x:row>)", {{"p"}}}, // prefixed elements, not attributes
        {R"(<row><c t="str"><v>a<![CDATA[<b>]]>c</v></c><c t="inlineStr"><is><r><t>Hello</t></r><r><t xml:space="preserve"> </t></r><r><t>World</t></r></is></c></row>)",
         {{"a<b>c", "Hello World"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rows_of(with_sheet(c.rows)), c.expected) << c.rows;

    // XFD is the last column taken, with index 16383. A lone cell there makes a row of 16384
    // values, all but the last of them filled in by the reader or by dense().
    const Rows wide = rows_of(with_sheet(R"(<row><c r="XFD1"><v>last</v></c></row>)"));
    ASSERT_EQ(wide.size(), 1u);
    EXPECT_EQ(wide[0].size(), 16384u);
    EXPECT_EQ(wide[0].back(), "last");
}

TEST(XlsxWorkbook, ReadsColumnReferences) {
    // Letters count as digits from 1 to 26: AA is 1 * 26 + 1 = 27, less one gives index 26, and
    // XFD is 24 * 676 + 6 * 26 + 4 - 1 = 16383. Seven letters A would give 321272406, but the
    // result stops at 1048576, so a long reference can't overflow. Without leading letters the
    // result is -1.
    const std::pair<const char*, std::int64_t> cases[] = {
        {"A1", 0},  {"Z9", 25}, {"AA3", 26}, {"xfd1", 16383}, {"XFE1", 16384}, {"AAAAAAA1", 1048576},
        {"12", -1}, {"", -1},
    };
    for (const auto& [reference, index] : cases)
        EXPECT_EQ(xlsx_column_index_of_ref(reference), index) << reference;
}

TEST(XlsxWorkbook, LooksUpSharedStringsAndBooleans) {
    // Three strings with the indexes 0 to 2. The second is spread over two runs and a phonetic
    // element, and the third has outer spaces that must survive.
    const Parts strings{{"xl/sharedStrings.xml",
                         "<sst><si><t>one</t></si><si><r><t>t</t></r><r><t>wo</t></r>"
                         "<rPh><t>!</t></rPh></si><si><t xml:space=\"preserve\"> three </t></si></sst>"}};
    const auto cell = [&](const char* c) {
        return rows_of(with_sheet("<row>" + std::string(c) + "</row>", strings));
    };
    // Every text inside the item is joined in document order, the phonetic one too: "t" + "wo" +
    // "!".
    EXPECT_EQ(cell(R"(<c t="s"><v>1</v></c>)"), (Rows{{"two!"}}));
    // Spaces around the index are skipped, while those of the string it points at are kept.
    EXPECT_EQ(cell(R"(<c t="s"><v> 2 </v></c>)"), (Rows{{" three "}}));
    // An index that is too large, negative, unreadable or absent gives a blank cell rather than a
    // refusal. The row then has no other content and is dropped, hence no rows at all.
    for (const char* out_of_range : {R"(<c t="s"><v>3</v></c>)", R"(<c t="s"><v>-1</v></c>)",
                                     R"(<c t="s"><v>x</v></c>)", R"(<c t="s"/>)"})
        EXPECT_EQ(cell(out_of_range), Rows{}) << out_of_range;
    // Just the text "1" means TRUE. A boolean cell without a value, or with the word "true", still
    // yields FALSE and not a blank.
    EXPECT_EQ(cell(R"(<c t="b"><v>1</v></c><c t="b"><v>0</v></c><c t="b"/><c t="b"><v>true</v></c>)"),
              (Rows{{"TRUE", "FALSE", "FALSE", "FALSE"}}));

    // Without a shared strings part every index is out of range.
    EXPECT_EQ(rows_of(with_sheet(R"(<row><c t="s"><v>0</v></c><c><v>1</v></c></row>)")), (Rows{{"", "1"}}));
    // Nested text elements are read once, inside the outer one.
    EXPECT_EQ(rows_of(with_sheet(R"(<row><c t="s"><v>0</v></c></row>)",
                                 {{"xl/sharedStrings.xml", "<sst><si><t>a<t>b</t></t></si></sst>"}})),
              (Rows{{"ab"}}));
}

TEST(XlsxWorkbook, TurnsDateStyledNumbersIntoDates) {
    // The cell styles take the positions 0 to 6 in the order written. Positions 1 and 6 use the
    // ids 14 and 47, which have no numFmt entry here, so the reader must know them as date formats
    // by itself. Positions 2, 3 and 5 depend on the format codes given above them.
    const std::string styles =
        styles_xml(R"(<numFmt numFmtId="164" formatCode="0 &quot;days&quot;"/>)"
                   R"(<numFmt numFmtId="165" formatCode="m/d/yyyy"/>)"
                   R"(<numFmt numFmtId="166" formatCode="MM\-DD"/>)",
                   R"(<xf numFmtId="0"/><xf numFmtId="14"/><xf numFmtId="164"/>)"
                   R"(<xf numFmtId="165"/><xf/><xf numFmtId="166"/><xf numFmtId="47"/>)");
    // Reads one cell with style index `s` and value `v`. The "(no row)" answer keeps a dropped row
    // from being indexed, so such a case fails with a readable message.
    const auto value = [&](const char* s, const char* v, bool date1904 = false) {
        Parts parts = with_sheet(std::string("<row><c s=\"") + s + "\"><v>" + v + "</v></c></row>",
                                 {{"xl/styles.xml", styles}});
        // This replaces the whole default workbook part, so the sheet element with rId1 has to be
        // repeated for the default relationships to match. The flag is written in capitals to show
        // that its case does not matter.
        if (date1904)
            parts["xl/workbook.xml"] =
                R"(<workbook><workbookPr date1904="TRUE"/><sheets><sheet r:id="rId1"/></sheets></workbook>)";
        const Rows rows = rows_of(parts);
        return rows.empty() ? std::string("(no row)") : rows[0][0];
    };
    // Serial 45292 counts days from 1899-12-30. With the 1904 flag the same number lies 1462 days
    // later, on 2028-01-02.
    EXPECT_EQ(value("1", "45292"), "2024-01-01");
    EXPECT_EQ(value("1", "45292", true), "2028-01-02");
    EXPECT_EQ(value("0", "45292"), "45292");
    EXPECT_EQ(value("2", "45292"), "45292"); // the only letters are quoted
    EXPECT_EQ(value("3", "45292"), "2024-01-01");
    EXPECT_EQ(value("4", "45292"), "45292"); // no numFmtId, yet it takes position 4
    EXPECT_EQ(value("5", "45292"), "2024-01-01");
    // Half a day after the start of day 0 is still day 0, so the result is 1899-12-30.
    EXPECT_EQ(value("6", "0.5"), "1899-12-30");
    EXPECT_EQ(value("1", "45000.75"), "2023-03-15"); // the time of day is dropped
    EXPECT_EQ(value("1", "not a date"), "not a date");
    // A number too large for a date stays the text it was, even in a date style. The same holds
    // for an unreadable style index, as in the next line.
    EXPECT_EQ(value("1", "3000000"), "3000000");
    EXPECT_EQ(value("x", "45292"), "45292");
}

TEST(XlsxWorkbook, ConvertsSerialDates) {
    // The text is read as a number, rounded to the millisecond and cut down to a whole day. For
    // 0.99999999999 that is 86,399,999.999 of 86,400,000 milliseconds, which rounds up to day 1.
    // Cutting goes toward the past, so -0.25 falls on day -1. 2958466 still converts, one more
    // does not. What can't be converted, such as 1e400, NaN or " x ", comes back unchanged with
    // its spaces, whereas 1e-400 counts as zero.
    const struct {
        const char* text;
        bool date1904;
        const char* iso;
    } cases[] = {
        {"45292", false, "2024-01-01"},
        {" 45292 ", false, "2024-01-01"},
        {"45292", true, "2028-01-02"},
        {"4.5292e4", false, "2024-01-01"},
        {"0", false, "1899-12-30"},
        {"-1", false, "1899-12-29"},
        {"-0.25", false, "1899-12-29"},
        {"0.99999999999", false, "1899-12-31"}, // rounded to the millisecond
        {"2958466", false, "10000-01-01"},
        {"2958467", false, "2958467"},
        {"-2958467", false, "-2958467"},
        {"1e400", false, "1e400"},
        {"1e-400", false, "1899-12-30"},
        {"NaN", false, "NaN"},
        {"inf", false, "inf"},
        {"", false, ""},
        {" x ", false, " x "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(xlsx_serial_date_to_iso(c.text, c.date1904), c.iso) << c.text;
}

TEST(XlsxWorkbook, RecognisesDateFormatCodes) {
    // Letters count only where the format would show them as date parts. Quoted text, a character
    // behind a backslash and brackets such as [Red] are passed over, although each contains a "d";
    // the elapsed hours in [h] do count. A quote that is never closed hides nothing, so the "d"
    // after it makes a date.
    const std::pair<const char*, bool> cases[] = {
        {"m/d/yyyy", true},    {"DD.MM.YYYY", true},   {"[h]:mm:ss", true},
        {"0 \"days\"", false}, {"\\d0", false},        {"[Red]0.00", false},
        {"General", false},    {"\"unclosed d", true}, {"#,##0.00 [$€-1]", false},
    };
    for (const auto& [code, date] : cases)
        EXPECT_EQ(is_date_format_code(code), date) << code;
}

TEST(XlsxWorkbook, FindsTheFirstWorksheet) {
    const std::string rows = R"(<row><c><v>h</v></c></row>)";
    // The entry under test comes first in the list although its sheetId is 2. Document order must
    // decide, so picking by name, by sheetId or by rId1 would lead to another sheet.
    const auto workbook_with = [](const char* rid) {
        return std::string(R"(<workbook xmlns:r="r"><sheets><sheet name="Second" sheetId="2" )") + rid +
               R"(/><sheet name="First" r:id="rId1"/></sheets></workbook>)";
    };
    // A decoy with another id stands before the wanted relationship, so a reader that took the
    // first one would look for wrong.xml.
    const auto relationships = [](const char* id, const char* target) {
        return std::string(
                   R"(<Relationships><Relationship Id="other" Target="wrong.xml"/><Relationship Id=")") +
               id + R"(" Target=")" + target + R"("/></Relationships>)";
    };
    // Targets are resolved from the folder of the workbook part: "worksheets/sheet2.xml" becomes
    // xl/worksheets/sheet2.xml, "../other/sheet.xml" becomes other/sheet.xml, and a leading slash
    // starts at the root of the archive. The sheet's id attribute is known by what follows its
    // last colon, so "r:id", "a:b:id" and "id" all serve, but "rid" does not.
    const struct {
        Parts parts;
        const char* refusal; // nullptr: the sheet is read
    } cases[] = {
        {{{"xl/workbook.xml", workbook_with(R"(r:id="rId7")")},
          {"xl/_rels/workbook.xml.rels", relationships("rId7", "worksheets/sheet2.xml")},
          {"xl/worksheets/sheet2.xml", sheet_xml(rows)}},
         nullptr},
        {{{"xl/workbook.xml", workbook_with(R"(a:b:id="rId7")")},
          {"xl/_rels/workbook.xml.rels", relationships("rId7", "/xl/worksheets/sheet3.xml")},
          {"xl/worksheets/sheet3.xml", sheet_xml(rows)}},
         nullptr},
        {{{"xl/workbook.xml", workbook_with(R"(id="rId7")")},
          {"xl/_rels/workbook.xml.rels", relationships("rId7", "../other/sheet.xml")},
          {"other/sheet.xml", sheet_xml(rows)}},
         nullptr},
        // No relationships part, an empty target, no matching id, no id: sheet1.xml.
        {{{"xl/_rels/workbook.xml.rels", ""}, {sheet_path, sheet_xml(rows)}}, nullptr},
        {{{"xl/workbook.xml", workbook_with(R"(r:id="rId7")")},
          {"xl/_rels/workbook.xml.rels", relationships("rId7", "")},
          {sheet_path, sheet_xml(rows)}},
         nullptr},
        {{{"xl/workbook.xml", workbook_with(R"(r:id="none")")}, {sheet_path, sheet_xml(rows)}}, nullptr},
        // Without an id the relationships are not even parsed.
        {{{"xl/workbook.xml", workbook_with(R"(rid="rId1")")},
          {"xl/_rels/workbook.xml.rels", "<broken"},
          {sheet_path, sheet_xml(rows)}},
         nullptr},
        {{{"xl/workbook.xml", workbook_with(R"(r:id="rId7")")},
          {"xl/_rels/workbook.xml.rels", relationships("rId7", "worksheets/gone.xml")}},
         "The XLSX file is missing xl/worksheets/gone.xml."},
        {{{"xl/workbook.xml", ""}, {sheet_path, sheet_xml(rows)}},
         "The XLSX file is missing xl/workbook.xml."},
        {{{sheet_path, ""}}, "The XLSX file is missing xl/worksheets/sheet1.xml."},
        {{{"xl/workbook.xml", "<workbook><sheets/></workbook>"}, {sheet_path, sheet_xml(rows)}},
         "No worksheet was found in this XLSX file."},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // The readable cases have a single row and have to go through rows_of(), as
        // read_import_file() would refuse them for lacking data.
        if (cases[i].refusal)
            EXPECT_EQ(refusal_for(cases[i].parts), cases[i].refusal) << "case " << i;
        else
            EXPECT_EQ(rows_of(cases[i].parts), (Rows{{"h"}})) << "case " << i;
    }
}

TEST(XlsxWorkbook, RefusesDeclarationsAndMalformedXmlInEveryPart) {
    // A header and one data row make the rest of the workbook acceptable, so the replaced part is
    // the only cause for a refusal.
    const std::string valid_rows = R"(<row><c><v>h</v></c></row><row><c><v>1</v></c></row>)";
    // Each path goes with the words its error message uses. The sheet uses neither styles nor
    // shared strings, so the cases also prove that these parts are checked when no cell needs
    // them.
    const std::pair<const char*, const char*> parts[] = {
        {"xl/workbook.xml", "workbook metadata"},
        {"xl/_rels/workbook.xml.rels", "workbook relationships"},
        {"xl/sharedStrings.xml", "shared strings"},
        {"xl/styles.xml", "styles"},
        {"xl/worksheets/sheet1.xml", "first worksheet"},
    };
    for (const auto& [path, label] : parts) {
        // The declaration is looked for in the raw text, in any case of letters and even inside a
        // comment. The "<x/>" behind it gives the part a root element, so the declaration itself
        // is what gets refused.
        for (const char* declaration :
             {"<!DOCTYPE x>", "<!doctype x>", "<!DocType x>", "<!ENTITY e \"x\">", "<!-- <!entity -->"}) {
            Parts broken = with_sheet(valid_rows);
            broken[path] = std::string(declaration) + "<x/>";
            EXPECT_EQ(refusal_for(broken), "The XLSX file contains unsupported XML declarations.")
                << path << declaration;
        }
        // The elements are std::string because one of them holds a NUL, at which a plain C string
        // would end. The literal with \x01 is split in two, since a hex escape would otherwise
        // swallow the digits 34 as well.
        const std::string malformed_parts[] = {
            "<x>",
            "<x></y>",
            "not xml",
            "<1a/>",
            "<a b=c/>",
            "\xEF\xBB\xBF",              // present but empty
            std::string("<x/>\0<y>", 7), // a NUL is no end of the text
            // Control characters but tab, line feed and carriage return, as they stand or as
            // character references, in text or attribute values.
            std::string("<x>12\x01"
                        "34</x>"),
            "<x>\x1F</x>",
            "<x>12&#0;34</x>",
            "<x>&#x0;</x>",
            "<x>&#00;</x>",
            "<x>&#x1F;</x>",
            "<x>&#8;</x>",
            "<x>&#4294967296;</x>", // the parser's 32 bits wrap around to NUL
            "<x a='&#1;'/>",
            "<x a=\"1\" b=\"&#0;\"/>",
            "<x><![CDATA[a]]>&#0;</x>",
            "<!-- \x01 --><x/>",
            // Two attributes of one name.
            "<x a=\"1\" a=\"2\"/>",
            "<x><y b='1' c='2' d='3' e='4' f='5' g='6' h='7' i='8' j='9' c='0'/></x>",
            // An entity that is not declared (none is), and an "&" that begins no reference.
            "<x>&nbsp;</x>",
            "<x a='&nbsp;'/>",
            "<x>AT&T</x>",
            "<x>&amp</x>",
            "<x>&#X41;</x>",
            "<x>12&#0 34</x>",
            "<x>&#x;</x>",
            "<x>&#;</x>",
            // References to what is no character: beyond U+10FFFF, surrogates, U+FFFE and U+FFFF.
            "<x>&#x110000;</x>",
            "<x>&#1114112;</x>",
            "<x>&#4294967361;</x>", // not 2^32 + 65 wrapped around to "A"
            "<x>&#x7FFFFFFF;</x>",
            "<x a='&#xD800;'/>",
            "<x>&#xDFFF;</x>",
            "<x>&#xFFFE;</x>",
            "<x>&#65535;</x>",
        };
        for (const std::string& malformed : malformed_parts) {
            Parts broken = with_sheet(valid_rows);
            broken[path] = malformed;
            EXPECT_EQ(refusal_for(broken), std::string("The XLSX file contains invalid ") + label + ".")
                << path << " " << malformed;
        }
    }
}

TEST(XlsxWorkbook, KeepsReferencesThatAreNoControlCharacters) {
    // The second case sits on the edges of what is allowed: U+D7FF and U+E000 on both sides of the
    // surrogates, U+FFFD just before the two refused code points, and U+10FFFF as the last one, in
    // hexadecimal and in decimal.
    const std::string kept[][2] = {
        {"a&#9;b&#10;c&#13;d", "a\tb\nc\rd"},
        {"&#x20;&#xD7FF;&#xE000;&#xFFFD;&#x10000;&#x10FFFF;&#1114111;",
         " \uD7FF\uE000\uFFFD\U00010000\U0010FFFF\U0010FFFF"},
        {"&lt;&gt;&amp;&quot;&apos;&#x00041;", "<>&\"'A"},
        {"<![CDATA[12&#0;34 &nbsp; AT&T]]>", "12&#0;34 &nbsp; AT&T"}, // character data is taken as it stands
        {"a<!-- &#0; &nbsp; & -->b<?pi &#1; & ?>c", "abc"}, // so are comments and processing instructions
    };
    // The check after this loop puts "-->" behind the row on purpose: a scan that took the
    // attribute's "<!--" for a comment would skip everything up to there and miss the &#0; in
    // between.
    for (const auto& [xml, text] : kept)
        EXPECT_EQ(rows_of(with_sheet("<row><c t=\"str\"><v>" + xml + "</v></c></row>")), (Rows{{text}}))
            << xml;
    // A "<!--" inside an attribute value opens no comment.
    EXPECT_EQ(refusal_for(with_sheet(R"(<row><c r="<!--"><v>&#0;</v></c></row>-->)")),
              "The XLSX file contains invalid first worksheet.");
}

TEST(XlsxWorkbook, DecodesExcelEscapesInStrings) {
    // An escape is "_x", four hex digits in either case and a closing "_"; a capital X or a
    // missing digit leaves the text alone. Decoded text is not scanned again: "_x005F_x000D_"
    // gives "_" and goes on at "x000D_", which has lost its opening underscore. The pair D83D and
    // DE00 is 0x10000 + 0x3D * 0x400 + 0x200 = U+1F600.
    const std::pair<const char*, const char*> cases[] = {
        {"Line 1_x000D_\nLine 2", "Line 1\r\nLine 2"},
        {"a_x0009_b_x000A_c", "a\tb\nc"},
        {"_x0041__x0042_", "AB"},
        {"caf_x00e9_ _x00E9_", "café é"},
        {"_x005F_", "_"},
        {"_x005F_x000D_", "_x000D_"}, // an escaped underscore starts no escape
        {"__x0041_", "_A"},
        {"_xD83D__xDE00_", "\U0001F600"}, // a surrogate pair
        {"_xD83D_x", "\uFFFDx"},          // lone surrogates
        {"_xDE00__xD83D_", "\uFFFD\uFFFD"},
        {"a_x0000_b_x0001_c_x001F_d_xFFFE__xFFFF_", "a\uFFFDb\uFFFDc\uFFFDd\uFFFD\uFFFD"}, // not for XML
        {"_x007F_ _x0085_", "\u007F \u0085"},
        {"_X000D_ _x00D_ _x000G_ x000D_ _x000D", "_X000D_ _x00D_ _x000G_ x000D_ _x000D"},
        {"_x", "_x"},
    };
    for (const auto& [escaped, text] : cases) {
        // The same escaped text goes into a shared string, an inline string and a plain string
        // cell, as the decoding must be alike for all three.
        const Parts parts =
            with_sheet(R"(<row><c t="s"><v>0</v></c><c t="inlineStr"><is><t>)" + std::string(escaped) +
                           R"(</t></is></c><c t="str"><v>)" + escaped + "</v></c></row>",
                       {{"xl/sharedStrings.xml", test::shared_strings_xml({escaped})}});
        EXPECT_EQ(rows_of(parts), (Rows{{text, text, text}})) << escaped;
    }
    // Each run of rich text is decoded on its own: an escape does not run across two.
    EXPECT_EQ(rows_of(with_sheet(
                  R"(<row><c t="inlineStr"><is><r><t>_x00</t></r><r><t>41_</t></r></is></c></row>)")),
              (Rows{{"_x0041_"}}));
    // A heading is a cell like any other.
    const ImportTable table = read_import_file(
        test::make_workbook(with_sheet(R"(<row><c t="inlineStr"><is><t>Event_x0020_date</t></is></c></row>)"
                                       R"(<row><c t="inlineStr"><is><t>x</t></is></c></row>)")),
        "e.xlsx");
    // The escape turns into a space, and the header key leaves the space out.
    EXPECT_EQ(table.headers(), (std::vector<std::string>{"eventdate"}));
}

TEST(XlsxWorkbook, SharesTheTextOfASharedStringBetweenItsCells) {
    // One string of Excel's largest cell text, shown by 200,000 cells: held once.
    const std::string text(32'767, 'x');
    std::string rows;
    // The first of these rows becomes the header, which leaves 199,999 data rows. With a copy for
    // each cell the text alone would take 32,767 * 200,000 bytes, about 6.5 GB.
    for (int i = 0; i < 200'000; ++i)
        rows += R"(<row><c t="s"><v>0</v></c></row>)";
    const std::string workbook =
        test::make_workbook(with_sheet(rows, {{"xl/sharedStrings.xml", test::shared_strings_xml({text})}}));
    // Repetition compresses so well that the archive stays tiny. Its size therefore gives no hint
    // of the memory a careless reader would use.
    EXPECT_LT(workbook.size(), 64'000u);

    EXPECT_TRUE(test::succeeds_within_memory(300, [&] {
        const ImportTable table = read_import_file(workbook, "bomb.xlsx");
        const std::string_view first = table.rows().at(0).value(table.headers().at(0));
        return table.rows().size() == 199'999 && first == text;
    }));

    // All three rows show string 1, so the long text is the header as well and two data rows
    // remain.
    std::string few;
    for (int i = 0; i < 3; ++i)
        few += R"(<row><c t="s"><v>1</v></c></row>)";
    const ImportTable table = read_import_file(
        test::make_workbook(with_sheet(
            few, {{"xl/sharedStrings.xml", test::shared_strings_xml({"Name", " " + text + " "})}})),
        "few.xlsx");
    ASSERT_EQ(table.rows().size(), 2u);
    const std::string_view one = table.rows()[0].value(table.headers()[0]);
    const std::string_view two = table.rows()[1].value(table.headers()[0]);
    EXPECT_EQ(one, text); // trimmed, yet the same characters
    // Equal pointers prove that both cells view one buffer. Comparing the text alone would also
    // pass with two copies.
    EXPECT_EQ(one.data(), two.data());

    // A row keeps what it views, also without its table.
    const ImportRow kept = table.rows()[0];
    EXPECT_EQ(kept.value(table.headers()[0]), text);
}

TEST(XlsxWorkbook, ParsesPartsAsUtf8) {
    // A leading byte order mark is dropped; malformed UTF-8 is replaced, not refused.
    EXPECT_EQ(rows_of({{sheet_path, "\xEF\xBB\xBF" + sheet_xml("<row><c><v>caf\xE9</v></c></row>")}}),
              (Rows{{"caf\xEF\xBF\xBD"}}));
    // Malformed UTF-8 in a part path is replaced too.
    EXPECT_EQ(refusal_for({{"xl/_rels/workbook.xml.rels",
                            "<Relationships><Relationship Id=\"rId1\" Target=\"sheet\xED\xA0\x80.xml\"/>"
                            "</Relationships>"}}),
              "The XLSX file is missing xl/sheet\uFFFD\uFFFD\uFFFD.xml.");
    // A UTF-16 part hides its declaration from a search for bytes; it is not read as XML either.
    std::string utf16;
    // Puts a zero byte after each character, which is UTF-16 with the low byte first, matching the
    // FF FE mark added below.
    for (const char c : std::string("<!DOCTYPE x><worksheet/>"))
        utf16 += std::string{c, '\0'};
    // Only the fact of a refusal is checked, not its wording. The next line makes sure that
    // parsing the part already throws, before its content is used.
    EXPECT_NE(refusal_for({{sheet_path, "\xFF\xFE" + utf16}}), "(no refusal)");
    EXPECT_THROW(XlsxXmlPart("\xFF\xFE" + utf16, "first worksheet"), ImportException);
}

TEST(XlsxWorkbook, CountsTheHeaderRowTowardTheRowLimit) {
    std::string rows;
    for (int i = 0; i < 200'000; ++i)
        rows += "<row><c><v>1</v></c></row>";
    EXPECT_EQ(read_import_file(test::make_workbook(with_sheet(rows)), "rows.xlsx").rows().size(), 199'999u);
    // One row more than the 200,000 just accepted, header included. The string is extended in
    // place, so the accepting check has to come first.
    rows += "<row><c><v>1</v></c></row>";
    EXPECT_EQ(refusal_for(with_sheet(rows)), "The file has more than 200000 rows.");
    EXPECT_EQ(refusal_for(with_sheet("<row><c><v>only a header</v></c></row>")),
              "The file needs a header row and at least one data row.");
}

TEST(XlsxWorkbook, ReadsHostileNestingInOnePass) {
    // Rows, cells and texts nested inside their own kind: each counts once, as part of the outer one.
    const int depth = 100'000;
    // Starting over at each nested row would mean around 100,000 * 100,000 / 2, or 5 billion,
    // visits, and one function call per level could exhaust the stack.
    std::string nested;
    for (int i = 0; i < depth; ++i)
        nested += "<row><c><v>1</v>";
    for (int i = 0; i < depth; ++i)
        nested += "</c></row>";
    const Rows rows = rows_of(with_sheet(nested));
    EXPECT_EQ(rows, (Rows{{"1"}}));

    std::string texts = "<row><c t=\"inlineStr\"><is>";
    for (int i = 0; i < depth; ++i)
        texts += "<t>x";
    for (int i = 0; i < depth; ++i)
        texts += "</t>";
    const Rows joined = rows_of(with_sheet(texts + "</is></c></row>"));
    // Stops the test here if the row is missing, as joined[0] on an empty vector is undefined.
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0][0], std::string(depth, 'x'));
}

} // namespace
} // namespace tessaly
