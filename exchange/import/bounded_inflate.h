#pragma once

#include <cstddef>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// Expanding one compressed archive entry without ever holding more than a part may have.
namespace tessaly {

inline constexpr std::size_t max_entry_size = 32 * 1024 * 1024;

// An entry expands to more than the sink may hold.
class EntryTooLarge : public std::exception {
public:
    const char* what() const noexcept override { return "archive entry too large"; }
};

// The compressed data cannot be decoded.
class DeflateError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A byte buffer that refuses, before storing anything, every append that would take it past its limit.
class CappedByteSink {
public:
    explicit CappedByteSink(std::size_t limit = max_entry_size)
        : limit_(limit) {}

    // Room for the size the archive announces, never more than the limit.
    void reserve(std::size_t size_hint);

    void append(std::string_view bytes);
    void append(char byte);
    // A back-reference: `count` bytes continuing the output from `distance` bytes before its end.
    void copy_from_history(std::size_t distance, std::size_t count);

    std::size_t length() const { return bytes_.size(); }
    std::size_t limit() const { return limit_; }
    // Bytes [start, end); negative positions count back from the end.
    std::string slice(std::ptrdiff_t start, std::optional<std::ptrdiff_t> end = std::nullopt) const;
    // Everything held; the sink is empty afterwards.
    std::string take_bytes();

private:
    void make_room(std::size_t extra);

    std::size_t limit_;
    std::string bytes_;
};

// Raw DEFLATE data (no zlib or gzip wrapper) of one entry. Throws EntryTooLarge past max_entry_size
// and DeflateError for data that does not decode, including data that ends before its last block.
std::string expand_deflated_entry(std::string_view compressed, std::size_t size_hint = 0);

} // namespace tessaly
