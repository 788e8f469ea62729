#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <memory>
#include <vector>

class QPainter;

namespace tessaly {

// Text broken into lines for a width, at most maxLines of them (0: no limit); when the text
// does not fit, its last line ends in an ellipsis. A line break in the text starts a new line,
// except in a text of one line, where it reads as a space. Lines take the height their fonts
// need, so Arabic set in the fallback font gets room for its taller glyphs.
class WrappedText {
public:
    WrappedText(const QString& text, const QFont& font, qreal width, int maxLines, Qt::Alignment alignment,
                Qt::LayoutDirection direction);
    WrappedText(WrappedText&&) noexcept = default;
    WrappedText& operator=(WrappedText&&) noexcept = default;

    // Width of the longest line and the height of all lines.
    QSizeF size() const { return size_; }
    int lineCount() const { return lineCount_; }
    bool elided() const { return elided_; }

    // Draws with the painter's pen, the first line's top at topLeft, aligned within the width.
    // The text runs in its own direction (text_direction); `direction`, the page's, sets the side.
    void draw(QPainter& painter, const QPointF& topLeft) const;
    // The lines before any elided last one, for finding where a character stands.
    const QTextLayout& body() const { return *body_; }

private:
    std::unique_ptr<QTextLayout> body_;
    int bodyLines_ = 0;
    std::unique_ptr<QTextLayout> last_; // the elided last line, when the text was cut
    QSizeF size_;
    int lineCount_ = 0;
    bool elided_ = false;
};

// The direction a text is laid out in, from its first strong character outside isolates: right
// to left for Arabic and Urdu, left to right for any other text and for one with no letters
// (a phone number, an amount), whatever the page's direction. The page's direction decides
// only on which side the text stands.
Qt::LayoutDirection text_direction(const QString& text);

// The text as a run of its own inside a sentence (U+2068 … U+2069), so that its order holds
// whatever the sentence's direction.
QString isolated(const QString& text);

// The parts joined by the separator; when the application lays out from right to left, each part
// is isolated and they follow one another from the right.
QString join_parts(const QStringList& parts, const QString& separator);

// The text on one line: each line break in it (\n, \r\n, \r, U+2028, U+2029) reads as a space.
QString one_line(const QString& text);

// Width of the text on one line, without wrapping.
qreal natural_text_width(const QString& text, const QFont& font);

} // namespace tessaly
