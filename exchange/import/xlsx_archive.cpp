/*
 * Opens a workbook's ZIP container held in memory and extracts its entries on demand.
 * parse_directory must run first: it finds the end record, walks the central directory and fills
 * the entry map that readEntry and requireEntry look names up in. readEntry then follows the
 * stored offset to the local header and copies or inflates the data. The archive holds only a view
 * of the file, and one running total of extracted bytes spans all reads until the next
 * parse_directory. Damaged or oversized input ends in an ImportException.
 */
#include "exchange/import/xlsx_archive.h"

#include "exchange/import/bounded_inflate.h"
#include "exchange/import/import_exception.h"
#include "exchange/import/import_text.h"

#include <algorithm>
#include <cstring>

namespace tessaly {

namespace {

constexpr std::uint32_t end_record_signature = 0x06054B50;
constexpr std::uint32_t directory_header_signature = 0x02014B50;
constexpr std::uint32_t local_header_signature = 0x04034B50;
constexpr std::int64_t end_record_size = 22;
constexpr std::int64_t directory_header_size = 46;
constexpr std::int64_t local_header_size = 30;
constexpr std::int64_t largest_comment = 65535;

[[noreturn]] void refuse(const char* message) {
    throw ImportException(message);
}

} // namespace

// Resolves the path piece by piece: "/xl/./a/../workbook.xml" gives "xl/workbook.xml". A ".." with
// nothing left to remove is ignored, so the result cannot climb above the root.
std::string normalise_archive_path(std::string_view path) {
    while (!path.empty() && path.front() == '/')
        path.remove_prefix(1);
    std::vector<std::string_view> pieces;
    std::size_t start = 0;
    // The last piece ends at path.size(), which moves start one past it and ends the loop; start
    // == size is still a valid, empty piece.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view piece = path.substr(start, end - start);
        if (piece == "..") {
            if (!pieces.empty()) pieces.pop_back();
        } else if (!piece.empty() && piece != ".") {
            pieces.push_back(piece);
        }
        start = end + 1;
    }
    std::string joined;
    for (const std::string_view piece : pieces) {
        if (!joined.empty()) joined += '/';
        joined += piece;
    }
    return joined;
}

std::uint32_t XlsxArchive::readUint16(std::int64_t offset) const {
    // Offsets are signed 64-bit, so sums of 32-bit fields from the file cannot wrap around before
    // this check.
    if (offset < 0 || offset + 2 > static_cast<std::int64_t>(bytes_.size()))
        refuse("The XLSX archive is truncated.");
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + offset);
    return p[0] | (p[1] << 8);
}

std::uint32_t XlsxArchive::readUint32(std::int64_t offset) const {
    if (offset < 0 || offset + 4 > static_cast<std::int64_t>(bytes_.size()))
        refuse("The XLSX archive is truncated.");
    const auto* p = reinterpret_cast<const unsigned char*>(bytes_.data() + offset);
    // Bytes are combined low byte first whatever the host's order: 50 4B 05 06 gives 0x06054B50.
    // The top byte is cast because it would otherwise be shifted as a signed int.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void XlsxArchive::parse_directory(std::string_view bytes) {
    bytes_ = bytes;
    bytesRead_ = 0;
    entries_.clear();
    const auto length = static_cast<std::int64_t>(bytes.size());

    // The end record sits in the last 22 bytes plus the longest comment; the first hit from the end wins.
    std::int64_t end_record = -1;
    // For a file shorter than 22 bytes the search starts below zero, the loop never runs, and the
    // file is refused as no workbook.
    const std::int64_t lowest = std::max<std::int64_t>(0, length - end_record_size - largest_comment);
    for (std::int64_t at = length - end_record_size; at >= lowest; --at) {
        if (readUint32(at) == end_record_signature) {
            end_record = at;
            break;
        }
    }
    if (end_record < 0) refuse("This XLSX file is not a valid ZIP-based workbook.");

    // Checked before anything is walked or stored.
    const std::uint32_t count = readUint16(end_record + 10);
    if (count > max_archive_entries) refuse("This XLSX workbook contains too many archive entries.");

    std::int64_t position = readUint32(end_record + 16);
    std::uint64_t declared_total = 0;
    std::uint32_t read = 0;
    for (; read < count; ++read) {
        // Leaving the loop early keeps read below count, which the check after the loop reports as
        // truncation. A wrong signature is reported as damage instead.
        if (position + 4 > length) break;
        if (readUint32(position) != directory_header_signature)
            refuse("The XLSX archive directory is damaged.");
        if (position + directory_header_size > length) break;

        ArchiveEntry entry;
        entry.flags = static_cast<std::uint16_t>(readUint16(position + 8));
        entry.method = static_cast<std::uint16_t>(readUint16(position + 10));
        entry.compressedSize = readUint32(position + 20);
        entry.uncompressedSize = readUint32(position + 24);
        const std::uint32_t name_length = readUint16(position + 28);
        const std::uint32_t extra_length = readUint16(position + 30);
        const std::uint32_t comment_length = readUint16(position + 32);
        entry.localHeaderOffset = readUint32(position + 42);

        if (entry.uncompressedSize > max_entry_size)
            refuse("An XLSX archive entry expands beyond the safe limit.");
        // These are only the sizes that the directory claims; readEntry counts the bytes it really
        // extracts against the same limit.
        declared_total += entry.uncompressedSize;
        if (declared_total > max_workbook_size) refuse("This XLSX workbook expands beyond the safe limit.");

        const std::int64_t next =
            position + directory_header_size + name_length + extra_length + comment_length;
        // Must come before the name is cut out: substr would silently shorten a name that runs
        // past the end of the file.
        if (next > length) refuse("The XLSX archive directory is truncated.");

        const std::string_view raw_name =
            bytes.substr(static_cast<std::size_t>(position + directory_header_size), name_length);
        // Names are compared after normalising, so "xl//a.xml" and "xl/a.xml" are one entry and
        // the later record replaces the earlier. The map can therefore hold fewer entries than
        // count.
        entries_.insert_or_assign(normalise_archive_path(utf8_with_replacement(std::string(raw_name))),
                                  entry);
        position = next;
    }
    if (read < count) refuse("The XLSX archive is truncated.");
}

std::optional<std::string> XlsxArchive::readEntry(std::string_view path) {
    // The lookup is exact: a caller must pass a path that is already in its normalised form.
    const auto found = entries_.find(path);
    if (found == entries_.end()) return std::nullopt;
    const ArchiveEntry& entry = found->second;

    // The order of these checks decides which sentence a broken entry gets.
    if (entry.flags & 1) refuse("Password-protected XLSX files are not supported.");
    const std::int64_t header = entry.localHeaderOffset;
    if (readUint32(header) != local_header_signature)
        refuse("The XLSX archive contains a damaged file entry.");
    // The name and extra lengths are taken from the local header, because its extra field may
    // differ from the directory's. The compressed size comes from the directory, since a local
    // header may leave it at zero and give it after the data.
    const std::int64_t start = header + local_header_size + readUint16(header + 26) + readUint16(header + 28);
    const std::int64_t end = start + entry.compressedSize;
    // One check covers both ends, as end is never below start. Without it substr would shorten the
    // data, or throw its own exception for a start beyond the file.
    if (end > static_cast<std::int64_t>(bytes_.size())) refuse("The XLSX archive entry is truncated.");
    const std::string_view data = bytes_.substr(static_cast<std::size_t>(start), entry.compressedSize);

    std::string content;
    if (entry.method == 0) {
        content.assign(data);
    } else if (entry.method == 8) {
        try {
            // The inflater's exceptions are turned into import messages here, so callers of
            // readEntry have one exception type to handle for a bad entry.
            content = expand_deflated_entry(data, entry.uncompressedSize);
        } catch (const EntryTooLarge&) {
            refuse("An XLSX archive entry expands beyond the safe limit.");
        } catch (const DeflateError&) {
            refuse("The XLSX file contains a damaged part.");
        }
    } else {
        refuse("This XLSX file uses an unsupported ZIP compression method.");
    }

    // Counts every extraction, so reading the same entry twice adds its size twice.
    bytesRead_ += content.size();
    if (bytesRead_ > max_workbook_size) refuse("This XLSX file is too large to open safely.");
    return content;
}

std::string XlsxArchive::requireEntry(std::string_view path) {
    std::optional<std::string> content = readEntry(path);
    if (!content) throw ImportException("The XLSX file is missing " + std::string(path) + ".");
    return std::move(*content);
}

} // namespace tessaly
