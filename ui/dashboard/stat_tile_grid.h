#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <optional>
#include <vector>

namespace tessaly {

// One figure of the dashboard; label and value are already translated and formatted.
struct StatTile {
    QString label;
    QString value;
    std::optional<QColor> colour;
};

// The dashboard's figures as cards of equal width flowing in rows: 4 columns on a grid wider than
// 700 when the number of tiles is a multiple of 4, else 3; 2 columns on narrower grids.
class StatTileGrid : public QWidget {
public:
    explicit StatTileGrid(std::vector<StatTile> tiles, QWidget* parent = nullptr);

    static int columnsFor(int width, std::size_t tileCount);
    static constexpr int gap = 8;

    const std::vector<QWidget*>& tileViews() const { return views_; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // Places the tiles for the width; gives the height they take.
    int arrange(int width, bool apply) const;

    std::vector<QWidget*> views_;
};

} // namespace tessaly
