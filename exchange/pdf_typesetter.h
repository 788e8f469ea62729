#pragma once

#include "exchange/pdf_blocks.h"
#include "exchange/pdf_fonts.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

enum class PdfFace { regular, bold };

// How a text is set: face, size in points and colour.
struct PdfTextStyle {
    PdfFace face = PdfFace::regular;
    double size = 10;
    QColor colour = pdf::black;
};

enum class PdfAlign { left, right, centre };

// A text broken into lines at a width, measured in points.
struct PdfParagraph {
    struct Line {
        QString text;
        double width = 0;
        double ascent = 0;
        double descent = 0;
    };
    std::vector<Line> lines;
    int font = 0;
    QColor colour;
    double width = 0; // of the longest line
    double height = 0;

    // Puts the lines into the block, the first line's top at `top`, each line aligned within
    // [x, x + boxWidth].
    void place(PdfBlock& block, double x, double top, double boxWidth, PdfAlign align) const;
};

// Measures and breaks the texts of a document in its fonts. Texts are measured once, at the PDF
// writer's resolution, and the lines it finds are painted as they are onto every device, so
// pages break in the same places on paper, in the preview and in the PDF.
class PdfTypesetter {
public:
    // The resolution at which texts are measured and the PDF is written.
    static constexpr int resolution = 1200;

    // Without a font set, the standard font.
    explicit PdfTypesetter(const std::optional<PdfFontSet>& fonts);

    // The fonts, by index; each sized in points, so a painter turns it into the device's pixels.
    const std::vector<QFont>& fonts() const { return fonts_; }
    int fontFor(PdfFace face, double size);

    // Sets the text in at most `width` points; line breaks in the text are kept, long lines wrap
    // at word boundaries (or anywhere in a word longer than the width).
    PdfParagraph set(const std::string& text, const PdfTextStyle& style, double width);
    PdfParagraph set(const QString& text, const PdfTextStyle& style, double width);
    // Keeps a paragraph set in the style to its first lines: at most `maxLines` of them and at
    // most `maxHeight` points, the first line always. When lines are left out, the last one kept
    // ends in "…" within the width.
    void cut(PdfParagraph& paragraph, const PdfTextStyle& style, double width, int maxLines,
             double maxHeight = 1e9);
    // The width of the text on one line.
    double naturalWidth(const QString& text, const PdfTextStyle& style);
    // The height of one line of the style's font.
    double lineHeight(const PdfTextStyle& style);

private:
    struct Face {
        PdfFace face;
        double size;
        QFontMetricsF metrics;
    };
    void setLine(const QString& line, int font, double width, PdfParagraph& out);

    QStringList families_;
    QStringList boldFamilies_;
    QImage device_; // only its resolution is used
    std::vector<QFont> fonts_;
    std::vector<Face> faces_;
};

// The text of a document as it is drawn. Parts joined by " · " are isolated from one another
// where the text holds right-to-left script, so that a phone number after an Arabic name keeps
// its own order.
QString document_text(const std::string& text);

} // namespace tessaly
