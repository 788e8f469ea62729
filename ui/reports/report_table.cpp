/*
 * Turns a report's result into cell texts, measures them and paints them as rows inside a card.
 * ReportTable gets the texts from gridData, puts a ReportGrid holding them into a scroll area that
 * moves sideways only, and fits that area to the grid's full height, leaving vertical scrolling to
 * the page. Painting, key scrolling and size hints all rest on the column widths and row height
 * that measure() stores, so it must run before them and again when the font changes.
 */
#include "ui/reports/report_table.h"

#include "exchange/report_document.h"
#include "records/app_controller.h"
#include "records/translation.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/card.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/text_view.h"

#include <QEvent>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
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
// The floor for a whole column, padding included: 48 less 16 on either side leaves 16 pixels for
// text.
constexpr int minColumn = 48;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

// Characters whose advance in a line is their own: no joining, no combining, no reordering.
bool stands_alone(char16_t c) {
    // Combining marks begin at U+0300. An "é" stored as one unit passes here, while "e" followed
    // by U+0301 sends its whole text to full shaping.
    if (c < 0x0300)
        return c >= 0x20 && c != 0xAD; // Latin to the spacing modifiers; not controls or soft hyphens
    if (c >= 0x0370 && c < 0x0483) return true; // Greek, Cyrillic
    // U+0483 to U+0489 are combining Cyrillic marks, hence the gap after the range before.
    if (c >= 0x048A && c < 0x0530) return true;
    if (c >= 0x1E00 && c < 0x2000) return true; // Latin (Vietnamese) and Greek extended
    // Left out on either side are zero-width joiners and direction marks (up to U+200F) and line
    // separators and embedding controls (from U+2028), which affect their neighbours.
    if (c >= 0x2010 && c < 0x2028) return true; // dashes, quotes, bullets, ellipsis
    if (c >= 0x20A0 && c < 0x20C0) return true; // currency signs
    if (c >= 0x3000 && c < 0xA000) return true; // CJK punctuation, kana, Han
    if (c >= 0xAC00 && c < 0xD7A4) return true; // Hangul syllables
    // Surrogates end up false here, so a text with an emoji is shaped whole instead of being
    // measured half a character at a time.
    return c >= 0xFF01 && c < 0xFF61;           // full-width forms
}

// The grid's focus ring, around the card and above all in it: it shows on the card's edges
// whichever part of a long table is in view.
class FocusRingOverlay : public QWidget {
public:
    // The card owns the overlay. Create it after the card's other children: raise() lifts it above
    // the siblings that exist at that moment.
    FocusRingOverlay(QWidget* card, const QWidget* focusOf)
        : QWidget(card)
        , of_(focusOf) {
        // The overlay covers the whole card and would otherwise catch the clicks and wheel turns
        // meant for the grid and its scroll bar.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        card->installEventFilter(this);
        setGeometry(card->rect());
        raise();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // No layout manages the overlay, so it follows the card's size by hand. Returning false
        // lets the card still handle its own resize.
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return false;
    }
    void paintEvent(QPaintEvent*) override {
        if (!of_) return;
        QPainter painter(this);
        paint_focus_ring(painter, of_, QRectF(rect()), cardRadius);
    }

private:
    QPointer<const QWidget> of_;
};
} // namespace

// One slot for each of the 65536 UTF-16 units, half a megabyte where qreal is a double, so
// measure() keeps its two instances only while it runs.
TextWidths::TextWidths(const QFont& font)
    : font_(font)
    , advances_(0x10000, -1.0) {}

// Adds up advances until a character can't stand alone; then the partial sum is dropped and the
// whole text is measured at once, since shaping may change its neighbours too. An empty text gives
// 0.
qreal TextWidths::width(const QString& text) {
    QFontMetricsF metrics(font_);
    qreal sum = 0;
    for (QChar c : text) {
        if (!stands_alone(c.unicode())) return metrics.horizontalAdvance(text);
        qreal& advance = advances_[c.unicode()];
        // Measured on first use, so a digit that recurs in thousands of cells costs one
        // measurement.
        if (advance < 0) advance = metrics.horizontalAdvance(c);
        sum += advance;
    }
    return sum;
}

ReportGridData ReportTable::gridData(const AppController& controller, const ReportResult& result) {
    ReportGridData data;
    for (std::size_t c = 0; c < result.header.size(); ++c) {
        data.headings.push_back(qs(translate(result.header[c])));
        data.numeric.push_back(is_numeric_report_column(result, c));
    }
    // Goes by the header and not by the row's own cells, so that each row has exactly one text per
    // heading.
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
    // The total row must stay last: measure() and paintEvent() recognise it by hasTotalRow and its
    // position alone.
    if (result.totalRow) {
        data.rows.push_back(row(*result.totalRow));
        data.hasTotalRow = true;
    }
    return data;
}

ReportGrid::ReportGrid(ReportGridData data, QWidget* parent)
    : QWidget(parent)
    , data_(std::move(data)) {
    // The height is set exactly by measure(); spare width is welcome, as columnWidths() shares it
    // out.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
    measure();
}

QFont ReportGrid::font(bool bold) const {
    return text_font(theme_of(this), TextStyle::body, bold ? QFont::Bold : QFont::Normal);
}

void ReportGrid::measure() {
    TextWidths normal(font(false));
    TextWidths bold(font(true));
    double line = std::max(QFontMetricsF(font(false)).height(), QFontMetricsF(font(true)).height());
    // Starting again from zero lets columns become narrower when the font gets smaller.
    natural_.assign(data_.headings.size(), 0);
    auto take = [&](const std::vector<QString>& texts, TextWidths& widths) {
        for (std::size_t c = 0; c < texts.size() && c < natural_.size(); ++c) {
            if (texts[c].isEmpty()) continue;
            natural_[c] = std::max(natural_[c], int(std::ceil(widths.width(texts[c]))));
        }
    };
    take(data_.headings, bold);
    // The total row is measured in bold because it is painted in bold; the normal font could give
    // it too little room.
    for (std::size_t r = 0; r < data_.rows.size(); ++r)
        take(data_.rows[r], data_.hasTotalRow && r + 1 == data_.rows.size() ? bold : normal);
    // A text 61.2 wide counts as 62 and makes a column of 62 + 32 = 94; one 10 wide would make 42
    // and is raised to 48.
    for (int& w : natural_)
        w = std::max(minColumn, w + 2 * padAcross);
    // Naskh stands taller than Public Sans: every row has room for it, so rows don't change
    // height with the language or a customer's name.
    QFont naskh = font(false);
    naskh.setFamilies({"Noto Naskh Arabic"});
    line = std::max(line, QFontMetricsF(naskh).height());
    rowHeight_ = int(std::ceil(line)) + 2 * padDown;
    // The heading adds one row: ten data rows at 44 pixels give 11 * 44 = 484.
    setFixedHeight(rowHeight_ * int(data_.rows.size() + 1));
    updateGeometry();
}

int ReportGrid::naturalWidth() const {
    return std::accumulate(natural_.begin(), natural_.end(), 0);
}

QSize ReportGrid::sizeHint() const {
    return {naturalWidth(), rowHeight_ * int(data_.rows.size() + 1)};
}

// The natural widths, stretched when the grid is wider than their sum but never squeezed when it
// is narrower.
std::vector<int> ReportGrid::columnWidths() const {
    std::vector<int> widths = natural_;
    int total = naturalWidth();
    int extra = width() - total;
    if (extra > 0 && total > 0) {
        // Room to spare goes to the columns in proportion to their width.
        int given = 0;
        // The last column takes what rounding down left over, so the widths fill the grid exactly.
        // Natural widths 100 and 200 in a grid of 401 leave 101 extra: the first gets 33, the last
        // 68, making 133 + 268 = 401.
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
    // An unknown column gives a null rectangle.
    if (column < 0 || column >= int(widths.size())) return {};
    int x = std::accumulate(widths.begin(), widths.begin() + column, 0);
    QRect r(x, 0, widths[std::size_t(column)], height());
    // QRect::right() is the last pixel inside, hence the 1. In a grid of 401, a first column 133
    // wide ends at 132 and moves to 401 - 132 - 1 = 268, flush with the right edge.
    if (layoutDirection() == Qt::RightToLeft) r.moveLeft(width() - r.right() - 1);
    return r;
}

// Looks for the area whose content is this very grid, so that the page's scroll area further up is
// not mistaken for it. Gives null while the grid is in no such area.
QScrollBar* ReportGrid::sidewaysBar() const {
    for (QWidget* p = parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p); area && area->widget() == this)
            return area->horizontalScrollBar();
    return nullptr;
}

QVariant ReportGrid::inputMethodQuery(Qt::InputMethodQuery query) const {
    // QScrollArea::ensureWidgetVisible() aims at this rectangle. Given the whole of a grid taller
    // than the view, it would move the page although part of the table already shows.
    if (query != Qt::ImCursorRectangle) return QWidget::inputMethodQuery(query);
    // A row's height at the top of what shows; the heading row when none of the grid does.
    const QRect shown = visibleRegion().boundingRect();
    if (shown.isEmpty()) return QRect(0, 0, std::min(width(), 1), rowHeight_);
    return QRect(shown.left(), shown.top(), shown.width(), std::min(shown.height(), rowHeight_));
}

// Keys handled here are accepted even when the bar is missing or at its end, so they don't travel
// on to the parent.
void ReportGrid::keyPressEvent(QKeyEvent* event) {
    QScrollArea* page = vertical_scroll_area_of(this);
    QScrollBar* down = page ? page->verticalScrollBar() : nullptr;
    QScrollBar* across = sidewaysBar();
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (down) down->setValue(down->value() + (event->key() == Qt::Key_Down ? rowHeight_ : -rowHeight_));
        break;
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        if (down)
            down->triggerAction(event->key() == Qt::Key_PageDown ? QAbstractSlider::SliderPageStepAdd
                                                                 : QAbstractSlider::SliderPageStepSub);
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (down)
            down->triggerAction(event->key() == Qt::Key_End ? QAbstractSlider::SliderToMaximum
                                                            : QAbstractSlider::SliderToMinimum);
        break;
    // In right-to-left layouts the keys swap: Right compares true with true and steps back, Left
    // compares false with true and steps forward.
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The bar counts from the start edge: to the right in left-to-right languages.
        if (across)
            across->triggerAction((event->key() == Qt::Key_Right) != rtl
                                      ? QAbstractSlider::SliderSingleStepAdd
                                      : QAbstractSlider::SliderSingleStepSub);
        break;
    default:
        QWidget::keyPressEvent(event); // Esc and the rest go to the page
        return;
    }
    event->accept();
}

void ReportGrid::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // The table comes into view when the focus arrives while it is scrolled out of it.
    if (event->reason() != Qt::MouseFocusReason && visibleRegion().isEmpty())
        if (QScrollArea* page = vertical_scroll_area_of(this)) page->ensureWidgetVisible(this);
    if (clipTo_) clipTo_->update(); // its focus ring
}

void ReportGrid::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    // The ring is painted by an overlay in the card, so updating the grid alone would leave parts
    // of it standing.
    if (clipTo_) clipTo_->update();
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
        // The outline is in the grid's coordinates and moves against the scrolling: 50 pixels
        // sideways put the card's left edge at x = 49, given its layout's margin of 1. mapFrom()
        // needs the card to be an ancestor of the grid.
        QPainterPath outline;
        outline.addRoundedRect(
            QRectF(mapFrom(card, QPoint(0, 0)), QSizeF(card->size())).adjusted(1, 1, -1, -1), cardRadius - 1,
            cardRadius - 1);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setClipPath(outline);
    }
    // Fetched once per paint, because each columnRect() call works out all widths again.
    std::vector<QRect> columns;
    for (int c = 0; c < int(data_.headings.size()); ++c)
        columns.push_back(columnRect(c));
    QColor divider = with_opacity(theme.scheme.outlineVariant, 0.7);
    int rows = int(data_.rows.size()) + 1; // the heading row first
    // With rows of 44 pixels, a rectangle from y = 100 to 299 needs rows 2 to 6. The limits keep
    // the indexes within the existing rows.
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
            // This turns leading and trailing into left or right, and AlignAbsolute below stops
            // drawText from mirroring them a second time: numbers in a right-to-left layout stand
            // on the left.
            Qt::Alignment align = QStyle::visualAlignment(
                layoutDirection(), data_.numeric[c] ? Qt::AlignTrailing : Qt::AlignLeading);
            // Each cell in its own direction, so that a date or a phone number keeps its order
            // in right-to-left languages and an Arabic name its own in left-to-right ones.
            int direction = texts[c].isRightToLeft() ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight;
            // Summed widths leave out kerning, so a text may be slightly wider than its cell;
            // without clipping it runs into the padding instead of losing an edge.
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
    // This branch leaves grid_ and scroll_ null, which fitHeight() checks for.
    if (result.rows.empty()) {
        empty_ = new TextView(qs(translate("Nothing to show yet.")), TextStyle::body, this);
        empty_->setColour(ColourRole::muted);
        layout->addWidget(empty_);
        return;
    }
    auto* card = new Card(this);
    auto* inside = new QVBoxLayout(card);
    // Matches the pixel by which the grid's clip outline is inset, and the 2 that fitHeight()
    // takes off the width.
    inside->setContentsMargins(1, 1, 1, 1);
    scroll_ = new QScrollArea(card);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->viewport()->setAutoFillBackground(false);
    scroll_->setStyleSheet("QScrollArea { background: transparent; }");
    grid_ = new ReportGrid(gridData(controller, result));
    // The resizable scroll area stretches the grid to fill the viewport; this minimum stops it
    // from squeezing the columns, and makes the sideways bar appear instead.
    grid_->setMinimumWidth(grid_->naturalWidth());
    scroll_->setWidget(grid_);
    // Must follow setWidget(), which turns the background filling on.
    grid_->setAutoFillBackground(false); // the card's surface shows through
    grid_->clipTo(card);
    inside->addWidget(scroll_);
    new FocusRingOverlay(card, grid_);
    layout->addWidget(card);
    fitHeight();
}

// The viewport's width can lag behind the table's own until the layouts have run, so the bar
// counts only when the grid is too wide for both. width() - 2 is the room inside the card's
// margins.
void ReportTable::fitHeight() {
    if (!scroll_) return;
    // The whole table shows, and the page scrolls it up and down; only sideways does it scroll itself.
    bool sideways =
        grid_->naturalWidth() > scroll_->viewport()->width() && grid_->naturalWidth() > width() - 2;
    int bar = sideways ? scroll_->horizontalScrollBar()->sizeHint().height() : 0;
    // The bar takes its height from the viewport, and vertical scrolling is off here, so without
    // the addition it would hide the bottom of the last row.
    scroll_->setFixedHeight(grid_->height() + bar);
}

void ReportTable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A new width can bring the sideways bar or take it away.
    fitHeight();
}

} // namespace tessaly
