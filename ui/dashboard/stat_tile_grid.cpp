/*
 * Lays out and paints the dashboard's figures. arrange() serves both measuring and placing: the
 * size functions call it without applying anything, while a resize or a change of direction
 * applies the same calculation to the tiles. A tile reports the height it needs for a width, and
 * the grid gives a whole row the height of its tallest tile. Measuring and painting build their
 * texts through the same helpers, so a change of font or padding has to reach both.
 */
#include "ui/dashboard/stat_tile_grid.h"

#include "ui/theme/app_theme.h"
#include "ui/widgets/wrapped_text.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace tessaly {

namespace {
constexpr int padding = 12;
constexpr int labelValueGap = 4;

// One tile: a card with the label (at most 2 lines) over the value, which shrinks as a whole
// to fit the tile when it is too long and is never enlarged.
class StatTileView : public QWidget {
public:
    StatTileView(StatTile tile, QWidget* parent)
        : QWidget(parent)
        , tile_(std::move(tile)) {
        // The label is painted and not held by a child widget, so accessibility tools learn it
        // from this name.
        setAccessibleName(tile_.label);
    }

    const StatTile& tile() const { return tile_; }

    // The width matters only for wrapping the label. A label 32 high and a value line of 28 give
    // 32 + 4 + 28 + 24 = 88. The value counts at its full line height even when it is painted
    // smaller, so shrinking does not change the row.
    int heightFor(int width) const {
        return int(std::ceil(label(width).size().height() + labelValueGap + valueLineHeight())) + 2 * padding;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const AppTheme& theme = theme_of(this);
        QPainter painter(this);
        paint_card(painter, rect(), theme);
        WrappedText labelText = label(width());
        painter.setPen(theme.scheme.onSurfaceVariant);
        labelText.draw(painter, QPointF(padding, padding));

        QFont font = valueFont();
        qreal available = width() - 2 * padding;
        qreal natural = natural_text_width(tile_.value, font);
        // In a tile 174 wide 150 remain between the paddings, so a value 200 wide is scaled by
        // 0.75; one of 100 keeps the scale 1.
        qreal scale = natural > available ? available / natural : 1.0;
        qreal top = padding + labelText.size().height() + labelValueGap;
        bool rtl = layoutDirection() == Qt::RightToLeft;
        painter.save();
        // Shrunk from the start edge, centred on the value's line.
        qreal lineHeight = valueLineHeight();
        qreal originX = rtl ? width() - padding : padding;
        painter.translate(originX, top + lineHeight / 2);
        painter.scale(scale, scale);
        // One unit wider than measured, so that rounding cannot leave the line too narrow for its
        // own text.
        WrappedText value(tile_.value, font, natural + 1, 1, Qt::AlignLeading, layoutDirection());
        painter.setPen(tile_.colour ? *tile_.colour : theme.scheme.onSurface);
        // The origin now lies on the start edge at the middle of the line. Right to left, the text
        // box has to begin its whole width to the left for its right edge to meet that origin.
        value.draw(painter, QPointF(rtl ? -(natural + 1) : 0, -value.size().height() / 2));
        painter.restore();
    }

private:
    QFont valueFont() const { return text_font(theme_of(this), TextStyle::title, QFont::Bold); }
    // The huge width keeps the value on one line whatever its length, so the height depends on the
    // font and not on the tile.
    qreal valueLineHeight() const {
        return WrappedText(tile_.value, valueFont(), 1e6, 1, Qt::AlignLeading, layoutDirection())
            .size()
            .height();
    }
    WrappedText label(int width) const {
        return WrappedText(tile_.label, text_font(theme_of(this), TextStyle::label), width - 2 * padding, 2,
                           Qt::AlignLeading, layoutDirection());
    }

    StatTile tile_;
};
} // namespace

StatTileGrid::StatTileGrid(std::vector<StatTile> tiles, QWidget* parent)
    : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    for (StatTile& tile : tiles)
        views_.push_back(new StatTileView(std::move(tile), this));
}

// At a width of 800, 8 tiles get 4 columns and 6 tiles get 3; at exactly 700 both get 2.
int StatTileGrid::columnsFor(int width, std::size_t tileCount) {
    if (width > 700) return tileCount % 4 == 0 ? 4 : 3;
    return 2;
}

int StatTileGrid::arrange(int width, bool apply) const {
    if (views_.empty()) return 0;
    int columns = columnsFor(width, views_.size());
    // Kept as a fraction so that rounding errors do not add up. At 720 with 3 columns it is
    // 234.67, and rounding each edge gives the spans 0 to 235, 243 to 477 and 485 to 720, which
    // end exactly at the grid's edge.
    double tileWidth = (width - (columns - 1) * gap) / double(columns);
    bool rtl = layoutDirection() == Qt::RightToLeft;
    int y = 0;
    for (std::size_t rowStart = 0; rowStart < views_.size(); rowStart += columns) {
        std::size_t rowEnd = std::min(views_.size(), rowStart + columns);
        int rowHeight = 0;
        // Measured at the width rounded down, the narrowest that a placed tile can get, so the
        // label still fits if it wraps there.
        for (std::size_t i = rowStart; i < rowEnd; ++i)
            rowHeight = std::max(rowHeight, static_cast<StatTileView*>(views_[i])->heightFor(int(tileWidth)));
        if (apply) {
            for (std::size_t i = rowStart; i < rowEnd; ++i) {
                int column = int(i - rowStart);
                int left = int(std::lround(column * (tileWidth + gap)));
                int right = int(std::lround(column * (tileWidth + gap) + tileWidth));
                QRect r(left, y, right - left, rowHeight);
                // Mirrors the tile within the grid. QRect::right() is one less than left plus
                // width, hence the 1: at 720 the span 0 to 235 moves to 720 - 234 - 1 = 485.
                if (rtl) r.moveLeft(width - r.right() - 1);
                views_[i]->setGeometry(r);
            }
        }
        y += rowHeight + (rowEnd < views_.size() ? gap : 0);
    }
    return y;
}

int StatTileGrid::heightForWidth(int width) const {
    return arrange(width, false);
}

// At 720 the grid is over the limit of 700, so the preferred height is that of the wide
// arrangement.
QSize StatTileGrid::sizeHint() const {
    return {720, heightForWidth(720)};
}

QSize StatTileGrid::minimumSizeHint() const {
    return {200, heightForWidth(200)};
}

void StatTileGrid::resizeEvent(QResizeEvent* event) {
    arrange(width(), true);
    QWidget::resizeEvent(event);
}

void StatTileGrid::changeEvent(QEvent* event) {
    // A change of direction brings no resize, so the tiles would stay unmirrored without this.
    if (event->type() == QEvent::LayoutDirectionChange) arrange(width(), true);
    QWidget::changeEvent(event);
}

} // namespace tessaly
