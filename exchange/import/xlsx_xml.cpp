#include "exchange/import/xlsx_xml.h"

#include "exchange/import/import_exception.h"
#include "exchange/import/import_text.h"

#include <new>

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

constexpr unsigned parse_options =
    // Whitespace-only text is kept: a rich-text run of one blank separates two words.
    pugi::parse_default | pugi::parse_ws_pcdata | pugi::parse_doctype |
    // An element's first text is kept in the element itself, which saves a node for every <v> and <t>.
    pugi::parse_embed_pcdata;

} // namespace

XlsxXmlPart::XlsxXmlPart(std::string bytes, std::string_view label)
    : text_(utf8_with_replacement(std::move(bytes))) {
    const std::string unsupported = "The XLSX file contains unsupported XML declarations.";
    if (holds_declaration(text_)) throw ImportException(unsupported);

    const std::string invalid = "The XLSX file contains invalid " + std::string(label) + ".";
    // XML allows no NUL character anywhere, and pugixml would take one for the end of the text and
    // accept whatever came before it.
    if (text_.find('\0') != std::string::npos) throw ImportException(invalid);

    std::size_t skip = 0;
    if (std::string_view(text_).starts_with("\xEF\xBB\xBF")) skip = 3;
    const pugi::xml_parse_result result = document_.load_buffer_inplace(
        text_.data() + skip, text_.size() - skip, parse_options, pugi::encoding_utf8);
    if (result.status == pugi::status_out_of_memory) throw std::bad_alloc();
    if (!result) throw ImportException(invalid);
    // The text search cannot see a declaration in any other encoding; the tree can.
    for (const pugi::xml_node node : document_.children())
        if (node.type() == pugi::node_doctype) throw ImportException(unsupported);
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

std::string element_text(pugi::xml_node element) {
    std::string text;
    append_element_text(element, text);
    return text;
}

} // namespace tessaly
