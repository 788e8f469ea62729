/*
 * Breaks a text into lines once, in the constructor, and draws the result as often as asked. Lines
 * that fit stay in body_; when maxLines cuts the text, the final line is a second layout, last_,
 * holding the rest with an ellipsis. size() covers both, so a caller that measures and paints with
 * the same arguments gets matching results. The free functions below settle line breaks, direction
 * and unwrapped width.
 */
#include "ui/widgets/wrapped_text.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QStyle>
#include <QTextLine>
#include <QTextOption>
#include <algorithm>

namespace tessaly {

namespace {
// Every line break as stored (\n, \r\n, \r, U+2028, U+2029) replaced by the given character.
QString breaks_as(const QString& text, QChar with) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator) {
            // "\r\n" is one break: "a\r\nb" becomes "a b" with a single space.
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += with;
        } else {
            out += c;
        }
    }
    return out;
}

QTextOption option_for(const QString& text, Qt::Alignment alignment, Qt::LayoutDirection direction) {
    // The alignment follows the layout's direction and the reading order follows the text's own,
    // so Arabic text in a left-to-right layout still starts at the left when aligned to the
    // leading edge.
    QTextOption option(QStyle::visualAlignment(direction, alignment & Qt::AlignHorizontal_Mask));
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setTextDirection(text_direction(text));
    return option;
}
} // namespace

WrappedText::WrappedText(const QString& stored, const QFont& font, qreal width, int maxLines,
                         Qt::Alignment alignment, Qt::LayoutDirection direction) {
    // Qt's layout draws "\n" as nothing and breaks a line only at U+2028.
    const QString text = maxLines == 1 ? one_line(stored) : breaks_as(stored, QChar::LineSeparator);
    width = std::max<qreal>(width, 1);
    QTextOption option = option_for(text, alignment, direction);
    body_ = std::make_unique<QTextLayout>(text, font);
    body_->setTextOption(option);
    body_->setCacheEnabled(true);
    qreal y = 0;
    qreal widest = 0;
    int cutAt = -1;
    body_->beginLayout();
    for (;;) {
        QTextLine line = body_->createLine();
        if (!line.isValid()) break;
        line.setLineWidth(width);
        bool more = line.textStart() + line.textLength() < text.size();
        // With maxLines = 3 this looks at the third line, when bodyLines_ is 2. If that line
        // starts at 40 and takes 20 of 75 characters, 60 < 75 means more follows, so cutAt is 40.
        // The line stays in body_ uncounted, and draw() skips it by stopping at bodyLines_.
        if (maxLines > 0 && bodyLines_ == maxLines - 1 && more) {
            cutAt = line.textStart();
            break;
        }
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, line.naturalTextWidth());
        ++bodyLines_;
    }
    body_->endLayout();
    if (cutAt >= 0) {
        // The rest runs to the end of the text, later paragraphs included, so its breaks become
        // spaces before it is cut to the width.
        QString rest = one_line(text.mid(cutAt));
        QString shown = QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
        QTextOption single = option;
        single.setWrapMode(QTextOption::NoWrap);
        last_ = std::make_unique<QTextLayout>(shown, font);
        last_->setTextOption(single);
        last_->beginLayout();
        QTextLine line = last_->createLine();
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
        widest = std::max(widest, std::min(line.naturalTextWidth(), width));
        last_->endLayout();
        elided_ = true;
    }
    lineCount_ = bodyLines_ + (last_ ? 1 : 0);
    size_ = QSizeF(widest, y);
}

void WrappedText::draw(QPainter& painter, const QPointF& topLeft) const {
    for (int i = 0; i < bodyLines_; ++i)
        body_->lineAt(i).draw(&painter, topLeft);
    if (last_) last_->lineAt(0).draw(&painter, topLeft);
}

Qt::LayoutDirection text_direction(const QString& text) {
    return text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
}

QString isolated(const QString& text) {
    return QChar(0x2068) + text + QChar(0x2069);
}

// In a right-to-left application each part is isolated, so a Latin name or a number keeps its own
// inner order without disturbing its neighbours.
QString join_parts(const QStringList& parts, const QString& separator) {
    if (!QGuiApplication::isRightToLeft()) return parts.join(separator);
    QStringList runs;
    for (const QString& part : parts)
        runs << isolated(part);
    // A right-to-left mark first: the parts follow one another from the right.
    return QChar(0x200F) + runs.join(separator);
}

QString one_line(const QString& text) {
    return breaks_as(text, u' ');
}

// Breaks count as spaces, so "ab\ncd" measures as "ab cd", not as its longer line.
qreal natural_text_width(const QString& text, const QFont& font) {
    QTextLayout layout(one_line(text), font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal widest = 0;
    // A line is laid out only once it has a width; a wide one holds the whole text.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(1e6);
        widest = std::max(widest, line.naturalTextWidth());
    }
    layout.endLayout();
    return widest;
}

} // namespace tessaly
