#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Writes ZIP archives and XLSX workbooks for the import tests and benchmarks, including broken
// ones: every field the reader looks at can be set to a lie.
namespace tessaly::test {

struct ZipEntry {
    std::string name;
    std::string content;
    std::uint16_t method = 8; // 8 is deflated here; any other method stores `content` as it is
    std::uint16_t flags = 0;
    std::optional<std::uint32_t> declared_size; // the directory's uncompressed size; default: the real one
    std::optional<std::string> data;            // entry data as written, instead of `content` compressed
};

struct ZipOptions {
    std::string comment;
    std::optional<std::uint16_t> announced_entries; // the end record's count; default: the real one
};

std::string build_zip(const std::vector<ZipEntry>& entries, const ZipOptions& options = {});

std::string deflate_raw(std::string_view data, int level = 6);
// `count` zero bytes, deflated without ever holding them: a bomb of any size.
std::string deflate_zeros(std::uint64_t count);

// The parts of a workbook by path; xl/workbook.xml and xl/_rels/workbook.xml.rels pointing at
// xl/worksheets/sheet1.xml are added unless given. An empty text leaves a default part out.
std::string make_workbook(std::map<std::string, std::string> parts, std::uint16_t method = 8);

// A worksheet part around the given <row> elements.
std::string sheet_xml(std::string_view rows);
std::string shared_strings_xml(const std::vector<std::string>& strings);

} // namespace tessaly::test
