#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tessaly {

class ImportTextStore;

inline constexpr std::size_t max_archive_entries = 4096;
inline constexpr std::uint64_t max_workbook_size = 64ull * 1024 * 1024;

// What the central directory says about one entry.
struct ArchiveEntry {
    std::uint32_t compressedSize = 0;
    std::uint16_t flags = 0; // bit 0: encrypted
    std::uint32_t localHeaderOffset = 0;
    std::uint16_t method = 0;           // 0 stored, 8 DEFLATE
    std::uint32_t uncompressedSize = 0; // only a hint for the buffer: what is read is capped anyway
};

// The key form of entry names: no leading "/", no empty, "." or ".." pieces.
std::string normalise_archive_path(std::string_view path);

// A ZIP reader for workbooks: the whole file in memory, its directory read and checked once, entries
// extracted only when asked for, and every size held to the limits above and max_entry_size.
class XlsxArchive {
public:
    // `bytes` must outlive the archive.
    void parse_directory(std::string_view bytes);

    // The entry's content, or nothing when there is no entry of that (normalised) path.
    std::optional<std::string> readEntry(std::string_view path);
    // As readEntry, but a missing entry is refused with "The XLSX file is missing {path}."
    std::string requireEntry(std::string_view path);

    std::uint32_t readUint16(std::int64_t offset) const;
    std::uint32_t readUint32(std::int64_t offset) const;

    // The workbook's shared string table, kept in `texts`; empty without one.
    std::vector<std::string_view> shared_strings(ImportTextStore& texts);
    // Positions in the styles' cellXfs list whose number format shows a date or time.
    std::set<std::int64_t> date_style_indexes();

    const std::map<std::string, ArchiveEntry, std::less<>>& entries() const { return entries_; }
    std::uint64_t bytesRead() const { return bytesRead_; }

private:
    std::string_view bytes_;
    std::map<std::string, ArchiveEntry, std::less<>> entries_;
    std::uint64_t bytesRead_ = 0;
};

} // namespace tessaly
