#include "records/json_text.h"

#include <boost/json/basic_parser_impl.hpp>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace tessaly {

std::string format_double(double value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value > 0 ? "Infinity" : "-Infinity");
    char buf[400];
    double a = std::fabs(value);
    // Plain digits for everyday magnitudes, an exponent only for the very large and very small.
    bool plain = a == 0 || (a >= 1e-6 && a < 1e21);
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value,
                                   plain ? std::chars_format::fixed : std::chars_format::scientific);
    std::string s(buf, end);
    if (plain && s.find('.') == std::string::npos) s += ".0";
    return s;
}

namespace {

void append_string(std::string& out, std::string_view s) {
    static const char hex[] = "0123456789abcdef";
    out.push_back('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        out.append(s.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += "\\u00";
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    out.append(s.data() + run, s.size() - run);
    out.push_back('"');
}

template <typename Int> void append_int(std::string& out, Int v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, end);
}

} // namespace

void append_json_text(std::string& out, const json::value& value) {
    switch (value.kind()) {
    case json::kind::null:
        out += "null";
        break;
    case json::kind::bool_:
        out += value.get_bool() ? "true" : "false";
        break;
    case json::kind::int64:
        append_int(out, value.get_int64());
        break;
    case json::kind::uint64:
        append_int(out, value.get_uint64());
        break;
    case json::kind::double_: {
        double d = value.get_double();
        // JSON has no infinities or NaN, and a file never gives them (see the reader): an
        // infinity can only come from a computation and is kept as the nearest literal.
        if (std::isnan(d))
            out += "null";
        else if (std::isinf(d))
            out += format_double(std::copysign(std::numeric_limits<double>::max(), d));
        else
            out += format_double(d);
        break;
    }
    case json::kind::string:
        append_string(out, value.get_string());
        break;
    case json::kind::array: {
        out.push_back('[');
        bool first = true;
        for (const auto& v : value.get_array()) {
            if (!first) out.push_back(',');
            first = false;
            append_json_text(out, v);
        }
        out.push_back(']');
        break;
    }
    case json::kind::object: {
        out.push_back('{');
        bool first = true;
        for (const auto& kv : value.get_object()) {
            if (!first) out.push_back(',');
            first = false;
            append_string(out, kv.key());
            out.push_back(':');
            append_json_text(out, kv.value());
        }
        out.push_back('}');
        break;
    }
    }
}

std::string to_json_text(const json::value& value) {
    std::string out;
    append_json_text(out, value);
    return out;
}

namespace {

// Whether a decimal literal that is out of the double range lies above it (rather than below):
// the power of ten of its first significant digit plus its exponent.
bool beyond_largest_double(std::string_view s) {
    std::size_t i = s.empty() || s[0] != '-' ? 0 : 1;
    long long intDigits = 0, leadingFractionZeros = 0;
    bool significant = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
        if (significant || s[i] != '0') {
            significant = true;
            ++intDigits;
        }
    if (i < s.size() && s[i] == '.')
        for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
            if (!significant && s[i] == '0') ++leadingFractionZeros;
            if (s[i] != '0') significant = true;
        }
    long long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        bool negative = ++i < s.size() && s[i] == '-';
        if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
            exponent = std::min(exponent * 10 + (s[i] - '0'), 1'000'000'000LL);
        if (negative) exponent = -exponent;
    }
    long long power = intDigits > 0 ? intDigits - 1 : -(leadingFractionZeros + 1);
    return power + exponent > 0;
}

// Builds the value like Boost.JSON's own parser does, except that doubles are read again from
// their literal: the parser's own conversion is not correctly rounded.
class ExactNumberHandler {
public:
    static constexpr std::size_t max_object_size = json::object::max_size();
    static constexpr std::size_t max_array_size = json::array::max_size();
    static constexpr std::size_t max_key_size = json::string::max_size();
    static constexpr std::size_t max_string_size = json::string::max_size();

    json::value_stack stack;

    ExactNumberHandler(json::storage_ptr sp, unsigned char* buffer, std::size_t size)
        : stack(std::move(sp), buffer, size) {}

    bool on_document_begin(json::error_code&) { return true; }
    bool on_document_end(json::error_code&) { return true; }
    bool on_object_begin(json::error_code&) { return true; }
    bool on_object_end(std::size_t n, json::error_code&) {
        stack.push_object(n);
        return true;
    }
    bool on_array_begin(json::error_code&) { return true; }
    bool on_array_end(std::size_t n, json::error_code&) {
        stack.push_array(n);
        return true;
    }
    bool on_key_part(json::string_view s, std::size_t, json::error_code&) {
        stack.push_chars(s);
        return true;
    }
    bool on_key(json::string_view s, std::size_t, json::error_code&) {
        stack.push_key(s);
        return true;
    }
    bool on_string_part(json::string_view s, std::size_t, json::error_code&) {
        stack.push_chars(s);
        return true;
    }
    bool on_string(json::string_view s, std::size_t, json::error_code&) {
        stack.push_string(s);
        return true;
    }
    // Only a literal split over two writes comes in parts; the text is given in one.
    bool on_number_part(json::string_view s, json::error_code&) {
        literal_.append(s.data(), s.size());
        return true;
    }
    bool on_int64(std::int64_t i, json::string_view, json::error_code&) {
        literal_.clear();
        stack.push_int64(i);
        return true;
    }
    bool on_uint64(std::uint64_t u, json::string_view, json::error_code&) {
        literal_.clear();
        stack.push_uint64(u);
        return true;
    }
    bool on_double(double, json::string_view s, json::error_code&) {
        std::string_view text(s.data(), s.size());
        if (!literal_.empty()) {
            literal_.append(s.data(), s.size());
            text = literal_;
        }
        // The grammar was checked by the parser, so the literal always reads.
        stack.push_double(read_decimal_literal(text).value_or(0.0));
        literal_.clear();
        return true;
    }
    bool on_bool(bool b, json::error_code&) {
        stack.push_bool(b);
        return true;
    }
    bool on_null(json::error_code&) {
        stack.push_null();
        return true;
    }
    bool on_comment_part(json::string_view, json::error_code&) { return true; }
    bool on_comment(json::string_view, json::error_code&) { return true; }

private:
    std::string literal_;
};

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a "\uXXXX" escape starting at i, or -1.
int escaped_unit(std::string_view s, std::size_t i) {
    if (i + 6 > s.size() || s[i] != '\\' || s[i + 1] != 'u') return -1;
    int unit = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        int h = hex_value(s[k]);
        if (h < 0) return -1;
        unit = unit * 16 + h;
    }
    return unit;
}

// RFC 8259 allows an escaped surrogate without its other half, which Boost.JSON 1.81 refuses:
// such an escape is turned into "\ufffd" (the same length), keeping the rest of the text. A
// backslash outside a string makes the text invalid anyway, so strings need not be tracked.
// Nothing when there is no lone surrogate to replace.
std::optional<std::string> with_lone_surrogates_replaced(std::string_view s) {
    std::optional<std::string> fixed;
    std::size_t i = 0;
    while (i < s.size()) {
        const void* hit = std::memchr(s.data() + i, '\\', s.size() - i);
        if (!hit) break;
        i = std::size_t(static_cast<const char*>(hit) - s.data());
        int unit = escaped_unit(s, i);
        if (unit < 0xD800 || unit > 0xDFFF) {
            i += unit < 0 ? 2 : 6; // "\\" and "\"" are skipped whole
            continue;
        }
        if (unit <= 0xDBFF) {
            int next = escaped_unit(s, i + 6);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                i += 12;
                continue;
            }
        }
        if (!fixed) fixed.emplace(s);
        fixed->replace(i + 2, 4, "fffd");
        i += 6;
    }
    return fixed;
}

// The grammar allows any exponent; Boost.JSON refuses one beyond 2^31. Such an exponent puts
// the number far beyond the double range either way (the digits of an 8 MiB text move it by
// less), so it is clamped to 999999999 in place, which reads as the same number.
std::string with_exponents_clamped(std::string_view s) {
    std::string out(s);
    bool inString = false;
    for (std::size_t i = 0; i < out.size(); ++i) {
        char c = out[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if ((c != 'e' && c != 'E') || i == 0 ||
            !((out[i - 1] >= '0' && out[i - 1] <= '9') || out[i - 1] == '.'))
            continue;
        std::size_t j = i + 1;
        if (j < out.size() && (out[j] == '+' || out[j] == '-')) ++j;
        while (j < out.size() && out[j] == '0')
            ++j;
        std::size_t digits = j;
        while (j < out.size() && out[j] >= '0' && out[j] <= '9')
            ++j;
        if (j - digits > 9) {
            std::fill(out.begin() + std::ptrdiff_t(digits), out.begin() + std::ptrdiff_t(j) - 9, '0');
            std::fill(out.begin() + std::ptrdiff_t(j) - 9, out.begin() + std::ptrdiff_t(j), '9');
        }
        i = j - 1;
    }
    return out;
}

std::optional<json::value> parse_exactly(std::string_view text, json::error_code& ec, std::size_t& used) {
    json::parse_options options;
    options.max_depth = 512;
    unsigned char buffer[BOOST_JSON_STACK_BUFFER_SIZE];
    json::basic_parser<ExactNumberHandler> parser(options, json::storage_ptr(), buffer, sizeof buffer);
    parser.handler().stack.reset();
    ec = {};
    used = parser.write_some(false, text.data(), text.size(), ec);
    if (!ec && used < text.size()) ec = json::error::extra_data;
    if (ec) return std::nullopt;
    return parser.handler().stack.release();
}

} // namespace

std::optional<double> read_decimal_literal(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // from_chars also takes "inf" and "nan", which are no literals.
    char lead = text[0] == '-' && text.size() > 1 ? text[1] : text[0];
    if (!((lead >= '0' && lead <= '9') || lead == '.')) return std::nullopt;
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::general);
    if (ptr != end) return std::nullopt;
    if (ec == std::errc()) return value;
    if (ec != std::errc::result_out_of_range) return std::nullopt;
    double magnitude = beyond_largest_double(text) ? std::numeric_limits<double>::max() : 0.0;
    return text[0] == '-' ? -magnitude : magnitude;
}

std::optional<json::value> parse_json_text(std::string_view text, JsonSyntaxError* error) {
    std::optional<std::string> fixed = with_lone_surrogates_replaced(text);
    if (fixed) text = *fixed;
    json::error_code ec;
    std::size_t used = 0;
    std::optional<json::value> value = parse_exactly(text, ec, used);
    if (ec == json::error::exponent_overflow) {
        std::string clamped = with_exponents_clamped(text);
        value = parse_exactly(clamped, ec, used);
    }
    if (ec && error) *error = {used, ec.message()};
    return value;
}

std::string value_text_form(const json::value& value) {
    switch (value.kind()) {
    case json::kind::string:
        return std::string(value.get_string());
    case json::kind::double_:
        return format_double(value.get_double());
    case json::kind::array: {
        std::string out = "[";
        bool first = true;
        for (const auto& v : value.get_array()) {
            if (!first) out += ", ";
            first = false;
            out += value_text_form(v);
        }
        return out + "]";
    }
    case json::kind::object: {
        std::string out = "{";
        bool first = true;
        for (const auto& kv : value.get_object()) {
            if (!first) out += ", ";
            first = false;
            out += std::string(kv.key()) + ": " + value_text_form(kv.value());
        }
        return out + "}";
    }
    default:
        return to_json_text(value);
    }
}

} // namespace tessaly
