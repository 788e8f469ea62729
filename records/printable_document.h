#pragma once

#include "records/json_text.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tessaly {

// One label/value line of a document: a detail line at the top or a line of the totals box.
struct DocumentLine {
    std::string label;
    std::string value;
    friend bool operator==(const DocumentLine&, const DocumentLine&) = default;
};

// A row of a document table; every cell is already the text that is drawn.
using DocumentRow = std::vector<std::string>;

// One table of a document body.
struct DocumentSection {
    std::optional<std::string> title; // no heading when absent
    std::vector<std::string> columns;
    std::vector<DocumentRow> rows;
    std::optional<DocumentRow> totalRow; // drawn after the rows, like a row
    std::set<int> rightAlignedColumns;
    friend bool operator==(const DocumentSection&, const DocumentSection&) = default;
};

// The content of a printed document, without any layout. Printed documents are in English:
// nothing in here passes through the translate function.
struct PrintableDocument {
    std::string title;
    std::string number;   // may be empty (reports)
    std::string issuedOn; // today's date in display form, may be empty
    std::vector<DocumentLine> details;
    std::vector<DocumentSection> sections;
    std::vector<DocumentLine> totals; // empty: no totals box
    std::string notes;
    std::vector<std::string> signatureLabels; // empty: no signature row
    friend bool operator==(const PrintableDocument&, const PrintableDocument&) = default;
};

// The business's own details printed on every page, from the settings of the moment.
struct DocumentBusinessDetails {
    std::string business;
    std::string address;
    std::string phone;
    std::string footer;

    // Each from the setting of that key; an absent setting gives the empty text.
    static DocumentBusinessDetails fromSettings(const json::object& settings);
};

} // namespace tessaly
