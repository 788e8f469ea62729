/*
 * Finds where a laid-out block can be cut and divides it there. breakAt yields a height that no
 * text crosses; splitAt takes such a height, sorts texts, rectangles and lines by their tops, and
 * uses shift to give the lower part its own origin.
 */
#include "exchange/pdf_blocks.h"

#include <algorithm>

namespace tessaly {

namespace {
constexpr double epsilon = 1e-6;
}

void PdfBlock::shift(double dy) {
    for (PdfText& t : texts)
        t.baseline += dy;
    for (PdfRect& r : rects)
        r.rect.translate(0, dy);
    for (PdfLine& l : lines)
        l.line.translate(0, dy);
}

double PdfBlock::breakAt(double limit) const {
    double best = 0;
    for (const PdfText& candidate : texts) {
        double y = candidate.bottom();
        if (y <= best || y > limit + epsilon) continue;
        // Lines that merely touch don't straddle: with lines at 0-12, 12-24 and 24-36 and a limit
        // of 30, the answer is 24.
        bool straddled = std::any_of(texts.begin(), texts.end(), [y](const PdfText& t) {
            return t.top() < y - epsilon && t.bottom() > y + epsilon;
        });
        if (!straddled) best = y;
    }
    return best;
}

std::shared_ptr<PdfBlock> PdfBlock::splitAt(double y) {
    auto rest = std::make_shared<PdfBlock>();
    rest->height = std::max(0.0, height - y);
    rest->breakable = breakable;
    // The block that followed now follows the lower part, so the tie moves there and is cleared
    // above.
    rest->keepWithNext = keepWithNext;
    rest->repeatedHeading = repeatedHeading;
    rest->table = table;
    auto below = [y](double top) { return top >= y - epsilon; };

    std::vector<PdfText> keptTexts;
    for (PdfText& t : texts)
        (below(t.top()) ? rest->texts : keptTexts).push_back(std::move(t));
    texts = std::move(keptTexts);
    std::vector<PdfRect> keptRects;
    for (PdfRect& r : rects)
        (below(r.rect.top()) ? rest->rects : keptRects).push_back(r);
    rects = std::move(keptRects);
    std::vector<PdfLine> keptLines;
    for (PdfLine& l : lines)
        (below(std::min(l.line.y1(), l.line.y2())) ? rest->lines : keptLines).push_back(l);
    lines = std::move(keptLines);

    rest->shift(-y);
    height = y;
    keepWithNext = false;
    return rest;
}

} // namespace tessaly
