#pragma once

#include "platform/crypto.h"

#include <optional>
#include <string>
#include <string_view>

namespace tessaly {

// Base64 of RFC 4648: the standard alphabet (section 4) always with "=" padding, the URL-safe
// alphabet (section 5) without it. The decoders are strict: only the alphabet, no white space,
// the exact padding, and unused bits of the last character zero, so every byte sequence has
// exactly one text that decodes to it.
std::string base64_encode(std::span<const std::uint8_t> bytes);
std::optional<Bytes> base64_decode(std::string_view text);
std::string base64url_encode_unpadded(std::span<const std::uint8_t> bytes);
std::optional<Bytes> base64url_decode_unpadded(std::string_view text);

// Two lower-case hexadecimal digits per byte.
std::string hex_lower(std::span<const std::uint8_t> bytes);

} // namespace tessaly
