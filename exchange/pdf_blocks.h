#pragma once

#include <QColor>
#include <QLineF>
#include <QRectF>
#include <QString>
#include <memory>
#include <vector>

namespace tessaly {

// The page and the look of printed documents. Sizes are in points (1/72 inch).
namespace pdf {
inline constexpr double pageWidth = 595.28; // A4 portrait
inline constexpr double pageHeight = 841.89;
inline constexpr double marginLeft = 36;
inline constexpr double marginTop = 36;
inline constexpr double marginRight = 36;
inline constexpr double marginBottom = 30;
inline constexpr double contentWidth = pageWidth - marginLeft - marginRight;
// Between the body and the footer, so the last row never touches the footer note.
inline constexpr double footerGap = 12;
// The most of the page's height that the header (with its rule) and the footer may take, so that
// a long address or footer note leaves the body its room; what does not fit is cut with "…".
inline constexpr double headerShare = 0.25;
inline constexpr double footerShare = 0.1;

inline const QColor accent{0x0B, 0x6E, 0x99};
inline const QColor secondary{0x66, 0x70, 0x85};
inline const QColor rule{0xD0, 0xD8, 0xE2};
inline const QColor headingText{0xFF, 0xFF, 0xFF};
inline const QColor black{0, 0, 0};
} // namespace pdf

// One line of text placed in a block: x of its start and y of its baseline, with the extent of
// the line above and below the baseline (where a block may be cut between two pages).
struct PdfText {
    double x = 0;
    double baseline = 0;
    double ascent = 0;
    double descent = 0;
    double width = 0;
    QString text;
    int font = 0; // index into the typesetter's fonts
    QColor colour;
    double top() const { return baseline - ascent; }
    double bottom() const { return baseline + descent; }
};

// A rectangle, filled and/or outlined.
struct PdfRect {
    QRectF rect;
    QColor fill;   // invalid: not filled
    QColor stroke; // invalid: no outline
    double strokeWidth = 0;
    double radius = 0;
};

struct PdfLine {
    QLineF line;
    double width = 0;
    QColor colour;
};

// A piece of a page laid out once: everything in it is placed relative to its top left corner,
// which is put at the content's left edge. The pages are filled with blocks from top to bottom.
struct PdfBlock {
    double height = 0;
    double spaceBefore = 0; // left out at the top of a page
    std::vector<PdfText> texts;
    std::vector<PdfRect> rects;
    std::vector<PdfLine> lines;
    // May be cut between two lines of its text when it doesn't fit the rest of a page.
    bool breakable = false;
    // Goes onto the same page as the block after it (a heading with the first row beneath it).
    bool keepWithNext = false;
    // A table's row: its heading row, drawn again at the top of each page onto which the table
    // continues. The heading row itself points to nothing.
    std::shared_ptr<const PdfBlock> repeatedHeading;
    // The table this block belongs to (its heading row), for rows and for the heading itself.
    const PdfBlock* table = nullptr;

    // Moves everything in the block down by dy.
    void shift(double dy);
    // Where the block can be cut at or above `limit`: the lowest point between two lines of text
    // that no text straddles; 0 when there is none.
    double breakAt(double limit) const;
    // Cuts the block at y: what lies above stays, what lies below is given back as a block of its
    // own that begins at the cut.
    std::shared_ptr<PdfBlock> splitAt(double y);
};

using PdfBlocks = std::vector<std::shared_ptr<PdfBlock>>;

} // namespace tessaly
