#include "exchange/import/xlsx_xml.h"

#include "exchange/import/import_exception.h"
#include "exchange/import/import_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace tessaly {

namespace {

bool holds_declaration(std::string_view text) {
    const auto starts_with_ignoring_case = [](std::string_view text, std::string_view upper) {
        if (text.size() < upper.size()) return false;
        for (std::size_t i = 0; i < upper.size(); ++i) {
            char c = text[i];
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
            if (c != upper[i]) return false;
        }
        return true;
    };
    for (std::size_t at = text.find("<!"); at != std::string_view::npos; at = text.find("<!", at + 2)) {
        const std::string_view rest = text.substr(at + 2);
        if (starts_with_ignoring_case(rest, "DOCTYPE") || starts_with_ignoring_case(rest, "ENTITY"))
            return true;
    }
    return false;
}

// XML 1.0 allows no control character but tab, line feed and carriage return, neither as it stands
// nor as a character reference; pugixml accepts both and takes a NUL for the end of a text.
constexpr bool is_forbidden_control(std::uint32_t c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

bool holds_control_byte(std::string_view text) {
    // Eight bytes at a time: a word without any byte below 0x20 needs no closer look.
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t highs = 0x8080808080808080;
    std::size_t i = 0;
    for (; i + 8 <= text.size(); i += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, text.data() + i, 8);
        if (((word - ones * 0x20) & ~word & highs) == 0) continue;
        for (std::size_t j = i; j < i + 8; ++j)
            if (is_forbidden_control(static_cast<unsigned char>(text[j]))) return true;
    }
    for (; i < text.size(); ++i)
        if (is_forbidden_control(static_cast<unsigned char>(text[i]))) return true;
    return false;
}

// A character XML allows, as it stands or as a character reference.
constexpr bool is_xml_character(std::uint32_t c) {
    return c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c <= 0xD7FF) ||
           (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Whether the "&" at `at` begins what XML allows there: one of the five predefined entities (a
// document without declarations has no other), or a character reference, "&#" with decimal or
// "&#x" with hexadecimal digits and ";", to a character XML allows.
bool is_well_formed_reference(std::string_view text, std::size_t at) {
    const std::string_view rest = text.substr(at + 1);
    for (const std::string_view entity : {"amp;", "lt;", "gt;", "quot;", "apos;"})
        if (rest.starts_with(entity)) return true;
    if (!rest.starts_with('#')) return false;
    std::size_t pos = 1;
    const bool hex = pos < rest.size() && rest[pos] == 'x';
    if (hex) ++pos;
    // Counted only as far as it matters: anything past U+10FFFF is no character.
    constexpr std::uint32_t beyond = 0x110000;
    std::uint32_t value = 0;
    const std::size_t digits = pos;
    for (; pos < rest.size(); ++pos) {
        const char c = rest[pos];
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9')
            digit = static_cast<std::uint32_t>(c - '0');
        else if (hex && (c | ' ') >= 'a' && (c | ' ') <= 'f')
            digit = static_cast<std::uint32_t>((c | ' ') - 'a' + 10);
        else
            break;
        value = std::min(value * (hex ? 16 : 10) + digit, beyond);
    }
    return pos != digits && pos < rest.size() && rest[pos] == ';' && is_xml_character(value);
}

// Tells, for positions asked in ascending order, whether the parser decodes references there: in
// text and in attribute values, but not in comments, character data sections, processing
// instructions and the rest of a tag. It walks the markup only as far as it is asked.
class ReferenceContext {
public:
    explicit ReferenceContext(std::string_view text)
        : text_(text) {}

    bool decoded_at(std::size_t pos) {
        while (end_ <= pos && end_ < text_.size())
            next_span();
        return decoded_;
    }

private:
    enum class Mode { Text, Tag, Value };

    void next_span() {
        const std::size_t start = end_;
        decoded_ = false;
        if (mode_ == Mode::Value) {
            // Up to and with the closing quote.
            const std::size_t close = text_.find(quote_, start);
            end_ = close == std::string_view::npos ? text_.size() : close + 1;
            decoded_ = true;
            mode_ = Mode::Tag;
        } else if (mode_ == Mode::Tag) {
            const std::size_t stop = text_.find_first_of("\"'>", start);
            if (stop == std::string_view::npos) {
                end_ = text_.size();
            } else {
                end_ = stop + 1;
                mode_ = text_[stop] == '>' ? Mode::Text : Mode::Value;
                quote_ = text_[stop];
            }
        } else if (text_[start] != '<') {
            end_ = std::min(text_.find('<', start), text_.size());
            decoded_ = true;
        } else {
            const std::string_view rest = text_.substr(start);
            if (rest.starts_with("<!--"))
                end_ = past(start, "-->");
            else if (rest.starts_with("<![CDATA["))
                end_ = past(start, "]]>");
            else if (rest.starts_with("<?"))
                end_ = past(start, "?>");
            else if (rest.starts_with("<!"))
                end_ = past(start, ">");
            else {
                end_ = start + 1;
                mode_ = Mode::Tag;
            }
        }
    }

    std::size_t past(std::size_t start, std::string_view close) const {
        const std::size_t found = text_.find(close, start + 2);
        return found == std::string_view::npos ? text_.size() : found + close.size();
    }

    std::string_view text_;
    std::size_t end_ = 0; // end of the span last walked
    bool decoded_ = false;
    Mode mode_ = Mode::Text;
    char quote_ = '"';
};

// pugixml leaves an undeclared entity (&nbsp;) and a stray "&" as they stand, and writes out a
// reference to what is no character (&#x110000;, &#xD800;, &#0;) all the same: neither is XML.
bool holds_malformed_reference(std::string_view text) {
    std::optional<ReferenceContext> context;
    for (std::size_t at = text.find('&'); at != std::string_view::npos; at = text.find('&', at + 1)) {
        if (is_well_formed_reference(text, at)) continue;
        if (!context) context.emplace(text);
        if (context->decoded_at(at)) return true;
    }
    return false;
}

// pugixml keeps both of two attributes of the same name, which XML does not allow. Elements have
// a few attributes each and names differ early, so comparing each pair costs less than sorting;
// an element of many attributes has them sorted. The parser's own walk visits the nodes: a part
// may hold millions of them.
class DuplicateAttributeFinder : public pugi::xml_tree_walker {
public:
    bool found = false;

    bool for_each(pugi::xml_node& node) override {
        // Only elements have attributes.
        const pugi::xml_attribute first = node.first_attribute();
        if (!first) return true;
        pugi::xml_attribute second = first.next_attribute();
        if (!second) return true;
        std::size_t count = 2;
        for (pugi::xml_attribute a = second.next_attribute(); a && count <= few; a = a.next_attribute())
            ++count;
        if (count <= few) {
            for (pugi::xml_attribute a = first; a && !found; a = a.next_attribute())
                for (pugi::xml_attribute b = a.next_attribute(); b && !found; b = b.next_attribute())
                    found = std::strcmp(a.name(), b.name()) == 0;
        } else {
            names_.clear();
            for (pugi::xml_attribute a = first; a; a = a.next_attribute())
                names_.emplace_back(a.name());
            std::sort(names_.begin(), names_.end());
            found = std::adjacent_find(names_.begin(), names_.end()) != names_.end();
        }
        return !found;
    }

private:
    static constexpr std::size_t few = 8;
    std::vector<std::string_view> names_;
};

bool holds_duplicate_attribute(pugi::xml_node document) {
    DuplicateAttributeFinder finder;
    document.traverse(finder);
    return finder.found;
}

constexpr unsigned parse_options =
    // Whitespace-only text is kept: a rich-text run of one blank separates two words.
    pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype |
    // An element's first text is kept in the element itself, which saves a node for every <v> and <t>.
    pugi::parse_embed_pcdata;

std::optional<char32_t> xstring_escape_at(std::string_view text, std::size_t at) {
    if (text.size() - at < 7 || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_')
        return std::nullopt;
    char32_t unit = 0;
    for (std::size_t i = at + 2; i < at + 6; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9')
            unit = unit * 16 + static_cast<char32_t>(c - '0');
        else if ((c | ' ') >= 'a' && (c | ' ') <= 'f')
            unit = unit * 16 + static_cast<char32_t>((c | ' ') - 'a' + 10);
        else
            return std::nullopt;
    }
    return unit;
}

} // namespace

XlsxXmlPart::XlsxXmlPart(std::string bytes, std::string_view label, Attributes attributes)
    : text_(utf8_with_replacement(std::move(bytes)))
    , invalid_("The XLSX file contains invalid " + std::string(label) + ".") {
    const std::string unsupported = "The XLSX file contains unsupported XML declarations.";
    if (holds_declaration(text_)) throw ImportException(unsupported);

    if (holds_control_byte(text_) || holds_malformed_reference(text_)) throw ImportException(invalid_);

    std::size_t skip = 0;
    if (std::string_view(text_).starts_with("\xEF\xBB\xBF")) skip = 3;
    const pugi::xml_parse_result result = document_.load_buffer_inplace(
        text_.data() + skip, text_.size() - skip, parse_options, pugi::encoding_utf8);
    if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
    if (!result) throw ImportException(invalid_);
    // The text search cannot see a declaration in any other encoding; the tree can.
    for (const pugi::xml_node node : document_.children())
        if (node.type() == pugi::node_doctype) throw ImportException(unsupported);
    if (attributes == Attributes::Checked) check_attributes();
}

void XlsxXmlPart::check_attributes() const {
    if (holds_duplicate_attribute(document_)) throw ImportException(invalid_);
}

std::string_view local_name(pugi::xml_node node) {
    const std::string_view name = node.name();
    const std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

pugi::xml_node first_element(pugi::xml_node scope, std::string_view name) {
    pugi::xml_node found;
    walk_descendants(scope, [&](pugi::xml_node node) {
        if (node.type() != pugi::node_element || local_name(node) != name) return Walk::Into;
        found = node;
        return Walk::Stop;
    });
    return found;
}

std::string valid_xml_text(std::string text) {
    std::size_t pos = utf8_valid_length(text);
    if (pos == text.size()) return text;
    // pugixml writes out every character reference, also one to what is no character (&#xD800;,
    // &#x110000;), in the pattern of UTF-8 all the same: a lead byte and its continuation bytes.
    // Each such sequence becomes one U+FFFD. (The part's own bytes were made valid before parsing.)
    std::string out(text, 0, pos);
    while (pos < text.size()) {
        const auto lead = static_cast<unsigned char>(text[pos]);
        const std::size_t continuations = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        ++pos;
        for (std::size_t i = 0;
             i < continuations && pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80;
             ++i)
            ++pos;
        append_utf8(out, 0xFFFD);
        const std::size_t valid = utf8_valid_length(std::string_view(text).substr(pos));
        out.append(text, pos, valid);
        pos += valid;
    }
    return out;
}

void append_element_text(pugi::xml_node element, std::string& out) {
    const std::size_t start = out.size();
    out += element.value();
    walk_descendants(element, [&](pugi::xml_node node) {
        const pugi::xml_node_type type = node.type();
        if (type == pugi::node_pcdata || type == pugi::node_cdata || type == pugi::node_element)
            out += node.value();
        return type == pugi::node_element ? Walk::Into : Walk::Over;
    });
    if (!is_valid_utf8(std::string_view(out).substr(start)))
        out.replace(start, std::string::npos, valid_xml_text(out.substr(start)));
}

void append_xstring(pugi::xml_node element, std::string& out) {
    const std::size_t start = out.size();
    append_element_text(element, out);
    std::size_t read = out.find("_x", start);
    if (read == std::string::npos) return;
    // Decoded in place: an escape of 7 bytes (a pair of them: 14) becomes at most 3 (4) bytes.
    std::size_t write = read;
    std::string utf8;
    while (read < out.size()) {
        const std::optional<char32_t> unit = xstring_escape_at(out, read);
        if (!unit) {
            out[write++] = out[read++];
            continue;
        }
        read += 7;
        char32_t c = *unit;
        if (c >= 0xD800 && c <= 0xDBFF) {
            const std::optional<char32_t> low = xstring_escape_at(out, read);
            if (low && *low >= 0xDC00 && *low <= 0xDFFF) {
                c = 0x10000 + ((c - 0xD800) << 10) + (*low - 0xDC00);
                read += 7;
            } else {
                c = 0xFFFD;
            }
        } else if ((c >= 0xDC00 && c <= 0xDFFF) || is_forbidden_control(c) || c == 0xFFFE || c == 0xFFFF) {
            // A lone surrogate is no character, and what XML cannot hold stays out of the text too:
            // the mark shows where it stood.
            c = 0xFFFD;
        }
        utf8.clear();
        append_utf8(utf8, c);
        std::memcpy(out.data() + write, utf8.data(), utf8.size());
        write += utf8.size();
    }
    out.resize(write);
}

std::string element_text(pugi::xml_node element) {
    std::string text;
    append_element_text(element, text);
    return text;
}

} // namespace tessaly
