/*
 * Tests the ZIP layer under a workbook from the inside out: the capped output buffer, the
 * inflater, the directory walk and finally the whole import reader. Archives are built in memory,
 * and structural damage is done by overwriting header fields at their fixed ZIP offsets. Most
 * archive tests go through read_a, which turns content, absence and refusal into one string, so a
 * case compares with a single literal.
 */
#include "exchange/import/bounded_inflate.h"
#include "exchange/import/import_reader.h"
#include "exchange/import/xlsx_archive.h"
#include "tests/import/import_test_support.h"
#include "tests/import/zip_builder.h"

#include <functional>

namespace tessaly {
namespace {

using test::build_zip;
using test::refusal_of;
using test::ZipEntry;
using test::ZipOptions;

constexpr std::uint32_t mib = 1024 * 1024;

// ZIP stores numbers low byte first: 60000, or 0xEA60, goes in as 60 EA. The caller must keep both
// bytes inside the string, as operator[] does not check.
void patch16(std::string& bytes, std::size_t offset, std::uint32_t value) {
    bytes[offset] = static_cast<char>(value & 0xFF);
    bytes[offset + 1] = static_cast<char>((value >> 8) & 0xFF);
}

void patch32(std::string& bytes, std::size_t offset, std::uint32_t value) {
    patch16(bytes, offset, value & 0xFFFF);
    patch16(bytes, offset + 2, value >> 16);
}

// The end record is the last 22 bytes only when the archive has no comment; the directory's offset
// sits at its byte 16. An archive with a comment would give a wrong result here.
std::uint32_t directory_offset(const std::string& zip) {
    const auto* p = reinterpret_cast<const unsigned char*>(zip.data() + zip.size() - 22 + 16);
    // The top byte is widened to unsigned first, since shifted as an int it could reach the sign
    // bit.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

ZipEntry entry(std::string name, std::string content, std::uint16_t method = 8) {
    ZipEntry e;
    e.name = std::move(name);
    e.content = std::move(content);
    e.method = method;
    return e;
}

// Parses the directory and reads "a.xml": its content, or the sentence of the refusal.
std::string read_a(const std::string& zip, const char* path = "a.xml") {
    std::string result;
    // Only an ImportException becomes text; any other exception leaves read_a and fails the test.
    const std::string refusal = refusal_of([&] {
        XlsxArchive archive;
        archive.parse_directory(zip);
        result = archive.readEntry(path).value_or("(missing)");
    });
    return refusal == "(no refusal)" ? result : refusal;
}

// Two bytes plus a copy of those two fill the limit of 4 exactly. Both overloads of append then
// throw, and the refused bytes leave the contents as they were.
TEST(CappedByteSink, AppendsUpToItsLimitAndNothingBeyond) {
    CappedByteSink sink(4);
    sink.append("ab");
    sink.copy_from_history(2, 2);
    EXPECT_THROW(sink.append('x'), EntryTooLarge);
    EXPECT_THROW(sink.append("x"), EntryTooLarge);
    EXPECT_EQ(sink.length(), 4u);
    EXPECT_EQ(sink.take_bytes(), "abab");
    EXPECT_EQ(sink.take_bytes(), "");
}

TEST(CappedByteSink, CopiesFromHistoryAndSlices) {
    CappedByteSink sink;
    sink.append('a');
    sink.append('b');
    // The copy is longer than its distance, so it must read bytes it has just written: "ab" grows
    // by "ababa". Copying the old contents as one block would have only two bytes to give.
    sink.copy_from_history(2, 5);
    EXPECT_EQ(sink.slice(0), "abababa");
    EXPECT_EQ(sink.slice(-3), "aba");
    // A negative end counts from the back: 7 - 4 = 3, so this is bytes 1 and 2.
    EXPECT_EQ(sink.slice(1, -4), "ba");
    EXPECT_EQ(sink.slice(5, 2), "");
    sink.copy_from_history(1, 3);
    EXPECT_EQ(sink.take_bytes(), "abababaaaa");
    // take_bytes has cleared the history, so even a distance of 1 reaches back too far.
    EXPECT_THROW(sink.copy_from_history(1, 1), std::out_of_range);
}

TEST(BoundedInflate, ExpandsToTheLimitAndRefusesOneByteMore) {
    EXPECT_EQ(expand_deflated_entry(test::deflate_zeros(max_entry_size)).size(), max_entry_size);
    EXPECT_THROW(expand_deflated_entry(test::deflate_zeros(max_entry_size + 1)), EntryTooLarge);
    EXPECT_EQ(expand_deflated_entry(test::deflate_raw("hello")), "hello");
    // A declared size is a hint only: a few bytes of data get no room for the 32 MiB they claim.
    EXPECT_LT(expand_deflated_entry(test::deflate_raw("hello"), max_entry_size).capacity(), 64u * 1024);
}

TEST(BoundedInflate, RefusesDataThatDoesNotDecode) {
    const std::string whole = test::deflate_raw(std::string(5000, 'x') + "tail");
    EXPECT_THROW(expand_deflated_entry(whole.substr(0, whole.size() - 2)), DeflateError);
    // The first three bits are all set: a final block of type 3, which Deflate reserves.
    EXPECT_THROW(expand_deflated_entry("\xFF\xFF\xFF\xFF"), DeflateError);
    EXPECT_THROW(expand_deflated_entry(""), DeflateError);
    // Bytes after the final block are not looked at.
    EXPECT_EQ(expand_deflated_entry(test::deflate_raw("ok") + "junk"), "ok");
}

TEST(XlsxArchive, NormalisesEntryPaths) {
    const std::pair<const char*, const char*> cases[] = {
        {"/xl//./worksheets/../workbook.xml", "xl/workbook.xml"},
        {"../../a.xml", "a.xml"},
        {"//x/./y/", "x/y"},
        {"Xl/A.xml", "Xl/A.xml"},
        {"", ""},
    };
    for (const auto& [path, normal] : cases)
        EXPECT_EQ(normalise_archive_path(path), normal) << path;
}

// A comment's length is a 16-bit field, so 65535 bytes is the most it can have. In the third case
// the comment is itself a whole end record of 4 + 18 = 22 bytes that announces no entries, so
// a.xml is missing.
TEST(XlsxArchive, FindsTheEndRecordBehindTheLongestComment) {
    const std::vector<ZipEntry> entries{entry("a.xml", "<a/>")};
    EXPECT_EQ(read_a(build_zip(entries, {.comment = std::string(65535, 'c')})), "<a/>");
    // One byte more between the end record and the end of the file hides it.
    EXPECT_EQ(read_a(build_zip(entries, {.comment = std::string(65535, 'c')}) + "x"),
              "This XLSX file is not a valid ZIP-based workbook.");
    // The search runs from the end: an end record inside the comment is the one that counts.
    EXPECT_EQ(read_a(build_zip(entries, {.comment = std::string("PK\x05\x06", 4) + std::string(18, '\0')})),
              "(missing)");
    EXPECT_EQ(read_a("PK\x05\x06 short"), "This XLSX file is not a valid ZIP-based workbook.");
}

TEST(XlsxArchive, TakesAtMost4096Entries) {
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 4096; ++i)
        entries.push_back(entry("e" + std::to_string(i), "", 0));
    // The wanted entry is the last of the 4096, so finding it shows that the walk got through them
    // all.
    entries.back().name = "a.xml";
    entries.back().content = "last";
    EXPECT_EQ(read_a(build_zip(entries)), "last");
    // Refused on the count alone, before any header is looked at.
    EXPECT_EQ(read_a(build_zip({}, {.announced_entries = 4097})),
              "This XLSX workbook contains too many archive entries.");
}

TEST(XlsxArchive, HoldsDeclaredSizesToTheLimits) {
    const auto declared = [](std::string name, std::uint32_t size) {
        ZipEntry e = entry(std::move(name), "x", 0);
        e.declared_size = size;
        return e;
    };
    // The claim of another entry is enough to refuse the read of a.xml. Both limits are inclusive:
    // 32 MiB for one entry and 64 MiB for the sum, which the single byte of "c" tips over.
    EXPECT_EQ(read_a(build_zip({entry("a.xml", "ok"), declared("big", 32 * mib)})), "ok");
    EXPECT_EQ(read_a(build_zip({entry("a.xml", "ok"), declared("big", 32 * mib + 1)})),
              "An XLSX archive entry expands beyond the safe limit.");
    EXPECT_EQ(read_a(build_zip({declared("a.xml", 32 * mib), declared("b", 32 * mib)})), "x");
    EXPECT_EQ(read_a(build_zip({declared("a.xml", 32 * mib), declared("b", 32 * mib), declared("c", 1)})),
              "This XLSX workbook expands beyond the safe limit.");
}

TEST(XlsxArchive, RefusesWhatCannotBeReadSafely) {
    // The stored name must be normalised before it equals a.xml, so the readable rows check that
    // lookup too.
    const auto with = [](const std::function<void(ZipEntry&)>& change) {
        ZipEntry e = entry("/xl/../a.xml", "<a/>");
        change(e);
        return build_zip({e});
    };
    const std::string bomb_data = test::deflate_zeros(40 * mib);
    const struct {
        std::string zip;
        const char* result;
    } cases[] = {
        {with([](ZipEntry&) {}), "<a/>"},
        {with([](ZipEntry& e) { e.flags = 1; }), "Password-protected XLSX files are not supported."},
        {with([](ZipEntry& e) {
             // Encrypted and of an unsupported method at once: the password sentence wins.
             e.flags = 1;
             e.method = 12;
         }),
         "Password-protected XLSX files are not supported."},
        {with([](ZipEntry& e) { e.method = 12; }),
         "This XLSX file uses an unsupported ZIP compression method."},
        {with([](ZipEntry& e) { e.method = 14; }),
         "This XLSX file uses an unsupported ZIP compression method."},
        {with([](ZipEntry& e) { e.data = "\xFF\xFF\xFF"; }), "The XLSX file contains a damaged part."},
        // A bomb whose directory claims 1,000 bytes: stopped while it expands.
        {with([&](ZipEntry& e) {
             e.data = bomb_data;
             e.declared_size = 1000;
         }),
         "An XLSX archive entry expands beyond the safe limit."},
        // The directory claims more than the entry holds: only what is there comes out.
        {with([](ZipEntry& e) { e.declared_size = 5 * mib; }), "<a/>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_a(c.zip), c.result);
    EXPECT_EQ(read_a(cases[0].zip, "b.xml"), "(missing)");
}

TEST(XlsxArchive, RefusesDamagedAndTruncatedStructures) {
    const std::string good = build_zip({entry("a.xml", "<a/>", 0), entry("b.xml", "<b/>", 0)});
    const std::uint32_t directory = directory_offset(good);
    const std::size_t end_record = good.size() - 22;
    // A directory header is 46 fixed bytes plus the name, here the 5 of a.xml, so the one for
    // b.xml begins here.
    const std::size_t second_header = directory + 46 + 5;
    const auto changed = [&](const std::function<void(std::string&)>& change) {
        std::string zip = good;
        change(zip);
        return zip;
    };
    // In the end record, byte 10 is the entry count and byte 16 the directory offset. In a
    // directory header, byte 28 is the name length and byte 42 the offset of the entry's local
    // header, which has its own name length at byte 26.
    const struct {
        std::string zip;
        const char* result;
    } cases[] = {
        {good, "<a/>"},
        {"PK", "This XLSX file is not a valid ZIP-based workbook."},
        {changed([&](std::string& z) { patch32(z, end_record + 16, 1u << 30); }),
         "The XLSX archive is truncated."},
        {changed([&](std::string& z) { patch16(z, end_record + 10, 3); }),
         "The XLSX archive directory is damaged."},
        {changed([&](std::string& z) { patch32(z, second_header, 0x12345678); }),
         "The XLSX archive directory is damaged."},
        {changed([&](std::string& z) { patch16(z, second_header + 28, 60000); }),
         "The XLSX archive directory is truncated."},
        // The second header begins in the last 45 bytes: the walk stops short of the announced count.
        {changed([&](std::string& z) {
             // Keeps 20 bytes of the second header, which with the 22 of the end record leaves 42,
             // fewer than the 46 a header needs. The end record has moved, so its place is counted
             // from the new size.
             z.erase(second_header + 20, end_record - second_header - 20);
             patch32(z, z.size() - 22 + 16, directory);
         }),
         "The XLSX archive is truncated."},
        {changed([&](std::string& z) { patch32(z, 0, 0x12345678); }),
         "The XLSX archive contains a damaged file entry."},
        {changed([&](std::string& z) { patch32(z, directory + 42, 1u << 30); }),
         "The XLSX archive is truncated."},
        {changed([&](std::string& z) { patch16(z, 26, 60000); }), "The XLSX archive entry is truncated."},
        // No special treatment: data in front of the first entry moves what the directory points at,
        {"junk" + good, "The XLSX archive directory is damaged."},
        // and the ZIP64 form's end record announces 0xFFFF entries.
        {changed([&](std::string& z) {
             patch16(z, end_record + 10, 0xFFFF);
             patch32(z, end_record + 16, 0xFFFFFFFF);
         }),
         "This XLSX workbook contains too many archive entries."},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(read_a(cases[i].zip), cases[i].result) << "case " << i;
}

TEST(XlsxArchive, ReadsAStoredEntryThatEndsAtTheEndOfTheFile) {
    std::string zip = build_zip({entry("a.xml", "<a/>", 0)});
    const std::uint32_t directory = directory_offset(zip);
    // The local header is 30 fixed bytes plus the 5 of the name, and the data follows it.
    const std::uint32_t data_start = 30 + 5;
    // Byte 20 of a directory header is the compressed size. Stretched this far, the data runs on
    // through the directory and the end record to the last byte of the file, which is still
    // allowed; one byte more is not.
    patch32(zip, directory + 20, static_cast<std::uint32_t>(zip.size()) - data_start);
    EXPECT_EQ(read_a(zip), zip.substr(data_start));
    patch32(zip, directory + 20, static_cast<std::uint32_t>(zip.size()) - data_start + 1);
    EXPECT_EQ(read_a(zip), "The XLSX archive entry is truncated.");
}

TEST(XlsxArchive, CountsEveryReadTowardTheTotal) {
    ZipEntry big = entry("a.xml", "");
    big.data = test::deflate_zeros(32 * mib);
    XlsxArchive archive;
    const std::string zip = build_zip({big});
    archive.parse_directory(zip);
    // Reading the same entry again counts again: two reads use up the 64 MiB, and the third is
    // refused.
    EXPECT_EQ(archive.readEntry("a.xml")->size(), 32 * mib);
    EXPECT_EQ(archive.readEntry("a.xml")->size(), 32 * mib);
    EXPECT_EQ(archive.bytesRead(), 64u * mib);
    EXPECT_EQ(refusal_of([&] { archive.readEntry("a.xml"); }), "This XLSX file is too large to open safely.");
}

TEST(XlsxArchive, RefusesEveryTruncationOfAWorkbook) {
    const std::string workbook = test::make_workbook(
        {{"xl/worksheets/sheet1.xml", test::sheet_xml("<row><c t=\"inlineStr\"><is><t>Name</t></is></c></row>"
                                                      "<row><c><v>1</v></c></row>")}});
    // Unless the whole workbook reads, the refusals below prove nothing. Its first row is the
    // heading, which leaves one data row.
    ASSERT_EQ(read_import_file(workbook, "w.xlsx").rows().size(), 1u);
    // Cut short, as by a broken download.
    for (std::size_t size = 1; size < workbook.size(); ++size)
        EXPECT_NE(refusal_of([&] { read_import_file(workbook.substr(0, size), "w.xlsx"); }), "(no refusal)")
            << size;
    // Entries cut short while the directory at the end survives.
    const std::uint32_t directory = directory_offset(workbook);
    // Cutting bytes moves the directory forward while the end record still gives its old offset.
    // The loop stops before the full size, since that would be the undamaged workbook.
    for (std::size_t size = 0; size < directory; ++size) {
        const std::string zip = workbook.substr(0, size) + workbook.substr(directory);
        EXPECT_NE(refusal_of([&] { read_import_file(zip, "w.xlsx"); }), "(no refusal)") << size;
    }
}

} // namespace
} // namespace tessaly
