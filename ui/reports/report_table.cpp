#include "ui/reports/report_table.h"

#include "exchange/report_document.h"
#include "records/app_controller.h"
#include "records/translation.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/card.h"
#include "ui/widgets/text_view.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <numeric>

namespace tessaly {

namespace {
constexpr int padAcross = 16;
constexpr int padDown = 12;
constexpr int minColumn = 48;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}
} // namespace

ReportGridData ReportTable::gridData(const AppController& controller, const ReportResult& result) {
    ReportGridData data;
    for (std::size_t c = 0; c < result.header.size(); ++c) {
        data.headings.push_back(qs(translate(result.header[c])));
        data.numeric.push_back(is_numeric_report_column(result, c));
    }
    auto row = [&](const CellRow& cells) {
        std::vector<QString> out;
        out.reserve(result.header.size());
        for (std::size_t c = 0; c < result.header.size(); ++c)
            out.push_back(qs(report_cell_text(controller, result, cells, c)));
        return out;
    };
    data.rows.reserve(result.rows.size() + 1);
    for (const CellRow& cells : result.rows)
        data.rows.push_back(row(cells));
    if (result.totalRow) {
        data.rows.push_back(row(*result.totalRow));
        data.hasTotalRow = true;
    }
    return data;
}

ReportGrid::ReportGrid(ReportGridData data, QWidget* parent)
    : QWidget(parent)
    , data_(std::move(data)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    measure();
}

QFont ReportGrid::font(bool bold) const {
    return text_font(theme_of(this), TextStyle::body, bold ? QFont::Bold : QFont::Normal);
}

void ReportGrid::measure() {
    QFontMetricsF normal(font(false));
    QFontMetricsF bold(font(true));
    double line = std::max(normal.height(), bold.height());
    natural_.assign(data_.headings.size(), 0);
    auto take = [&](const std::vector<QString>& texts, const QFontMetricsF& metrics) {
        for (std::size_t c = 0; c < texts.size() && c < natural_.size(); ++c) {
            if (texts[c].isEmpty()) continue;
            natural_[c] = std::max(natural_[c], int(std::ceil(metrics.horizontalAdvance(texts[c]))));
        }
    };
    take(data_.headings, bold);
    for (std::size_t r = 0; r < data_.rows.size(); ++r)
        take(data_.rows[r], data_.hasTotalRow && r + 1 == data_.rows.size() ? bold : normal);
    for (int& w : natural_)
        w = std::max(minColumn, w + 2 * padAcross);
    // Naskh stands taller than Public Sans: every row has room for it, so rows don't change
    // height with the language or a customer's name.
    QFont naskh = font(false);
    naskh.setFamilies({"Noto Naskh Arabic"});
    line = std::max(line, QFontMetricsF(naskh).height());
    rowHeight_ = int(std::ceil(line)) + 2 * padDown;
    setFixedHeight(rowHeight_ * int(data_.rows.size() + 1));
    updateGeometry();
}

int ReportGrid::naturalWidth() const {
    return std::accumulate(natural_.begin(), natural_.end(), 0);
}

QSize ReportGrid::sizeHint() const {
    return {naturalWidth(), rowHeight_ * int(data_.rows.size() + 1)};
}

std::vector<int> ReportGrid::columnWidths() const {
    std::vector<int> widths = natural_;
    int total = naturalWidth();
    int extra = width() - total;
    if (extra > 0 && total > 0) {
        // Room to spare goes to the columns in proportion to their width.
        int given = 0;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            int add =
                c + 1 == widths.size() ? extra - given : int(std::floor(double(extra) * natural_[c] / total));
            widths[c] += add;
            given += add;
        }
    }
    return widths;
}

QRect ReportGrid::columnRect(int column) const {
    std::vector<int> widths = columnWidths();
    if (column < 0 || column >= int(widths.size())) return {};
    int x = std::accumulate(widths.begin(), widths.begin() + column, 0);
    QRect r(x, 0, widths[std::size_t(column)], height());
    if (layoutDirection() == Qt::RightToLeft) r.moveLeft(width() - r.right() - 1);
    return r;
}

void ReportGrid::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) measure();
}

void ReportGrid::paintEvent(QPaintEvent* event) {
    const AppTheme& theme = theme_of(this);
    QPainter painter(this);
    // The card's rounded corners stay round over the heading row.
    if (QWidget* card = clipTo_.data()) {
        QPainterPath outline;
        outline.addRoundedRect(
            QRectF(mapFrom(card, QPoint(0, 0)), QSizeF(card->size())).adjusted(1, 1, -1, -1), cardRadius - 1,
            cardRadius - 1);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(outline);
    }
    std::vector<QRect> columns;
    for (int c = 0; c < int(data_.headings.size()); ++c)
        columns.push_back(columnRect(c));
    QColor divider = with_opacity(theme.scheme.outlineVariant, 0.7);
    int rows = int(data_.rows.size()) + 1; // the heading row first
    int first = std::max(0, event->rect().top() / rowHeight_);
    int last = std::min(rows - 1, event->rect().bottom() / rowHeight_);
    QFont normal = font(false);
    QFont bold = font(true);
    for (int r = first; r <= last; ++r) {
        int top = r * rowHeight_;
        bool heading = r == 0;
        bool total = data_.hasTotalRow && r == rows - 1;
        const std::vector<QString>& texts = heading ? data_.headings : data_.rows[std::size_t(r - 1)];
        if (heading)
            painter.fillRect(QRect(0, top, width(), rowHeight_), with_opacity(theme.scheme.primary, 0.08));
        painter.setFont(heading || total ? bold : normal);
        painter.setPen(theme.scheme.onSurface);
        for (std::size_t c = 0; c < columns.size() && c < texts.size(); ++c) {
            QRect cell(columns[c].left() + padAcross, top, columns[c].width() - 2 * padAcross, rowHeight_);
            Qt::Alignment align = QStyle::visualAlignment(
                layoutDirection(), data_.numeric[c] ? Qt::AlignTrailing : Qt::AlignLeading);
            // Each cell in its own direction, so that a date or a phone number keeps its order
            // in right-to-left languages and an Arabic name its own in left-to-right ones.
            int direction = texts[c].isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
            painter.drawText(cell,
                             int(align | Qt::AlignAbsolute | Qt::AlignVCenter) | direction |
                                 Qt::TextSingleLine | Qt::TextDontClip,
                             texts[c]);
        }
        if (r < rows - 1) painter.fillRect(QRect(0, top + rowHeight_ - 1, width(), 1), divider);
    }
}

ReportTable::ReportTable(const AppController& controller, const ReportResult& result, QWidget* parent)
    : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (result.rows.empty()) {
        empty_ = new TextView(qs(translate("Nothing to show yet.")), TextStyle::body, this);
        empty_->setColour(ColourRole::muted);
        layout->addWidget(empty_);
        return;
    }
    auto* card = new Card(this);
    auto* inside = new QVBoxLayout(card);
    inside->setContentsMargins(1, 1, 1, 1);
    scroll_ = new QScrollArea(card);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet("QScrollArea { background: transparent; }");
    grid_ = new ReportGrid(gridData(controller, result));
    grid_->setMinimumWidth(grid_->naturalWidth());
    scroll_->setWidget(grid_);
    grid_->setAutoFillBackground(false); // the card's surface shows through
    grid_->clipTo(card);
    inside->addWidget(scroll_);
    layout->addWidget(card);
    fitHeight();
}

void ReportTable::fitHeight() {
    if (!scroll_) return;
    // The whole table shows, and the page scrolls it up and down; only sideways does it scroll itself.
    bool sideways =
        grid_->naturalWidth() > scroll_->viewport()->width() && grid_->naturalWidth() > width() - 2;
    int bar = sideways ? scroll_->horizontalScrollBar()->sizeHint().height() : 0;
    scroll_->setFixedHeight(grid_->height() + bar);
}

void ReportTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitHeight();
}

} // namespace tessaly
