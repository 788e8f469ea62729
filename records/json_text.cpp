#include "records/json_text.h"

#include <charconv>
#include <cmath>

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
        // JSON has no infinities or NaN; they can only come from a computation, never a file.
        if (!std::isfinite(d))
            out += "null";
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

std::optional<json::value> parse_json_text(std::string_view text) {
    json::parse_options options;
    options.max_depth = 512;
    boost::system::error_code ec;
    json::value v = json::parse(text, ec, {}, options);
    if (ec) return std::nullopt;
    return v;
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
