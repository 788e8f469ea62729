/*
 * Lays a document out on pages and paints them. The constructor builds the header and measures a
 * footer, which fixes the space for the body; paginate then places the body blocks at fixed
 * heights, cutting some where needed. The real footers come last, since they show the page count.
 * Painting changes none of this: it scales the stored positions from points to the device, so one
 * layout serves several devices.
 */
#include "exchange/document_layout.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

namespace tessaly {

namespace {
// Slack in points for rounding in the summed heights, so that a block which exactly fills the page
// still fits.
constexpr double epsilon = 1e-6;
}

DocumentLayout::DocumentLayout(const PrintableDocument& document, const DocumentBusinessDetails& business,
                               const std::optional<PdfFontSet>& fonts)
    : type_(fonts) {
    ConfirmationPdf builder(type_);
    header_ = builder.buildHeader(document, business);
    // Built only for its height, with a placeholder page number; it must be known before paginate
    // can tell where the body ends.
    PdfBlock footer = builder.buildFooter(business, {});
    bodyTop_ = pdf::marginTop + header_.height;
    footerTop_ = pdf::pageHeight - pdf::marginBottom - footer.height;
    bodyBottom_ = footerTop_ - pdf::footerGap;
    paginate(builder.buildContent(document));
    int count = int(pages_.size());
    for (int i = 0; i < count; ++i)
        footers_.push_back(builder.buildFooter(business, {i + 1, count}));
}

void DocumentLayout::paginate(const PdfBlocks& blocks) {
    pages_.assign(1, {});
    double y = bodyTop_;
    double pageStart = bodyTop_;         // below a repeated heading row
    const PdfBlock* lastTable = nullptr; // the table of the block placed last
    // A page that holds only a repeated heading row counts as empty too. Otherwise a row that
    // doesn't fit below it would open new pages forever.
    auto empty = [&] { return y <= pageStart + epsilon; };
    auto newPage = [&](const PdfBlock& next) {
        pages_.push_back({});
        y = bodyTop_;
        // A table that goes on from the page before shows its heading row again.
        if (next.repeatedHeading && next.table == lastTable) {
            pages_.back().body.push_back({next.repeatedHeading, y});
            y += next.repeatedHeading->height;
        }
        pageStart = y;
    };
    auto place = [&](std::shared_ptr<const PdfBlock> block, double space) {
        y += space;
        lastTable = block->table;
        pages_.back().body.push_back({block, y});
        y += block->height;
    };
    // Blocks that must stay with the one after them are measured together with it.
    auto chainHeight = [&](std::size_t i) {
        // The block's own spaceBefore is left out, because the caller has already taken it from
        // the room. A title of 20 kept with a row of 90 that has 6 before it gives 116, so with
        // 100 left both move on.
        double h = blocks[i]->height;
        for (std::size_t j = i; blocks[j]->keepWithNext && j + 1 < blocks.size(); ++j)
            h += blocks[j + 1]->spaceBefore + blocks[j + 1]->height;
        return h;
    };

    for (std::size_t i = 0; i < blocks.size(); ++i) {
        std::shared_ptr<PdfBlock> block = blocks[i];
        for (bool first = true;; first = false) {
            double space = empty() ? 0 : block->spaceBefore;
            double room = bodyBottom_ - y - space;
            if (first && block->keepWithNext && !empty()) {
                double together = chainHeight(i);
                // A chain taller than a whole body would fit nowhere, so it isn't moved. The check
                // runs only on the first pass, before the block has been moved or cut.
                if (together > room + epsilon && together <= bodyBottom_ - bodyTop_) {
                    newPage(*block);
                    continue;
                }
            }
            // With no room even on an empty page, the block is placed anyway, as another page
            // would be no better and the loop would not end.
            if (block->height <= room + epsilon || (empty() && room <= epsilon)) {
                place(block, space);
                break;
            }
            // A breakable block fills the rest of the page; a block taller than a whole page is
            // cut between its lines, or through a line that is taller than the page itself.
            double at = block->breakable || empty() ? block->breakAt(room) : 0;
            // No break point was found on an empty page, so the cut is made at the room itself;
            // that way every such pass uses up some height.
            if (at <= epsilon && empty()) at = room;
            if (at > epsilon) {
                // splitAt works on a copy, since the original is shared with the caller's list.
                auto top = std::make_shared<PdfBlock>(*block);
                std::shared_ptr<PdfBlock> rest = top->splitAt(at);
                place(top, space);
                block = rest;
                block->spaceBefore = 0;
            }
            newPage(*block);
        }
    }
}

void DocumentLayout::paintBlock(QPainter& painter, const PdfBlock& block, double top, double k) const {
    const double left = pdf::marginLeft;
    // Rectangles are drawn first, then lines, then texts, so fills lie beneath the writing.
    for (const PdfRect& r : block.rects) {
        QRectF rect(r.rect.x() * k + left * k, (r.rect.y() + top) * k, r.rect.width() * k,
                    r.rect.height() * k);
        painter.setPen(r.stroke.isValid() ? QPen(r.stroke, r.strokeWidth * k) : QPen(Qt::NoPen));
        painter.setBrush(r.fill.isValid() ? QBrush(r.fill) : QBrush(Qt::NoBrush));
        if (r.radius > 0)
            painter.drawRoundedRect(rect, r.radius * k, r.radius * k);
        else if (r.stroke.isValid())
            painter.drawRect(rect);
        else
            painter.fillRect(rect, r.fill);
    }
    for (const PdfLine& l : block.lines) {
        // Flat caps end the line exactly at its end points; square ones would lengthen it by half
        // its width at each end.
        painter.setPen(QPen(l.colour, l.width * k, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(QPointF((l.line.x1() + left) * k, (l.line.y1() + top) * k),
                         QPointF((l.line.x2() + left) * k, (l.line.y2() + top) * k));
    }
    // No text has font -1, so the first one sets the painter's font; after that, font and pen are
    // set only when they change.
    int font = -1;
    QColor colour;
    const std::vector<QFont>& fonts = type_.fonts();
    for (const PdfText& t : block.texts) {
        if (t.font != font) {
            font = t.font;
            painter.setFont(fonts[std::size_t(font)]);
        }
        if (t.colour != colour) {
            colour = t.colour;
            painter.setPen(colour);
        }
        painter.drawText(QPointF((t.x + left) * k, (t.baseline + top) * k), t.text);
    }
}

void DocumentLayout::paintPage(QPainter& painter, int index) const {
    if (index < 0 || index >= pageCount()) return;
    QPaintDevice* device = painter.device();
    // A point is 1/72 inch, so at 144 dpi k is 2 and a margin of 36 points becomes 72 device
    // units.
    const double k = device ? device->logicalDpiX() / 72.0 : 1.0;
    painter.save();
    // Positions are measured from the left, so the text direction is fixed rather than taken from
    // the interface language.
    painter.setLayoutDirection(Qt::LeftToRight);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paintBlock(painter, header_, pdf::marginTop, k);
    for (const Placed& placed : pages_[std::size_t(index)].body)
        paintBlock(painter, *placed.block, placed.y, k);
    paintBlock(painter, footers_[std::size_t(index)], footerTop_, k);
    painter.restore();
}

} // namespace tessaly
