#include "exchange/import/bounded_inflate.h"

#include <algorithm>
#include <array>
#include <zlib.h>

namespace tessaly {

void CappedByteSink::reserve(std::size_t size_hint) {
    bytes_.reserve(std::min(size_hint, limit_));
}

void CappedByteSink::make_room(std::size_t extra) {
    if (extra > limit_ - bytes_.size()) throw EntryTooLarge();
    const std::size_t needed = bytes_.size() + extra;
    // Grow by doubling, but never reserve beyond the limit: a sink near its limit holds no slack.
    if (needed > bytes_.capacity()) bytes_.reserve(std::min(limit_, std::max(needed, 2 * bytes_.capacity())));
}

void CappedByteSink::append(std::string_view bytes) {
    make_room(bytes.size());
    bytes_.append(bytes);
}

void CappedByteSink::append(char byte) {
    make_room(1);
    bytes_.push_back(byte);
}

void CappedByteSink::copy_from_history(std::size_t distance, std::size_t count) {
    if (distance == 0 || distance > bytes_.size())
        throw std::out_of_range("copy_from_history beyond the output");
    while (count > distance) {
        make_room(distance);
        bytes_.append(bytes_, bytes_.size() - distance, distance);
        count -= distance;
    }
    make_room(count);
    bytes_.append(bytes_, bytes_.size() - distance, count);
}

std::string CappedByteSink::slice(std::ptrdiff_t start, std::optional<std::ptrdiff_t> end) const {
    const auto size = static_cast<std::ptrdiff_t>(bytes_.size());
    const auto clamp = [&](std::ptrdiff_t position) {
        return std::clamp(position < 0 ? size + position : position, std::ptrdiff_t{0}, size);
    };
    const std::ptrdiff_t from = clamp(start);
    const std::ptrdiff_t to = clamp(end.value_or(size));
    if (to <= from) return {};
    return bytes_.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

std::string CappedByteSink::take_bytes() {
    std::string taken = std::move(bytes_);
    bytes_ = std::string();
    return taken;
}

std::string expand_deflated_entry(std::string_view compressed, std::size_t size_hint) {
    // DEFLATE's best case is a 258-byte match in two bits, 1,032 bytes out for each byte in: a
    // directory that declares more than that for its data is lying, and gets no room for the lie.
    constexpr std::size_t largest_ratio = 1032;
    CappedByteSink sink;
    sink.reserve(std::min(size_hint, compressed.size() * largest_ratio));

    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) throw DeflateError("inflateInit2 failed");
    struct Guard {
        z_stream* stream;
        ~Guard() { inflateEnd(stream); }
    } guard{&stream};

    // Entries come from a file of at most 15 MB, so their size fits zlib's 32-bit counters.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
    stream.avail_in = static_cast<uInt>(compressed.size());

    // Expand a chunk at a time, so a bomb stops at the first chunk that would cross the limit.
    std::array<char, 64 * 1024> chunk;
    for (;;) {
        stream.next_out = reinterpret_cast<Bytef*>(chunk.data());
        stream.avail_out = static_cast<uInt>(chunk.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        const std::size_t produced = chunk.size() - stream.avail_out;
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR)
            throw DeflateError(stream.msg ? stream.msg : "inflate failed");
        sink.append(std::string_view(chunk.data(), produced));
        if (status == Z_STREAM_END) break;
        // Neither progress nor room to blame: the input ended before the final block.
        if (status == Z_BUF_ERROR || (produced == 0 && stream.avail_in == 0))
            throw DeflateError("compressed data ends early");
    }
    return sink.take_bytes();
}

} // namespace tessaly
