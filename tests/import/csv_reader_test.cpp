#include "exchange/import/csv_parser.h"
#include "exchange/import/import_reader.h"
#include "tests/import/import_test_support.h"

namespace tessaly {
namespace {

using test::dense;
using test::refusal_of;
using test::Rows;
using test::table_values;

TEST(ImportFile, RoutesBySizeNameAndSignature) {
    const struct {
        std::string bytes;
        const char* name;
        const char* refusal; // nullptr: read as text
    } cases[] = {
        {"", "a.csv", "The file is empty."},
        {"a,b\n1,2\n", "book.XLSX", "This XLSX file is not a valid ZIP-based workbook."},
        {"a,b\n1,2\n", "book.xlsm", "This XLSX file is not a valid ZIP-based workbook."},
        {"PK\x03\x04 and more", "data.csv", "This XLSX file is not a valid ZIP-based workbook."},
        {"PK\x03\x04", "data.csv",
         "The file needs a header row and at least one data row."}, // too short for ZIP
        {"PK\x03\x04 and more", "old.xls", "This XLSX file is not a valid ZIP-based workbook."},
        {"a,b\n1,2\n", "old.XLS", "Old .xls files are not supported. Save the file as .xlsx or .csv."},
        {"a,b\n1,2\n", "s", nullptr},
        {"a,b\n1,2\n", "notes.txt", nullptr},
        {"a,b\n1,2\n", "", nullptr},
    };
    for (const auto& c : cases) {
        if (c.refusal)
            EXPECT_EQ(refusal_of([&] { read_import_file(c.bytes, c.name); }), c.refusal) << c.name;
        else
            EXPECT_EQ(table_values(read_import_file(c.bytes, c.name)), (Rows{{"1", "2"}})) << c.name;
    }
}

TEST(ImportFile, AcceptsFifteenMegabytesAndNotAByteMore) {
    std::string bytes = "Note\n";
    bytes.resize(max_import_file_size, 'x');
    const ImportTable table = read_import_file(bytes, "big.csv");
    ASSERT_EQ(table.rows().size(), 1u);
    EXPECT_EQ(table.rows()[0].value("note").size(), max_import_file_size - 5);

    bytes += 'x';
    EXPECT_EQ(refusal_of([&] { read_import_file(bytes, "big.csv"); }), "The file is larger than 15 MB.");
}

TEST(ImportFile, DecodesTheEncodingsOfTextFiles) {
    const struct {
        const char* fixture;
        std::vector<std::string> headers;
        Rows values;
    } cases[] = {
        // Little-endian UTF-16 with its mark; the surrogate pair joins, the odd last byte is dropped.
        {"csv/utf16le.csv", {"name", "amount"}, {{"Élodie", "1,5"}, {"Zoë 😀", "2"}}},
        // Not valid UTF-8: each byte is its Latin-1 character.
        {"csv/latin1.csv", {"name", "city"}, {{"José", "São Paulo"}}},
        {"csv/utf8_bom.csv", {"name", "amount"}, {{"Anna", "1,500"}}},
    };
    for (const auto& c : cases) {
        const ImportTable table =
            read_import_file(test::read_bytes(test::import_data_path(c.fixture)), c.fixture);
        EXPECT_EQ(table.headers(), c.headers) << c.fixture;
        EXPECT_EQ(table_values(table), c.values) << c.fixture;
    }
}

TEST(ImportFile, DecodeEdgeCases) {
    EXPECT_EQ(decode_import_text("\xE9"), "é");
    EXPECT_EQ(decode_import_text("caf\xC3\xA9"), "café");
    EXPECT_EQ(decode_import_text("\xC0\xAF"), "\xC3\x80\xC2\xAF"); // an overlong form is no UTF-8
    EXPECT_EQ(decode_import_text("\xED\xA0\x80"), "\xC3\xAD\xC2\xA0\xE2\x82\xAC"); // nor is a surrogate
    EXPECT_EQ(decode_import_text(std::string("\xFF\xFE\x00\xD8x\x00", 6)), "\xEF\xBF\xBDx"); // lone surrogate
    // A byte order mark decides, whatever follows it.
    EXPECT_EQ(decode_import_text(std::string("\xFE\xFF\x00"
                                             "a",
                                             4)),
              "a");
    EXPECT_EQ(decode_import_text("\xFE\xFF"), "");
    EXPECT_EQ(decode_import_text("\xFF\xFE"), "");
    EXPECT_EQ(decode_import_text(std::string("\xEF\xBB\xBF"
                                             "a\0,\0\n\0",
                                             9)),
              std::string("a\0,\0\n\0", 6));
    EXPECT_EQ(decode_import_text("\xFF"), "\xC3\xBF");
}

// Text in UTF-16 LE or BE, without a byte order mark.
std::string utf16(std::u16string_view text, bool big_endian = false) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += big_endian ? high : low;
        bytes += big_endian ? low : high;
    }
    return bytes;
}

TEST(ImportFile, ReadsUtf16WithoutAByteOrderMarkByItsZeroBytes) {
    const struct {
        std::string bytes;
        std::string text;
    } cases[] = {
        {utf16(u"Name,City\r\nJos\u00E9,S\u00E3o Paulo\r\n"), "Name,City\r\nJos\u00E9,S\u00E3o Paulo\r\n"},
        {utf16(u"Name,City\r\nJos\u00E9,S\u00E3o Paulo\r\n", true),
         "Name,City\r\nJos\u00E9,S\u00E3o Paulo\r\n"},
        {utf16(u"\uFEFFName\n\u20AC 5", true), "Name\n\u20AC 5"}, // the mark FE FF is dropped
        // Urdu names: the separators and line breaks alone show the pattern.
        {utf16(u"\u0646\u0627\u0645,\u0631\u0642\u0645\n\u0639\u0644\u06CC,5\n"),
         "\u0646\u0627\u0645,\u0631\u0642\u0645\n\u0639\u0644\u06CC,5\n"},
        {utf16(u"a\U0001F601b\n") + "x", "a\U0001F601b\n"}, // a single byte left at the end is dropped
        // UTF-8 with a few NUL characters is no UTF-16, nor is NUL after NUL.
        {std::string("Name,Note\nAnna,a\0b\nBo,\0x\n", 22),
         std::string("Name,Note\nAnna,a\0b\nBo,\0x\n", 22)},
        {std::string("a\0b\0c\0\0d", 9), std::string("a\0b\0c\0\0d", 9)},
        {std::string(8, '\0'), std::string(8, '\0')},
        {"abcdefgh" + std::string("x\0", 2), "abcdefgh" + std::string("x\0", 2)}, // one pair in five
        // UTF-8 with a stray NUL, also where the bytes after it pair up into plausible units.
        {std::string("a,b\n1,2\0\n", 9), std::string("a,b\n1,2\0\n", 9)},
        {std::string("a,b\n1,2\0\n\n", 10), std::string("a,b\n1,2\0\n\n", 10)},
        {std::string("Name,Note\nAnna,1\n\0Bo,2\nLee,3\nRao,4\n", 35),
         std::string("Name,Note\nAnna,1\n\0Bo,2\nLee,3\nRao,4\n", 35)},
        // Whatever the script: units whose low byte is zero put zero bytes at the other offsets too.
        {utf16(u"Name,\u4E00\n1,2"), "Name,\u4E00\n1,2"},
        {utf16(u"\u540D\u524D,\u30E1\u30E2\n\u5C71\u7530\u3000\u4E00\u90CE,\u4E00\u3000\u4E00\n", true),
         "\u540D\u524D,\u30E1\u30E2\n\u5C71\u7530\u3000\u4E00\u90CE,\u4E00\u3000\u4E00\n"},
        {utf16(u"\u3000\u4E00\u3000\u4E00\u3000,\uAC00\uAC00\uAC00\n\u4E00\u3000\u4E00,\uAC00\n"),
         "\u3000\u4E00\u3000\u4E00\u3000,\uAC00\uAC00\uAC00\n\u4E00\u3000\u4E00,\uAC00\n"},
        {utf16(u"\uC774\uB984,\uBA54\uBAA8\n\uAC00\uAC00\uAC00,\uAC00\uB098\n", true),
         "\uC774\uB984,\uBA54\uBAA8\n\uAC00\uAC00\uAC00,\uAC00\uB098\n"},
        // Cyrillic prose: zero bytes only in the blanks and line breaks, and no UTF-8 is refused.
        {utf16(u"\u0418\u043C\u044F;\u0417\u0430\u043C\u0435\u0442\u043A\u0430\n\u0418\u0432\u0430\u043D;"
               u"\u041F\u0440\u0438\u0434\u0451\u0442 \u0432\u0435\u0447\u0435\u0440\u043E\u043C\n"),
         "\u0418\u043C\u044F;\u0417\u0430\u043C\u0435\u0442\u043A\u0430\n\u0418\u0432\u0430\u043D;"
         "\u041F\u0440\u0438\u0434\u0451\u0442 \u0432\u0435\u0447\u0435\u0440\u043E\u043C\n"},
        {utf16(u"Note\n\U0001F600\U0001F389\U0001F600\n", true), "Note\n\U0001F600\U0001F389\U0001F600\n"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(decode_import_text(cases[i].bytes), cases[i].text) << "case " << i;

    // With its mark, big-endian text is read as such also where its zero bytes alone would be unsure.
    EXPECT_EQ(
        table_values(read_import_file("\xFE\xFF" + utf16(u"Name,Note\n\u4E00,\u3000x\n", true), "b.csv")),
        (Rows{{"\u4E00", "x"}}));

    const ImportTable table =
        read_import_file(test::read_bytes(test::import_data_path("csv/utf16le_unmarked.csv")), "u.csv");
    EXPECT_EQ(table.headers(), (std::vector<std::string>{"name", "amount"}));
    EXPECT_EQ(table_values(table), (Rows{{"Élodie", "1,5"}, {"Zoë", "2"}}));
}

TEST(ImportFile, ReadsEightBitTextAsWindows1252) {
    // 0x80 to 0x9F; the five bytes Windows-1252 leaves undefined keep their Latin-1 reading.
    const char* const high_controls[32] = {
        "€",      "\u0081", "‚", "ƒ", "„", "…", "†", "‡", "ˆ", "‰", "Š", "‹", "Œ", "\u008D", "Ž", "\u008F",
        "\u0090", "‘",      "’", "“", "”", "•", "–", "—", "˜", "™", "š", "›", "œ", "\u009D", "ž", "Ÿ",
    };
    for (int byte = 0x80; byte < 0xA0; ++byte)
        EXPECT_EQ(decode_import_text(std::string(1, static_cast<char>(byte))), high_controls[byte - 0x80])
            << std::hex << byte;
    EXPECT_EQ(decode_import_text("\xA0\xE9\xFF"), "\u00A0é\u00FF");

    const ImportTable table =
        read_import_file(test::read_bytes(test::import_data_path("csv/windows1252.csv")), "w.csv");
    EXPECT_EQ(table.headers(), (std::vector<std::string>{"name", "note"}));
    EXPECT_EQ(table_values(table), (Rows{{"O’Brien", "“Quote” – 5 € … ™"}, {"Štefan", "naïve"}}));
}

TEST(CsvParser, DetectsTheSeparator) {
    const struct {
        const char* text;
        char separator;
    } cases[] = {
        {"a;b;c\n1;2;3", ';'},
        {"a\tb\tc\n1\t2\t3", '\t'},
        {"a,b;c", ','},                         // a tie goes to the comma
        {"a;b\tc", ';'},                        // and then to the semicolon
        {"abc\ndef", ','},                      // none of the three
        {"\"1,5\";\"2,5\"", ';'},               // separators inside quotes do not count
        {"\"a\"\"b,c\";d", ';'},                // nor after a doubled quote inside quotes
        {"\"x\n,,,\";1\n2;3", ';'},             // quotes run across the sampled lines
        {"1\n2\n3\n4\n5\n6\n7\n8\na;b;c", ','}, // only 8 lines are sampled
        {"1\n2\n3\n4\n5\n6\n7\n8;\na,b,c", ';'},
        // A candidate missing from the header line is not chosen while another one is in it.
        {"Name;Address\nLee;Main St, 5, back\nRao;Ring 1, 2, 3", ';'},
        {"Name,Note\nLee,a;b;c\nRao,d;e;f", ','},
        {"Name\tNote,x\n1\t2,3,4,5\n", ','},    // both in the header: the count decides
        {"\"a,b\";c\n1,2,3,4;5", ';'},          // the header line's quotes hide its comma
        {" \t \nName;City\nA, B, C;D", ';'},    // the header line is the first with more than white space
        {",,\nname;amount;note\n1,5;2;x", ';'}, // and separators: a line of them alone is a blank row
        {";\t;\n \t\nName,City\n1;2,3", ','},
        {"\"Name\nx\";City\n1,2,3;4", ';'}, // and runs on past a line break in quotes
        {"Name\n1;2,3,4", ','},             // no candidate in the header line: the count decides
    };
    for (const auto& c : cases)
        EXPECT_EQ(detect_csv_separator(c.text), c.separator) << c.text;

    const ImportTable blank_first = read_import_file(",,\nname;amount;note\nAnna;1,5;x\n", "s.csv");
    EXPECT_EQ(blank_first.headers(), (std::vector<std::string>{"name", "amount", "note"}));
    EXPECT_EQ(table_values(blank_first), (Rows{{"Anna", "1,5", "x"}}));

    // An address list from a spreadsheet in a German locale: more commas than semicolons.
    const ImportTable table =
        read_import_file(test::read_bytes(test::import_data_path("csv/semicolon_addresses.csv")), "a.csv");
    EXPECT_EQ(table.headers(), (std::vector<std::string>{"name", "strae", "ort"}));
    EXPECT_EQ(table_values(table), (Rows{{"Müller, Anna", "Hauptstr. 5, Hinterhaus, 2. OG, links", "Berlin"},
                                         {"Schmidt", "Am Markt 1, Eingang B, 3. OG", "Köln"}}));
}

TEST(CsvParser, ParsesCellsQuotesAndRows) {
    const struct {
        const char* text;
        Rows rows;
    } cases[] = {
        {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},
        {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        {"a;b\n1,5;2", {{"a", "b"}, {"1,5", "2"}}},
        {"\"a,b\",\"c\"\"d\"\n", {{"a,b", "c\"d"}}},
        {"\"two\nlines\",x", {{"two\nlines", "x"}}},
        {"\"kept\r\n\",x", {{"kept\r\n", "x"}}},
        {"ab\"c,d\"e,f", {{"abc,de", "f"}}}, // a quote opens also in the middle of a cell
        {"\"open,to the end\n1,2", {{"open,to the end\n1,2"}}},
        {"a,\"\"\n", {{"a", ""}}},
        {"a\r\r\nb", {{"a\r"}, {"b"}}}, // only one CR is dropped
        {"a\rb,c", {{"a\rb", "c"}}},
        {"a,b\n\n , \n,,\n1,2\n", {{"a", "b"}, {"1", "2"}}},   // blank rows go
        {"a;b\n,,\n, ;\n\",\";x\n", {{"a", "b"}, {",", "x"}}}, // also lines of the other separators
        {" x ,y", {{" x ", "y"}}},                             // cells stay untrimmed here
        {"a,b,", {{"a", "b", ""}}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dense(parse_csv(c.text)), c.rows) << c.text;
}

TEST(CsvParser, ReadsTheQuotedFixture) {
    const ImportTable table =
        read_import_file(test::read_bytes(test::import_data_path("csv/quoted.csv")), "q.csv");
    EXPECT_EQ(table.headers(), (std::vector<std::string>{"name", "note", "amount"}));
    EXPECT_EQ(table_values(table),
              (Rows{{"Smith, Anna", "She said \"yes\"\r\nand left", "1500"}, {"Lee", "", ""}}));

    const ImportTable decimals =
        read_import_file(test::read_bytes(test::import_data_path("csv/semicolon_decimals.csv")), "d.csv");
    EXPECT_EQ(decimals.headers(), (std::vector<std::string>{"15", "25"}));
    EXPECT_EQ(table_values(decimals), (Rows{{"3,0", "4,0"}}));
}

TEST(CsvParser, TakesAHeaderAnd200000RowsButNotOneMore) {
    std::string text = "Name\n";
    for (int i = 0; i < 200'000; ++i)
        text += "x\n\n"; // blank rows never count
    EXPECT_EQ(read_import_file(text, "rows.csv").rows().size(), 200'000u);
    text += "y\n";
    EXPECT_EQ(refusal_of([&] { parse_csv(text); }), "The file has more than 200000 rows.");
}

TEST(ImportTableBuilder, MakesUniqueHeaderKeys) {
    const struct {
        std::vector<std::string> cells;
        std::vector<std::string> keys;
    } cases[] = {
        {{"Name", " name ", "NAME"}, {"name", "name_2", "name_3"}},
        {{"Amount", "", "Amount"}, {"amount", "column2", "amount_2"}},
        {{"Prototype", "constructor", "Event date"}, {"column_1", "column_2", "eventdate"}},
        {{"Événement", "€"}, {"vnement", "column2"}},
        {{"", "Column 1"}, {"column1", "column1_2"}},
        // A renamed prototype column already holds column_2: the next column named column moves on.
        {{"Column", "Prototype", "column"}, {"column", "column_2", "column_3"}},
        {{"Column", "Prototype", "Constructor", "column", "COLUMN"},
         {"column", "column_2", "column_3", "column_4", "column_5"}},
        // An empty cell's key meets a heading's, before or after it.
        {{"Column 3", "", ""}, {"column3", "column2", "column3_2"}},
        {{"", "", "", "Column 3"}, {"column1", "column2", "column3", "column3_2"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(make_header_keys(c.cells), c.keys) << c.cells[0];
}

TEST(ImportTableBuilder, FillsEveryHeaderOfEveryRow) {
    const ImportTable table =
        read_import_file("A,B,C\n1\n1,2,3,4\n , ,\n x ,\u00A0y\u00A0,\uFEFFz\n", "t.csv");
    EXPECT_EQ(table.headers(), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(table_values(table), (Rows{{"1", "", ""}, {"1", "2", "3"}, {"x", "y", "z"}}));
    EXPECT_EQ(table.rows()[0].value("d"), "");

    // Keys of empty header cells are found by the number they carry, and only where they stand.
    const ImportTable numbered = read_import_file("Column 3,,\n1,2,3\n", "n.csv");
    EXPECT_EQ(numbered.headers(), (std::vector<std::string>{"column3", "column2", "column3_2"}));
    const ImportRow& row = numbered.rows()[0];
    EXPECT_EQ(row.value("column3"), "1");
    EXPECT_EQ(row.value("column2"), "2");
    EXPECT_EQ(row.value("column3_2"), "3");
    for (const char* unknown : {"column1", "column4", "column02", "column", "column_2", "column3_3"})
        EXPECT_EQ(row.value(unknown), "") << unknown;

    EXPECT_EQ(refusal_of([] { read_import_file("Name,Amount\n", "h.csv"); }),
              "The file needs a header row and at least one data row.");
    EXPECT_EQ(refusal_of([] { read_import_file("\n\n,,\n", "h.csv"); }),
              "The file needs a header row and at least one data row.");
}

TEST(ImportTableBuilder, ReadsAHeaderRowOfMillionsOfCells) {
    // One heading and then 5 MB of commas: 5 million columns, each with a key of its own.
    const std::size_t columns = 5'000'000;
    const std::string text = "Name" + std::string(columns - 1, ',') + "\nAnna,x\n";
    EXPECT_TRUE(test::succeeds_within_memory(400, [&] {
        const ImportTable table = read_import_file(text, "wide.csv");
        const std::vector<std::string>& headers = table.headers();
        const ImportRow& row = table.rows().at(0);
        return headers.size() == columns && headers[0] == "name" && headers[1] == "column2" &&
               headers.back() == "column" + std::to_string(columns) && row.value("name") == "Anna" &&
               row.value("column2") == "x" && row.value("column3").empty();
    }));
}

TEST(ImportTableBuilder, KeepsATableOfBlankDataRows) {
    // A data row that is blank once trimmed is left out, even when that leaves no rows at all.
    SheetRows sheet;
    sheet.rows = {{1, {{0, "Name"}}}, {1, {{0, " \t"}}}};
    const ImportTable table = build_import_table(std::move(sheet));
    EXPECT_EQ(table.headers(), (std::vector<std::string>{"name"}));
    EXPECT_TRUE(table.rows().empty());
}

} // namespace
} // namespace tessaly
