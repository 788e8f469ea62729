/*
 * Turns text into measured lines in points and places them in blocks. Each set call looks up a
 * font by face and size, divides the text at its line breaks and hands every piece to setLine,
 * which measures or wraps it; cut can then shorten the paragraph, and place writes it into a
 * block. Measuring happens in pixels of a tiny image that carries the resolution, and results are
 * scaled to points. Fonts and their metrics are kept for the typesetter's life, under the index
 * that paragraphs and placed texts carry.
 */
#include "exchange/pdf_typesetter.h"

#include <QFontDatabase>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {
constexpr double pointsPerPixel = 72.0 / PdfTypesetter::resolution;
constexpr double tolerance = 1e-3;

const QString separator = QStringLiteral(" \u00B7 ");

bool has_right_to_left(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) {
        QChar::Direction d = c.direction();
        return d == QChar::DirR || d == QChar::DirAL;
    });
}

// Latin text on one line: measured by the font's metrics alone, without a text layout.
bool is_plain_latin(const QString& text) {
    // Control characters such as a tab fall outside the range too, and so go through a text
    // layout.
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x250; });
}

QString without_trailing_space(QString text) {
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    text.truncate(end);
    return text;
}
} // namespace

QString document_text(const std::string& text) {
    QString s = QString::fromStdString(text);
    // Without isolates, two neighbouring right-to-left parts would join into one run across the
    // separator and appear in swapped order.
    if (!s.contains(separator) || !has_right_to_left(s)) return s;
    QStringList parts = s.split(separator);
    for (QString& part : parts)
        part = QChar(0x2068) + part + QChar(0x2069); // first strong isolate ... pop
    return parts.join(separator);
}

// Walks down from `top`, with y on the baseline while a line is placed: two lines of ascent 9 and
// descent 3 from top 10 get baselines 19 and 31. An empty line adds no text but still takes its
// height.
void PdfParagraph::place(PdfBlock& block, double x, double top, double boxWidth, PdfAlign align) const {
    double y = top;
    for (const Line& line : lines) {
        y += line.ascent;
        double lx = x;
        if (align == PdfAlign::right)
            lx = x + boxWidth - line.width;
        else if (align == PdfAlign::centre)
            lx = x + (boxWidth - line.width) / 2;
        if (!line.text.isEmpty())
            block.texts.push_back({lx, y, line.ascent, line.descent, line.width, line.text, font, colour});
        y += line.descent;
    }
}

PdfTypesetter::PdfTypesetter(const std::optional<PdfFontSet>& fonts)
    : device_(1, 1, QImage::Format_ARGB32) {
    // An inch is 0.0254 metres; Qt takes whole dots per metre, hence the rounding.
    int dotsPerMetre = int(std::lround(resolution / 0.0254));
    device_.setDotsPerMeterX(dotsPerMetre);
    device_.setDotsPerMeterY(dotsPerMetre);
    if (fonts) {
        families_ << QString::fromStdString(fonts->regular.family);
        for (const PdfFont& fallback : fonts->fallbacks)
            families_ << QString::fromStdString(fallback.family);
        // Both faces share the fallbacks; only the first family differs.
        boldFamilies_ = families_;
        boldFamilies_[0] = QString::fromStdString(fonts->bold.family);
    } else {
        families_ << QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        boldFamilies_ = families_;
    }
}

// Gives the index of the font for this face and size, adding it on first use. fonts_ and faces_
// must grow together, since one index serves both; entries are never removed, so an index already
// handed out stays valid.
int PdfTypesetter::fontFor(PdfFace face, double size) {
    for (std::size_t i = 0; i < faces_.size(); ++i)
        if (faces_[i].face == face && faces_[i].size == size) return int(i);
    QFont font;
    font.setFamilies(face == PdfFace::bold ? boldFamilies_ : families_);
    font.setPointSizeF(size);
    font.setWeight(face == PdfFace::bold ? QFont::Bold : QFont::Normal);
#if defined(_WIN32)
    // Unhinted (and on a high-DPI screen any but full hinting) text goes through DirectWrite on
    // Windows, which gives Qt's PDF writer no font file for fonts loaded from memory: it would
    // draw every glyph as a path, leaving the PDF without fonts and without text.
    font.setHintingPreference(QFont::PreferFullHinting);
#else
    font.setHintingPreference(QFont::PreferNoHinting);
#endif
    fonts_.push_back(font);
    faces_.push_back({face, size, QFontMetricsF(font, &device_)});
    return int(fonts_.size() - 1);
}

double PdfTypesetter::naturalWidth(const QString& text, const PdfTextStyle& style) {
    const Face& f = faces_[std::size_t(fontFor(style.face, style.size))];
    if (is_plain_latin(text)) return f.metrics.horizontalAdvance(text) * pointsPerPixel;
    // A width this large leaves line breaks in the text as the practical reason for a new line;
    // the widest line counts.
    PdfParagraph p = set(text, style, 1e9);
    return p.width;
}

double PdfTypesetter::lineHeight(const PdfTextStyle& style) {
    const Face& f = faces_[std::size_t(fontFor(style.face, style.size))];
    return (f.metrics.ascent() + f.metrics.descent()) * pointsPerPixel;
}

PdfParagraph PdfTypesetter::set(const std::string& text, const PdfTextStyle& style, double width) {
    return set(document_text(text), style, width);
}

PdfParagraph PdfTypesetter::set(const QString& text, const PdfTextStyle& style, double width) {
    PdfParagraph p;
    p.font = fontFor(style.face, style.size);
    p.colour = style.colour;
    if (!text.contains(u'\n') && !text.contains(u'\r')) {
        setLine(text, p.font, width, p);
    } else {
        QString normalised = text;
        // The pair goes first, so that "\r\n" makes one break and not two. The split keeps empty
        // pieces, so blank lines survive.
        normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
        for (const QString& line : normalised.split(u'\n'))
            setLine(line, p.font, width, p);
    }
    for (const PdfParagraph::Line& line : p.lines) {
        p.width = std::max(p.width, line.width);
        p.height += line.ascent + line.descent;
    }
    return p;
}

void PdfTypesetter::cut(PdfParagraph& p, const PdfTextStyle& style, double width, int maxLines,
                        double maxHeight) {
    std::size_t kept = 0;
    double height = 0;
    for (const PdfParagraph::Line& line : p.lines) {
        const double h = line.ascent + line.descent;
        if (kept > 0 && (int(kept) >= maxLines || height + h > maxHeight + tolerance)) break;
        height += h;
        ++kept;
    }
    // Nothing was dropped, so no ellipsis is due; an empty paragraph also leaves here, before
    // back() is called.
    if (kept >= p.lines.size()) return;
    p.lines.resize(kept);
    PdfParagraph::Line& last = p.lines.back();
    const QString ellipsis(QChar(0x2026));
    QString text = without_trailing_space(last.text);
    while (!text.isEmpty() && naturalWidth(text + ellipsis, style) > width + tolerance) {
        // A surrogate pair goes as a whole, as half of one is no character. If nothing fits, the
        // ellipsis stands alone.
        text.chop(text.size() > 1 && text.back().isLowSurrogate() ? 2 : 1);
        text = without_trailing_space(text);
    }
    last.text = text + ellipsis;
    last.width = naturalWidth(last.text, style);
    p.width = 0;
    for (const PdfParagraph::Line& line : p.lines)
        p.width = std::max(p.width, line.width);
    p.height = height;
}

void PdfTypesetter::setLine(const QString& line, int font, double width, PdfParagraph& out) {
    const Face& f = faces_[std::size_t(font)];
    double ascent = f.metrics.ascent() * pointsPerPixel;
    double descent = f.metrics.descent() * pointsPerPixel;
    if (line.isEmpty()) {
        // Zero width, but the font's full height, so that a blank line keeps its space.
        out.lines.push_back({QString(), 0, ascent, descent});
        return;
    }
    if (is_plain_latin(line)) {
        double w = f.metrics.horizontalAdvance(line) * pointsPerPixel;
        // Text that is too wide falls through to the layout below, which wraps it.
        if (w <= width + tolerance) {
            out.lines.push_back({line, w, ascent, descent});
            return;
        }
    }
    QTextLayout layout(line, fonts_[std::size_t(font)], &device_);
    QTextOption option;
    // A word wider than the box is broken inside. The fixed direction keeps the order of the parts
    // that document_text isolates, whatever script comes first.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(Qt::LeftToRight);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine l = layout.createLine(); l.isValid(); l = layout.createLine())
        l.setLineWidth(std::max(1.0, width / pointsPerPixel));
    layout.endLayout();
    for (int i = 0; i < layout.lineCount(); ++i) {
        QTextLine l = layout.lineAt(i);
        // A fallback font may reach higher or lower than the main one: the line grows for it, but
        // never gets smaller than the main font's extent.
        out.lines.push_back({without_trailing_space(line.mid(l.textStart(), l.textLength())),
                             l.naturalTextWidth() * pointsPerPixel,
                             std::max(ascent, l.ascent() * pointsPerPixel),
                             std::max(descent, l.descent() * pointsPerPixel)});
    }
}

} // namespace tessaly
