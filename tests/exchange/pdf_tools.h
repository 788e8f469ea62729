#pragma once

#include <QString>
#include <map>
#include <string>
#include <vector>

namespace tessaly::test {

// Reads produced PDFs back with a second reader, poppler-utils (pdftotext, pdfinfo, pdffonts).
// Each call fails the test when the tool is missing or refuses the file.

// The text of the pages first..last (from 1; 0 for all), laid out as on the page, so that the
// cells of one table row stand on one line. Arabic comes back in presentation forms: NFKC folds
// it to plain letters.
QString pdf_text(const std::string& pdf, int first = 0, int last = 0);
// pdfinfo's fields ("Pages", "Page size", "Title", ...).
std::map<std::string, std::string> pdf_info(const std::string& pdf);

struct PdfFontEntry {
    std::string name; // without the subset tag
    bool embedded = false;
    bool unicode = false; // has a ToUnicode map, so its text can be extracted and searched
};
std::vector<PdfFontEntry> pdf_fonts(const std::string& pdf);

// The standard output of a poppler tool run on the PDF, with its messages on standard error.
struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};
ToolResult run_pdf_tool(const QString& tool, QStringList arguments, const std::string& pdf);

} // namespace tessaly::test
