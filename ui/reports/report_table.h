#pragma once

#include "records/definition.h"

#include <QFont>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <vector>

class QScrollArea;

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

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void measure();
    std::vector<int> columnWidths() const;
    QFont font(bool bold) const;

    ReportGridData data_;
    std::vector<int> natural_;
    int rowHeight_ = 44;
    QPointer<QWidget> clipTo_;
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
