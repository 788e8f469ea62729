/*
 * Lays out a printable document as blocks: a header, a footer for a given page, and the list of
 * blocks that make up the body. Text is first set to a width, which gives its height, then cut
 * where room is limited, and only then placed at coordinates that start from its block's top left
 * corner. No page is chosen here: the blocks carry their height, the space before them and marks
 * such as keepWithNext and breakable for whatever fills the pages. Tables measure every cell
 * before any row is made, because the column widths depend on all of them.
 */
#include "exchange/confirmation_pdf.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>

namespace tessaly {

namespace {
// A width no text reaches, so that a paragraph set to it wraps nowhere and its width is the text's
// own.
constexpr double unlimited = 1e9;
constexpr double blockGap = 16;    // between the two blocks of the header and of the footer
constexpr double lineGap = 2;      // between the lines of the header's blocks
constexpr double labelWidth = 120; // the label box of a detail line
constexpr double labelGap = 8;     // the label wraps before it reaches the value
// Applied on both sides of a cell, so a column's text has 10 less than the column's width.
constexpr double cellPadAcross = 5;
constexpr double cellPadDown = 4;
constexpr double ruleWidth = 0.5;
constexpr double totalsWidth = 240;
constexpr double totalsPad = 8;
constexpr double totalsLineGap = 4;
constexpr double signatureWidth = 150;
constexpr double signatureLine = 0.7;
constexpr double untitledTableSpace = 10;
constexpr double ruleSpace = 10; // under the header's row, above its rule
constexpr double ruleHeight = 2;
constexpr double bodySpace = 14; // under the rule, above the body
// 10 + 2 + 14 = 26, what the header needs under its row of text. buildHeader takes it off the room
// for the text and later adds the same three parts to the height; the two must agree for the
// header to keep to its share.
constexpr double headerBelowRow = ruleSpace + ruleHeight + bodySpace;

const PdfTextStyle businessStyle{PdfFace::bold, 16, pdf::black};
const PdfTextStyle businessLineStyle{PdfFace::regular, 9, pdf::secondary};
const PdfTextStyle titleStyle{PdfFace::bold, 13, pdf::accent};
const PdfTextStyle numberStyle{PdfFace::regular, 10, pdf::black};
const PdfTextStyle dateStyle{PdfFace::regular, 9, pdf::secondary};
const PdfTextStyle footerStyle{PdfFace::regular, 8, pdf::secondary};
const PdfTextStyle labelStyle{PdfFace::regular, 10, pdf::secondary};
const PdfTextStyle valueStyle{PdfFace::regular, 10, pdf::black};
const PdfTextStyle sectionTitleStyle{PdfFace::bold, 11, pdf::accent};
const PdfTextStyle cellStyle{PdfFace::regular, 9, pdf::black};
const PdfTextStyle headingStyle{PdfFace::bold, 9, pdf::headingText};
const PdfTextStyle totalLabelStyle{PdfFace::regular, 10, pdf::black};
const PdfTextStyle totalValueStyle{PdfFace::bold, 10, pdf::black};
const PdfTextStyle notesStyle{PdfFace::regular, 9, pdf::secondary};
const PdfTextStyle signatureStyle{PdfFace::regular, 9, pdf::secondary};

// Paragraphs stacked with a small gap, each aligned in the box; gives the height used.
double stack(PdfBlock& block, const std::vector<PdfParagraph>& paragraphs, double x, double width,
             PdfAlign align) {
    // Only the used height is returned and block.height is left alone, because the header stacks
    // two columns into one block and needs the taller. Paragraphs of 12 and 11 give 12 + 2 + 11 =
    // 25; an empty list gives 0.
    double y = 0;
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        if (i > 0) y += lineGap;
        paragraphs[i].place(block, x, y, width, align);
        y += paragraphs[i].height;
    }
    return y;
}
} // namespace

// The right block (title, number, date) is measured first, since the business's details on the
// left get the width it leaves. An empty number, date, phone or address adds neither a line nor a
// gap.
PdfBlock ConfirmationPdf::buildHeader(const PrintableDocument& document,
                                      const DocumentBusinessDetails& business) {
    std::vector<std::pair<QString, PdfTextStyle>> right{
        {QString::fromStdString(document.title).toUpper(), titleStyle}};
    if (!document.number.empty()) right.push_back({document_text(document.number), numberStyle});
    if (!document.issuedOn.empty()) right.push_back({document_text(document.issuedOn), dateStyle});
    // The widest line decides, each measured in its own style, and the title already in capitals
    // as it will be printed. The cap of 45% keeps a long title from squeezing the business's name;
    // a line over the cap wraps.
    double rightWidth = 0;
    for (const auto& [text, style] : right)
        rightWidth = std::max(rightWidth, type_.naturalWidth(text, style));
    rightWidth = std::min(rightWidth, pdf::contentWidth * 0.45);
    double leftWidth = pdf::contentWidth - rightWidth - blockGap;

    // The header keeps to its share of the page: the name takes half of its room at most, the
    // phone two lines, the address what is left, and each line of the right block two lines; the
    // rest is cut with "…".
    const double rowRoom = pdf::pageHeight * pdf::headerShare - headerBelowRow;
    PdfParagraph name =
        type_.set(business.business.empty() ? std::string("Your business name") : business.business,
                  businessStyle, leftWidth);
    // The line count is left open, so only the height limits the name.
    type_.cut(name, businessStyle, leftWidth, std::numeric_limits<int>::max(), rowRoom / 2);
    // Set before the address although it is printed below it: the address gets the height that the
    // name and the phone leave.
    std::optional<PdfParagraph> phone;
    if (!business.phone.empty()) {
        phone = type_.set(business.phone, businessLineStyle, leftWidth);
        type_.cut(*phone, businessLineStyle, leftWidth, 2);
    }
    std::vector<PdfParagraph> left{name};
    if (!business.address.empty()) {
        PdfParagraph address = type_.set(business.address, businessLineStyle, leftWidth);
        // Counts the gaps that stack will add. With a name of 20 and a phone of 11 this is 20 + 2
        // + 11 + 2 = 35; without a phone it is 22.
        const double taken = name.height + lineGap + (phone ? phone->height + lineGap : 0);
        type_.cut(address, businessLineStyle, leftWidth, std::numeric_limits<int>::max(), rowRoom - taken);
        left.push_back(address);
    }
    if (phone) left.push_back(*phone);
    std::vector<PdfParagraph> rightLines;
    for (const auto& [text, style] : right) {
        rightLines.push_back(type_.set(text, style, rightWidth));
        type_.cut(rightLines.back(), style, rightWidth, 2);
    }

    PdfBlock block;
    // Both columns start at the top of the block, and the taller one sets where the rule goes.
    double rowHeight =
        std::max(stack(block, left, 0, leftWidth, PdfAlign::left),
                 stack(block, rightLines, pdf::contentWidth - rightWidth, rightWidth, PdfAlign::right));
    double ruleTop = rowHeight + ruleSpace;
    block.rects.push_back({QRectF(0, ruleTop, pdf::contentWidth, ruleHeight), pdf::accent, {}, 0, 0});
    // The space above the body is part of the header's height, so the body can start right where
    // this block ends.
    block.height = ruleTop + ruleHeight + bodySpace;
    return block;
}

// The page text's width comes from a fixed sample and not from the page's own numbers, so the note
// wraps at the same place on each page.
PdfBlock ConfirmationPdf::buildFooter(const DocumentBusinessDetails& business, PdfPageContext page) {
    // Room for the longest page text there will ever be, so every footer is as tall as the first.
    double pageWidth = type_.naturalWidth(QStringLiteral("Page 0000 of 0000"), footerStyle);
    double noteWidth = pdf::contentWidth - pageWidth - blockGap;
    PdfParagraph note = type_.set(business.footer, footerStyle, noteWidth);
    // A long note keeps to the footer's share of the page, cut with "…".
    type_.cut(note, footerStyle, noteWidth, std::numeric_limits<int>::max(),
              pdf::pageHeight * pdf::footerShare);
    PdfParagraph pageText = type_.set(
        QStringLiteral("Page %1 of %2").arg(page.pageNumber).arg(page.pageCount), footerStyle, pageWidth);
    PdfBlock block;
    // The shorter text is centred against the taller: with a note of 30 and a page text of 10, the
    // page text starts at 10.
    block.height = std::max(note.height, pageText.height);
    note.place(block, 0, (block.height - note.height) / 2, noteWidth, PdfAlign::left);
    pageText.place(block, pdf::contentWidth - pageWidth, (block.height - pageText.height) / 2, pageWidth,
                   PdfAlign::right);
    return block;
}

// One detail line: the label in a box of 120, of which it may fill 112, and the value in the rest
// of the width. Either may wrap without running into the other.
std::shared_ptr<PdfBlock> ConfirmationPdf::cell(const std::string& label, const std::string& value) {
    auto block = std::make_shared<PdfBlock>();
    PdfParagraph l = type_.set(label, labelStyle, labelWidth - labelGap);
    PdfParagraph v = type_.set(value, valueStyle, pdf::contentWidth - labelWidth);
    // The label's first line on the value's first baseline (Naskh stands taller).
    double drop = std::max(0.0, v.lines.front().ascent - l.lines.front().ascent);
    // With ascents of 14 for the value and 10 for the label, drop is 4 and the label starts at 6.
    // Drop is never negative, so a label is never lifted into the 2 of space at the top.
    l.place(*block, 0, 2 + drop, labelWidth - labelGap, PdfAlign::left);
    v.place(*block, labelWidth, 2, pdf::contentWidth - labelWidth, PdfAlign::left);
    // The drop counts towards the label's side: a label of 12 moved down by 4 needs 16, so beside
    // a value of 14 the block is 2 + 16 + 2 = 20 high.
    block->height = 2 + std::max(drop + l.height, v.height) + 2;
    // A value can run to many lines, so this block may be split, unlike a table row or the totals
    // box.
    block->breakable = true;
    return block;
}

// The order of the blocks here is the order on paper. Empty totals, notes and signature labels are
// left out altogether; signatures depends on that, as it divides by the number of labels.
PdfBlocks ConfirmationPdf::buildContent(const PrintableDocument& document) {
    PdfBlocks blocks;
    for (const DocumentLine& line : document.details)
        blocks.push_back(cell(line.label, line.value));
    for (const DocumentSection& section : document.sections) {
        PdfBlocks table = buildTable(section);
        blocks.insert(blocks.end(), table.begin(), table.end());
    }
    if (!document.totals.empty()) blocks.push_back(totalsBox(document.totals));
    if (!document.notes.empty()) blocks.push_back(notes(document.notes));
    if (!document.signatureLabels.empty()) blocks.push_back(signatures(document.signatureLabels));
    return blocks;
}

// The section's title, if it has one, followed by the table's heading and rows. The total row goes
// in as an ordinary last row, so its figures count towards the column widths too.
PdfBlocks ConfirmationPdf::buildTable(const DocumentSection& section) {
    PdfBlocks blocks;
    if (section.title) {
        auto title = std::make_shared<PdfBlock>();
        PdfParagraph p = type_.set(*section.title, sectionTitleStyle, pdf::contentWidth);
        p.place(*title, 0, 0, pdf::contentWidth, PdfAlign::left);
        title->spaceBefore = 12;
        title->height = p.height + 4;
        // The heading row carries the same mark, so title, heading and first row hold together and
        // a title isn't left alone at the foot of a page.
        title->keepWithNext = true;
        blocks.push_back(title);
    }
    std::vector<PdfAlign> alignments;
    // One alignment for each heading, looked up by its index from 0. A row may have more cells
    // than this list, which buildTableRows allows for.
    for (std::size_t i = 0; i < section.columns.size(); ++i)
        alignments.push_back(section.rightAlignedColumns.count(int(i)) ? PdfAlign::right : PdfAlign::left);
    // The rows are pointed to and not copied. The pointers lead into section and are needed only
    // until buildTableRows returns.
    std::vector<const DocumentRow*> rows;
    rows.reserve(section.rows.size() + 1);
    for (const DocumentRow& row : section.rows)
        rows.push_back(&row);
    if (section.totalRow) rows.push_back(&*section.totalRow);
    PdfBlocks table = buildTableRows(alignments, rows, headingStyle, section.columns);
    // Without a title the heading row is the section's first block, so it has to carry the space
    // that sets the table off from what stands above.
    if (!section.title && !table.empty()) table.front()->spaceBefore = untitledTableSpace;
    blocks.insert(blocks.end(), table.begin(), table.end());
    return blocks;
}

// Shares out the available width among columns whose natural widths already include the cells'
// padding. For one column or more the results add up to available, apart from rounding, so the
// table fills the width exactly.
std::vector<double> ConfirmationPdf::columnWidths(const std::vector<double>& natural,
                                                  double available) const {
    std::vector<double> widths = natural;
    double total = std::accumulate(natural.begin(), natural.end(), 0.0);
    if (natural.empty()) return widths;
    // With natural widths of 100 and 300 and 500 available, the spare 100 is split 25 to 75,
    // giving 125 and 375. If every width is 0 there is no proportion to go by, and the columns get
    // equal parts.
    if (total <= available) {
        // Room to spare goes to the columns in proportion to what they hold.
        for (double& w : widths)
            w += total > 0 ? (available - total) * w / total : (available - total) / double(widths.size());
        return widths;
    }
    // Too wide: columns narrower than a fair share keep their width; the others share what is
    // left in proportion to their width, and their texts wrap.
    std::vector<bool> fixed(natural.size(), false);
    // Widths of 50, 130, 300 and 500 in 500: the first share is 125 and fixes 50; the next is 450
    // / 3 = 150 and fixes 130; the next is 320 / 2 = 160 and fixes none. The two open columns
    // split 320 as 300 to 500, which gives 120 and 200.
    double remaining = available;
    // Fixing a column at or under the share can only raise the share of the others, so a column
    // that was too wide may fit on the next pass. Each further pass needs a newly fixed column, so
    // the loop ends.
    for (bool changed = true; changed;) {
        changed = false;
        std::size_t open = std::count(fixed.begin(), fixed.end(), false);
        if (open == 0) break;
        double share = remaining / double(open);
        for (std::size_t i = 0; i < natural.size(); ++i)
            if (!fixed[i] && natural[i] <= share) {
                fixed[i] = true;
                remaining -= natural[i];
                changed = true;
            }
    }
    // Only open columns are divided by this sum. Each of them is wider than the last share, so the
    // sum isn't 0 when it is used.
    double openTotal = 0;
    for (std::size_t i = 0; i < natural.size(); ++i)
        if (!fixed[i]) openTotal += natural[i];
    for (std::size_t i = 0; i < natural.size(); ++i)
        if (!fixed[i]) widths[i] = remaining * natural[i] / openTotal;
    return widths;
}

// Works in three steps that can't be reordered: set every cell unwrapped to learn the natural
// widths, settle the columns, then make the rows, wrapping the cells that don't fit. The result is
// the heading's block followed by one block for each row, in order.
PdfBlocks ConfirmationPdf::buildTableRows(const std::vector<PdfAlign>& alignments,
                                          const std::vector<const DocumentRow*>& rows,
                                          const PdfTextStyle& headingStyle,
                                          const std::vector<std::string>& headings) {
    // Rows may be longer or shorter than the headings. Three headings and a row of four cells make
    // four columns, the last with no heading.
    std::size_t columns = headings.size();
    for (const DocumentRow* row : rows)
        columns = std::max(columns, row->size());

    // Every cell is set once on one line; only those too wide for their column are set again.
    std::vector<PdfParagraph> headingCells;
    std::vector<double> natural(columns, 0);
    for (std::size_t c = 0; c < headings.size(); ++c) {
        headingCells.push_back(type_.set(headings[c], headingStyle, unlimited));
        natural[c] = std::max(natural[c], headingCells.back().width);
    }
    std::vector<std::vector<PdfParagraph>> cells(rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        cells[r].reserve(rows[r]->size());
        for (std::size_t c = 0; c < rows[r]->size(); ++c) {
            cells[r].push_back(type_.set((*rows[r])[c], cellStyle, unlimited));
            natural[c] = std::max(natural[c], cells[r].back().width);
        }
    }
    // Padding is added before the widths are shared out, and fit takes it off again. A text of 60
    // asks for a column of 70; without this it would wrap even where there is room.
    for (double& w : natural)
        w += 2 * cellPadAcross;
    std::vector<double> widths = columnWidths(natural, pdf::contentWidth);
    // Each column starts where the one before it ends: widths of 125 and 375 give lefts of 0 and
    // 125.
    std::vector<double> lefts(columns, 0);
    for (std::size_t c = 1; c < columns; ++c)
        lefts[c] = lefts[c - 1] + widths[c - 1];

    // Sets a cell again only if it is wider than its column's inner width. The tolerance of 0.001
    // absorbs rounding in the shared widths, which could otherwise wrap a text that fits exactly;
    // the floor of 1 keeps the wrapping width above 0 in a very narrow column.
    auto fit = [&](PdfParagraph& p, const std::string& text, const PdfTextStyle& style, std::size_t c) {
        double inner = std::max(1.0, widths[c] - 2 * cellPadAcross);
        if (p.width > inner + 1e-3) p = type_.set(text, style, inner);
    };
    // A row: its cells centred in their height, the rule under it.
    auto makeRow = [&](std::vector<PdfParagraph>& row, const std::vector<std::string>& texts,
                       const PdfTextStyle& style, bool heading) {
        // texts must hold the same cells as row, in the same order, because a cell that is set
        // again takes its text from there. All cells are fitted before the height is taken, since
        // wrapping makes them taller.
        auto block = std::make_shared<PdfBlock>();
        double content = 0;
        for (std::size_t c = 0; c < row.size(); ++c) {
            fit(row[c], texts[c], style, c);
            content = std::max(content, row[c].height);
        }
        // Cells of one line share a baseline, so that a line in Naskh, which is taller, doesn't
        // stand higher than its neighbours.
        double ascent = 0, descent = 0;
        for (const PdfParagraph& p : row)
            if (p.lines.size() == 1) {
                ascent = std::max(ascent, p.lines[0].ascent);
                descent = std::max(descent, p.lines[0].descent);
            }
        // On a shared baseline the row can need more than its tallest cell. Ascent and descent of
        // 9 and 3 beside 12 and 2 are cells of 12 and 14, but together they take 12 + 3 = 15.
        content = std::max(content, ascent + descent);
        // A row without cells still gets the height of one line.
        if (row.empty()) content = type_.lineHeight(style);
        block->height = content + 2 * cellPadDown;
        // In that example the block is 15 + 8 = 23 high and the baseline lies at 4 + 12 = 16, so
        // the two cells start at 7 and 4. Cells of several lines don't use the baseline and are
        // centred by their height.
        double baseline = (block->height - ascent - descent) / 2 + ascent;
        if (heading)
            block->rects.push_back({QRectF(0, 0, pdf::contentWidth, block->height), pdf::accent, {}, 0, 0});
        for (std::size_t c = 0; c < row.size(); ++c) {
            double inner = widths[c] - 2 * cellPadAcross;
            // The alignments come from the section's headings, so a column past their end has none
            // and is set to the left.
            bool known = c < alignments.size();
            PdfAlign align = known ? alignments[c] : PdfAlign::left;
            double top = row[c].lines.size() == 1 ? baseline - row[c].lines[0].ascent
                                                  : (block->height - row[c].height) / 2;
            // A cell without a heading of its own sits at the bottom.
            if (!known) top = block->height - cellPadDown - row[c].height;
            row[c].place(*block, lefts[c] + cellPadAcross, top, inner, align);
        }
        // Half the rule's width above the bottom edge, so that the whole stroke stays inside the
        // block.
        double y = block->height - ruleWidth / 2;
        block->lines.push_back({QLineF(0, y, pdf::contentWidth, y), ruleWidth, pdf::rule});
        return block;
    };

    PdfBlocks blocks;
    blocks.reserve(rows.size() + 1);
    std::shared_ptr<PdfBlock> heading = makeRow(headingCells, headings, headingStyle, true);
    // A heading is held to the row after it, so it doesn't end a page by itself.
    heading->keepWithNext = true;
    // The heading's address marks the blocks of one table, and the heading bears its own mark too.
    // Only the rows get repeatedHeading, which gives a page that starts in mid-table the heading
    // to draw again.
    heading->table = heading.get();
    blocks.push_back(heading);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::shared_ptr<PdfBlock> row = makeRow(cells[r], *rows[r], cellStyle, false);
        row->repeatedHeading = heading;
        row->table = heading.get();
        blocks.push_back(std::move(row));
    }
    return blocks;
}

// A framed box at the right edge of the content, with each label at its left and each value at its
// right. The height grows line by line, so the frame is added last.
std::shared_ptr<PdfBlock> ConfirmationPdf::totalsBox(const std::vector<DocumentLine>& totals) {
    auto block = std::make_shared<PdfBlock>();
    block->spaceBefore = 12;
    double left = pdf::contentWidth - totalsWidth;
    double inner = totalsWidth - 2 * totalsPad;
    double y = totalsPad;
    for (std::size_t i = 0; i < totals.size(); ++i) {
        if (i > 0) y += totalsLineGap;
        // The value is set first and may take 60% of the inner 224, which is 134.4; the label gets
        // what is left after the gap. A value 60 wide leaves 224 - 60 - 8 = 156, and a longer
        // label wraps.
        PdfParagraph value = type_.set(totals[i].value, totalValueStyle, inner * 0.6);
        double labelWidth = inner - value.width - labelGap;
        PdfParagraph label = type_.set(totals[i].label, totalLabelStyle, labelWidth);
        label.place(*block, left + totalsPad, y, labelWidth, PdfAlign::left);
        value.place(*block, left + totalsPad, y, inner, PdfAlign::right);
        y += std::max(label.height, value.height);
    }
    // Two lines of 12 give 8 + 12 + 4 + 12 + 8 = 44.
    block->height = y + totalsPad;
    // Drawn half its line's width inside the block on every side, so the stroke isn't centred on
    // the edge and doesn't reach beyond it.
    block->rects.push_back(
        {QRectF(left + 0.5, 0.5, totalsWidth - 1, block->height - 1), {}, pdf::rule, 1, 4});
    return block;
}

std::shared_ptr<PdfBlock> ConfirmationPdf::notes(const std::string& text) {
    auto block = std::make_shared<PdfBlock>();
    block->spaceBefore = 14;
    PdfParagraph p = type_.set(text, notesStyle, pdf::contentWidth);
    p.place(*block, 0, 0, pdf::contentWidth, PdfAlign::left);
    block->height = p.height;
    // Notes can be of any length, so they may run on to another page.
    block->breakable = true;
    return block;
}

// Expects at least one label. The lines are spread so that the first starts at the left edge and,
// with two or more, the last ends at the right edge; a single one stays at the left.
std::shared_ptr<PdfBlock> ConfirmationPdf::signatures(const std::vector<std::string>& labels) {
    auto block = std::make_shared<PdfBlock>();
    // The space above the lines is where people sign.
    block->spaceBefore = 50;
    double n = double(labels.size());
    // In a width of 500, two labels get lines of 150 with 200 between them. Four would not fit at
    // 150, so each gets (500 - 48) / 4 = 113, and the gap comes out at 16.
    double width = std::min(signatureWidth, (pdf::contentWidth - (n - 1) * blockGap) / n);
    double gap = labels.size() > 1 ? (pdf::contentWidth - n * width) / (n - 1) : 0;
    double height = 0;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        double x = double(i) * (width + gap);
        block->lines.push_back(
            {QLineF(x, signatureLine / 2, x + width, signatureLine / 2), signatureLine, pdf::secondary});
        PdfParagraph label = type_.set(labels[i], signatureStyle, width);
        label.place(*block, x, signatureLine + 4, width, PdfAlign::centre);
        // Long labels wrap under their own line, and the tallest one sets the height of the block.
        height = std::max(height, signatureLine + 4 + label.height);
    }
    block->height = height;
    return block;
}

} // namespace tessaly
