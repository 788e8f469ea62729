#pragma once

#include "records/definition.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QScrollArea;
class QScrollBar;

namespace tessaly {

class AppController;
class TextView;

// The cells of a report as the screen shows them: headings translated, cell texts formatted,
// one per heading, and which columns hold numbers.
struct ReportGridData {
    std::vector<QString> headings;
    std::vector<std::vector<QString>> rows; // the body rows, then the total row
    bool hasTotalRow = false;
    std::vector<bool> numeric;
};

// The rows of a report's table, painted by hand so that only the rows in view are drawn: the
// heading row and the total row in bold, numeric columns at the end edge, one line between rows.
// It stands at its full height in the page, which scrolls it; it takes the focus, and the keys
// scroll the page (the arrows by a row, Page Up and Down by a page, Home and End to either end)
// and, when the table is wider than the page, the table sideways.
class ReportGrid : public QWidget {
public:
    ReportGrid(ReportGridData data, QWidget* parent = nullptr);

    const ReportGridData& data() const { return data_; }
    // The widest the columns need, and the height of all rows.
    int naturalWidth() const;
    int rowHeight() const { return rowHeight_; }
    // Where a column lies at the current width, mirrored in right-to-left layouts.
    QRect columnRect(int column) const;
    // Keeps what it paints inside that widget's rounded corners (the card around it).
    void clipTo(QWidget* card) { clipTo_ = card; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // The part the user sees, so that the page keeps its place when the focus comes here.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    // The table's own bar that scrolls the grid sideways.
    QScrollBar* sidewaysBar() const;
    void measure();
    std::vector<int> columnWidths() const;
    QFont font(bool bold) const;

    ReportGridData data_;
    std::vector<int> natural_;
    int rowHeight_ = 44;
    QPointer<QWidget> clipTo_;
};

// The widths of many short texts in one font, from the advances of their characters where those
// stand on their own (Latin, Greek, Cyrillic, digits, Han, kana, Hangul), shaped in full where
// they join or combine (Arabic, the Indic scripts, combining marks). Shaping each of a large
// report's cells took most of the time its page took to open. Kerning is left out: it moves a
// text by a pixel or so, which a cell's padding takes.
class TextWidths {
public:
    explicit TextWidths(const QFont& font);
    qreal width(const QString& text);

private:
    QFont font_;
    std::vector<qreal> advances_; // by UTF-16 unit; negative until measured
};

// A report's result: "Nothing to show yet." when it has no rows, else its table in a card that
// scrolls sideways when it is wider than the page. Its rows don't react to taps.
class ReportTable : public QWidget {
public:
    ReportTable(const AppController& controller, const ReportResult& result, QWidget* parent = nullptr);

    // Nothing while the result has rows.
    const TextView* emptyText() const { return empty_; }
    // Nothing while the result has no rows.
    ReportGrid* grid() const { return grid_; }
    QScrollArea* scroller() const { return scroll_; }

    static ReportGridData gridData(const AppController& controller, const ReportResult& result);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    TextView* empty_ = nullptr;
    ReportGrid* grid_ = nullptr;
    QScrollArea* scroll_ = nullptr;
};

} // namespace tessaly
