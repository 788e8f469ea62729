/*
 * Writes ZIP archives byte by byte and packs workbook parts into them, with zlib for compression
 * and checksums. make_workbook() adds the default parts and turns each part into an entry.
 * build_zip() writes the entries one after another while it collects the directory in a second
 * string, then appends that directory and the end record. Compression goes through
 * deflate_stream(), which asks for its input in pieces and so never needs all of it in memory.
 */
#include "tests/import/zip_builder.h"

#include <array>
#include <stdexcept>
#include <zlib.h>

namespace tessaly::test {

namespace {

// ZIP stores numbers with the low byte first, and the shifts give that order on any machine. Bits
// above the lowest 16 are dropped.
void put16(std::string& out, std::uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// The low half goes first: 0x04034B50 is written as the bytes 50 4B 03 04.
void put32(std::string& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// `feed(at, n)` returns a view of the input from offset `at`. It must hold at least one byte and
// at most `n`, or `fed` would never meet `size` and the loop would not end. The viewed bytes have
// to stay in place until the next call.
std::string deflate_stream(std::uint64_t size, int level, const auto& feed) {
    // The negative window size asks for a raw deflate stream without zlib's own header and
    // checksum, as ZIP entries require.
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2 failed");
    std::string out;
    std::array<char, 64 * 1024> buffer;
    std::uint64_t fed = 0;
    int flush = Z_NO_FLUSH;
    do {
        std::string_view input;
        if (stream.avail_in == 0 && fed < size) {
            input = feed(fed, std::min<std::uint64_t>(size - fed, 1 << 20));
            fed += input.size();
            stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
            stream.avail_in = static_cast<uInt>(input.size());
        }
        // Z_FINISH goes along with the last piece. For a size of 0 it is set on the first pass,
        // which still produces a valid empty stream.
        flush = fed == size ? Z_FINISH : Z_NO_FLUSH;
        // A full output buffer means that zlib may hold more, so it is called again until some
        // room is left. By then the current piece is used up and the next one can be fetched.
        do {
            stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, flush);
            out.append(buffer.data(), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

const char* const workbook_xml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)";

const char* const relationships_xml =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="worksheets/sheet1.xml"/></Relationships>)";

} // namespace

std::string deflate_raw(std::string_view data, int level) {
    return deflate_stream(data.size(), level,
                          [&](std::uint64_t at, std::uint64_t n) { return data.substr(at, n); });
}

std::string deflate_zeros(std::uint64_t count) {
    // As large as the biggest piece deflate_stream() asks for, so one block of zeros serves every
    // request whatever `count` is.
    const std::string zeros(1 << 20, '\0');
    return deflate_stream(
        count, 1, [&](std::uint64_t, std::uint64_t n) { return std::string_view(zeros).substr(0, n); });
}

std::string build_zip(const std::vector<ZipEntry>& entries, const ZipOptions& options) {
    std::string out;
    std::string directory;
    for (const ZipEntry& entry : entries) {
        // Given data is written as it stands, even with method 8, and this is how a test gets a
        // damaged stream into an entry.
        const std::string data = entry.data          ? *entry.data
                                 : entry.method == 8 ? deflate_raw(entry.content)
                                                     : entry.content;
        // The checksum is taken from `content`, also when `data` replaces the bytes that are
        // written.
        const auto crc =
            static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()),
                                             static_cast<uInt>(entry.content.size())));
        const std::uint32_t declared =
            entry.declared_size.value_or(static_cast<std::uint32_t>(entry.content.size()));
        // Taken before the header is written, since the directory must point at the start of the
        // entry's header. For the first entry it is 0.
        const auto offset = static_cast<std::uint32_t>(out.size());

        put32(out, 0x04034B50);
        put16(out, 20);
        put16(out, entry.flags);
        put16(out, entry.method);
        put32(out, 0); // time and date
        put32(out, crc);
        put32(out, static_cast<std::uint32_t>(data.size()));
        // The same declared size goes into this header and the directory, so a false size reads
        // alike in both.
        put32(out, declared);
        put16(out, static_cast<std::uint32_t>(entry.name.size()));
        put16(out, 0);
        out += entry.name;
        out += data;

        put32(directory, 0x02014B50);
        put16(directory, 20);
        put16(directory, 20);
        put16(directory, entry.flags);
        put16(directory, entry.method);
        put32(directory, 0);
        put32(directory, crc);
        put32(directory, static_cast<std::uint32_t>(data.size()));
        put32(directory, declared);
        put16(directory, static_cast<std::uint32_t>(entry.name.size()));
        put16(directory, 0); // extra
        put16(directory, 0); // comment
        put16(directory, 0); // disk
        put16(directory, 0); // internal attributes
        put32(directory, 0); // external attributes
        put32(directory, offset);
        directory += entry.name;
    }
    const auto directory_offset = static_cast<std::uint32_t>(out.size());
    out += directory;
    // Changes the announced number alone; the directory still lists every entry.
    const std::uint16_t count =
        options.announced_entries.value_or(static_cast<std::uint16_t>(entries.size()));
    put32(out, 0x06054B50);
    put16(out, 0);
    put16(out, 0);
    put16(out, count);
    put16(out, count);
    put32(out, static_cast<std::uint32_t>(directory.size()));
    put32(out, directory_offset);
    put16(out, static_cast<std::uint32_t>(options.comment.size()));
    out += options.comment;
    return out;
}

std::string make_workbook(std::map<std::string, std::string> parts, std::uint16_t method) {
    // try_emplace() leaves a part the caller gave untouched, even an empty one. The empty text
    // then reaches the loop below and is skipped, so that the part is absent from the archive.
    parts.try_emplace("xl/workbook.xml", workbook_xml);
    parts.try_emplace("xl/_rels/workbook.xml.rels", relationships_xml);
    std::vector<ZipEntry> entries;
    for (auto& [name, xml] : parts) {
        if (xml.empty()) continue;
        ZipEntry entry;
        entry.name = name;
        entry.content = std::move(xml);
        entry.method = method;
        entries.push_back(std::move(entry));
    }
    return build_zip(entries);
}

// `rows` is inserted as XML without escaping, which lets tests pass broken markup on to the
// reader.
std::string sheet_xml(std::string_view rows) {
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)" +
           std::string(rows) + "</sheetData></worksheet>";
}

// The strings are XML text too, so the caller writes "&amp;" for an ampersand. Their order gives
// the indexes that cells refer to, from 0.
std::string shared_strings_xml(const std::vector<std::string>& strings) {
    std::string xml = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                      R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count=")" +
                      std::to_string(strings.size()) + R"(" uniqueCount=")" + std::to_string(strings.size()) +
                      R"(">)";
    for (const std::string& s : strings)
        xml += "<si><t>" + s + "</t></si>";
    return xml + "</sst>";
}

} // namespace tessaly::test
