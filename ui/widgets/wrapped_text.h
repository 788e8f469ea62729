#pragma once

#include <QFont>
#include <QSizeF>
#include <QString>
#include <QTextLayout>
#include <memory>
#include <vector>

class QPainter;

namespace tessaly {

// Text broken into lines for a width, at most maxLines of them (0: no limit); when the text
// does not fit, its last line ends in an ellipsis. Lines take the height their fonts need, so
// Arabic set in the fallback font gets room for its taller glyphs.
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
    void draw(QPainter& painter, const QPointF& topLeft) const;

private:
    std::unique_ptr<QTextLayout> body_;
    int bodyLines_ = 0;
    std::unique_ptr<QTextLayout> last_; // the elided last line, when the text was cut
    QSizeF size_;
    int lineCount_ = 0;
    bool elided_ = false;
};

// Width of the text on one line, without wrapping.
qreal natural_text_width(const QString& text, const QFont& font);

} // namespace tessaly
