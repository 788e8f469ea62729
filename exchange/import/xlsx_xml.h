#pragma once

#include <exception>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <thread>

// The XML parts of a workbook: parsing behind a guard against declarations, and the few ways the
// reader looks at a tree. Elements are matched by local name (any namespace prefix ignored).
namespace tessaly {

// One parsed part; the tree points into the part's own text, so both live here together.
class XlsxXmlPart {
public:
    // Whether the constructor looks at the attributes of every element, or read_checked does.
    enum class Attributes { Checked, CheckedWhileRead };

    XlsxXmlPart(std::string bytes, std::string_view label, Attributes attributes = Attributes::Checked);
    XlsxXmlPart(const XlsxXmlPart&) = delete;
    XlsxXmlPart& operator=(const XlsxXmlPart&) = delete;

    pugi::xml_node root() const { return document_; }
    // Refuses the part, as the constructor does, when an element holds two attributes of one name.
    // Only reads the tree: it may run beside other readers.
    void check_attributes() const;

private:
    std::string text_;
    std::string invalid_; // the refusal of this part
    pugi::xml_document document_;
};

// What `read` gives from the part, while the part's attributes are checked on another thread: the
// elements of a large part (the worksheet, the shared strings) are millions, and the reading visits
// most of them anyway. A duplicate attribute refuses the part once `read` is done.
// A plain thread rather than std::async: the futures of the mingw runtime go through
// std::call_once, which crashes there.
template <typename Read> auto read_checked(const XlsxXmlPart& part, Read&& read) {
    std::exception_ptr refused;
    std::thread checking([&part, &refused] {
        try {
            part.check_attributes();
        } catch (...) {
            refused = std::current_exception();
        }
    });
    struct Joined {
        std::thread& thread;
        ~Joined() {
            if (thread.joinable()) thread.join(); // also when the reading throws
        }
    } joined{checking};
    auto result = read();
    checking.join();
    if (refused) std::rethrow_exception(refused);
    return result;
}

// Refuses document type and entity declarations, then parses; a part that is not well-formed XML is
// refused with "The XLSX file contains invalid {label}.", also for what the parser lets through: a
// control character other than tab, line feed and carriage return, an "&" that begins neither a
// predefined entity nor a character reference, a reference to what is no character, and two
// attributes of the same name. Throws std::bad_alloc when the tree does not fit into memory.
inline XlsxXmlPart parse_xlsx_xml_part(std::string bytes, std::string_view label) {
    return XlsxXmlPart(std::move(bytes), label);
}

std::string_view local_name(pugi::xml_node node);

enum class Walk { Into, Over, Stop };

// Visits the descendants of `scope` in document order, without recursion (nesting may be deep);
// `visit` tells whether to go into the node, past it, or to stop.
template <typename Visit> void walk_descendants(pugi::xml_node scope, Visit&& visit) {
    pugi::xml_node node = scope.first_child();
    while (node) {
        const Walk next = visit(node);
        if (next == Walk::Stop) return;
        if (next == Walk::Into && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != scope && !node.next_sibling())
            node = node.parent();
        if (node == scope) return;
        node = node.next_sibling();
    }
}

// Each descendant element of that local name, in document order.
template <typename Each> void for_each_element(pugi::xml_node scope, std::string_view name, Each&& each) {
    walk_descendants(scope, [&](pugi::xml_node node) {
        if (node.type() == pugi::node_element && local_name(node) == name) each(node);
        return Walk::Into;
    });
}

// As for_each_element, but not inside a match: an element nested in one of the same name is part of
// the outer one (whose text already holds it), so hostile nesting costs one pass, not one per level.
template <typename Each>
void for_each_outermost_element(pugi::xml_node scope, std::string_view name, Each&& each) {
    walk_descendants(scope, [&](pugi::xml_node node) {
        if (node.type() == pugi::node_element && local_name(node) == name) {
            each(node);
            return Walk::Over;
        }
        return Walk::Into;
    });
}

pugi::xml_node first_element(pugi::xml_node scope, std::string_view name);

// Text from a parsed part in UTF-8: a character reference to what is no character becomes U+FFFD.
std::string valid_xml_text(std::string text);

// All text and character data under the element, joined (in UTF-8, as valid_xml_text makes it).
void append_element_text(pugi::xml_node element, std::string& out);
std::string element_text(pugi::xml_node element);

// The text of an element that holds a string as Excel writes it (a shared or inline string's <t>, a
// cell's <v>): as append_element_text, with each _xHHHH_ escape replaced by the UTF-16 code unit
// HHHH (_x000D_ a carriage return, _x005F_ an underscore, so _x005F_x000D_ is the text _x000D_). An
// escaped surrogate pair gives its character; a lone surrogate, and a control character that XML
// cannot hold (all below U+0020 but tab, line feed and carriage return; U+FFFE, U+FFFF), U+FFFD.
void append_xstring(pugi::xml_node element, std::string& out);

} // namespace tessaly
