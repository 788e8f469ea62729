/*
 * Turns a record into the texts of a list row, then measures and paints that row. record_row_of
 * reads the store once and leaves a RecordRow, which the later steps use without the record.
 * Measuring and painting both go through lay_out, so a height asked for beforehand agrees with
 * what is drawn at the same width. The layout is worked out left to right and mirrored only while
 * painting. RecordListTile wraps these functions in a widget and passes taps and keys on to the
 * hook shared by all rows.
 */
#include "ui/records/record_list_tile.h"

#include "records/app_controller.h"
#include "records/money_formatter.h"
#include "records/translation.h"
#include "ui/records/status_badge.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/wrapped_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace tessaly {

namespace {
constexpr int padAcross = 16;
constexpr int padDown = 12;
constexpr int markSize = 36;
constexpr int markIcon = 18;
constexpr int markGap = 14;
constexpr int trailingGap = 12;
constexpr int chevronSize = 24;
constexpr int titleSummaryGap = 2;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QFont title_font(const QWidget* context) {
    QFont f = text_font(theme_of(context), TextStyle::body, QFont::DemiBold);
    f.setPixelSize(15);
    return f;
}

QFont summary_font(const QWidget* context) {
    return text_font(theme_of(context), TextStyle::label);
}

// Translated at each layout and painting, so a badge follows a change of language even in a row
// built earlier.
QString badge_text(const RecordRow& row) {
    return row.badge ? qs(translate(row.badge->label)) : QString();
}

// Where each part of a row goes, in left-to-right coordinates from the row's origin.
struct RowLayout {
    QRectF mark;
    QRectF trailing;
    qreal textLeft = 0;
    qreal textWidth = 0;
    WrappedText title;
    std::optional<WrappedText> summary;
    qreal textTop = 0;
    int height = 0;
};

// The text gets what the mark, the trailing part and the gaps leave over. At width 360 with a
// chevron it starts at 16 + 36 + 14 = 66 and is 360 - 66 - 12 - 24 - 16 = 242 wide.
RowLayout lay_out(const RecordRow& row, int width, const QWidget* context, int summaryLines = 2) {
    Qt::LayoutDirection direction = context->layoutDirection();
    QSizeF trailing = row.badge ? StatusBadge::measure(badge_text(row), StatusBadge::font(context), direction)
                                : QSizeF(chevronSize, chevronSize);
    qreal textLeft = padAcross + markSize + markGap;
    // A narrow row or a wide badge could bring this to zero or below; the text is always given at
    // least 1.
    qreal textWidth = std::max<qreal>(1, width - textLeft - trailingGap - trailing.width() - padAcross);
    // The values follow the order of RowLayout's fields, so a field inserted there needs its place
    // here.
    RowLayout l{{},
                {},
                textLeft,
                textWidth,
                WrappedText(row.title, title_font(context), textWidth, 1, Qt::AlignLeading, direction),
                {},
                0,
                0};
    qreal textHeight = l.title.size().height();
    // An empty summary leaves the optional unset and adds no gap, which centres the title alone.
    if (!row.summary.isEmpty()) {
        l.summary.emplace(row.summary, summary_font(context), textWidth, summaryLines, Qt::AlignLeading,
                          direction);
        textHeight += titleSummaryGap + l.summary->size().height();
    }
    // The tallest of the three parts sets the height. With short texts the 36 of the mark decides,
    // giving 36 + 2 * 12 = 60, the least a row can have.
    qreal content = std::max({qreal(markSize), textHeight, trailing.height()});
    l.height = int(std::ceil(content)) + 2 * padDown;
    l.mark = QRectF(padAcross, (l.height - markSize) / 2.0, markSize, markSize);
    l.trailing = QRectF(width - padAcross - trailing.width(), (l.height - trailing.height()) / 2.0,
                        trailing.width(), trailing.height());
    l.textTop = (l.height - textHeight) / 2.0;
    return l;
}

// The same rect seen from the other edge, for right-to-left rows.
QRectF mirrored(const QRectF& r, qreal width, bool rtl) {
    // At width 360 a mark from 16 to 52 moves to 308 to 344, keeping its distance of 16 from the
    // edge.
    return rtl ? QRectF(width - r.right(), r.top(), r.width(), r.height()) : r;
}
} // namespace

// The summary takes the fields marked for the list in the table's order, then the computed values
// with their labels. These labels are translated here, so after a change of language the row has
// to be built again.
RecordRow record_row_of(const AppController& controller, const Record& record) {
    RecordRow row;
    row.tableKey = record.table;
    row.recordId = record.id;
    // A row is read along its line: a line break in a value reads as a space.
    row.title = one_line(qs(controller.recordTitle(&record)));
    const TableDefinition* table = controller.definition().table(record.table);
    // A record of an undefined table still gets its title, but no icon, summary or badge.
    if (!table) return row;
    row.icon = icon_asset_name(table->icon);
    std::vector<std::string> parts;
    for (const FieldDefinition& f : table->fields)
        if (f.showInList) parts.push_back(controller.formatFieldValue(record, f.key));
    for (const ComputedValue& v : table->computedValues) {
        if (!v.showInList || !v.compute) continue;
        parts.push_back(
            translate(v.label) + ": " +
            format_display_value(controller, Cell(v.compute(record, controller.store())), v.isMoney));
    }
    QStringList shown;
    // Empty values are left out before joining, so that no two separators stand side by side.
    for (const std::string& part : parts)
        if (!part.empty()) shown << one_line(qs(part));
    row.summary = join_parts(shown, QString::fromUtf8(" \u00B7 "));
    if (table->statusBadge) row.badge = table->statusBadge(record, controller.store());
    return row;
}

int record_row_height(const RecordRow& row, int width, const QWidget* context) {
    return lay_out(row, width, context).height;
}

// Measures a made-up row whose summary and badge are far too long for their space, so that both
// reach their full height. The colour plays no part in measuring.
int record_row_full_height(const QWidget* context, const QString& sample) {
    // Latin and the sample's script, so that each line is as tall as the taller font makes it.
    const QString words = "Ag " + sample + ' ';
    RecordRow row;
    row.title = words;
    row.summary = words.repeated(120);
    row.badge = Badge{words.repeated(12).toStdString(), Colour{}};
    return lay_out(row, 360, context).height;
}

void paint_record_row(QPainter& painter, const QRect& rect, const RecordRow& row, const QWidget* context,
                      bool hovered, bool pressed) {
    const AppTheme& theme = theme_of(context);
    bool rtl = context->layoutDirection() == Qt::RightToLeft;
    RowLayout l = lay_out(row, rect.width(), context);
    // Text in a taller script than the rect was made for keeps the summary to one line.
    if (l.height > rect.height() && l.summary && l.summary->lineCount() > 1)
        l = lay_out(row, rect.width(), context, 1);
    // The save and restore keep the moved origin, pen and brush from reaching whatever the caller
    // paints next.
    painter.save();
    painter.translate(rect.topLeft());
    painter.setRenderHint(QPainter::Antialiasing);
    qreal w = rect.width();

    // Drawn before the origin moves down, so the highlight fills the whole rect and not just the
    // row's own height.
    if (hovered || pressed) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(state_layer(theme.scheme.onSurface, hovered, pressed));
        painter.drawRoundedRect(QRectF(4, 2, w - 8, rect.height() - 4), buttonRadius, buttonRadius);
    }
    // A row of 60 in a rect of 80 moves down by 10. One taller than the rect starts at its top
    // instead of moving above it.
    painter.translate(0, std::max(0, rect.height() - l.height) / 2.0);

    QRectF mark = mirrored(l.mark, w, rtl);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.primaryContainer);
    painter.drawEllipse(mark);
    QRectF icon(mark.center() - QPointF(markIcon / 2.0, markIcon / 2.0), QSizeF(markIcon, markIcon));
    paint_icon(painter, icon, row.icon, theme.scheme.onPrimaryContainer, rtl && icon_points(row.icon));

    // Only the left edge is needed, so the height of 1 is arbitrary. Right to left, the 242 wide
    // text at 66 in a row of 360 starts at 360 - 308 = 52.
    qreal textX = mirrored(QRectF(l.textLeft, 0, l.textWidth, 1), w, rtl).left();
    painter.setPen(theme.scheme.onSurface);
    l.title.draw(painter, QPointF(textX, l.textTop));
    if (l.summary) {
        painter.setPen(theme.scheme.onSurfaceVariant);
        l.summary->draw(painter, QPointF(textX, l.textTop + l.title.size().height() + titleSummaryGap));
    }

    QRectF trailing = mirrored(l.trailing, w, rtl);
    if (row.badge)
        StatusBadge::paint(painter, trailing, badge_text(row), QColor(QRgb(row.badge->colour.rgb)),
                           StatusBadge::font(context), context->layoutDirection());
    else
        paint_icon(painter, trailing, "chevron_right", theme.scheme.onSurfaceVariant, rtl);
    painter.restore();
}

// Returned by reference so that it can be assigned. It is made on the first call and stays empty
// until a hook is installed.
OpenRecordHook& open_record_hook() {
    static OpenRecordHook hook;
    return hook;
}

// The row is built once here and the record isn't kept, so later changes to it don't show in this
// tile.
RecordListTile::RecordListTile(const AppController& controller, const Record& record, QWidget* parent)
    : QWidget(parent)
    , row_(record_row_of(controller, record)) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Without this flag layouts wouldn't ask heightForWidth, and a summary that wraps at a smaller
    // width wouldn't get its second line.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaints on entering and leaving
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(row_.title);
}

QSize RecordListTile::sizeHint() const {
    return {360, heightForWidth(360)};
}

void RecordListTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paint_record_row(painter, rect(), row_, this, underMouse(), pressed_);
    paint_focus_ring(painter, this, QRectF(rect()).adjusted(3, 1, -3, -1), buttonRadius);
}

void RecordListTile::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Not passing the event on leaves it accepted, so the release comes to this widget even when
    // the pointer has left it.
    pressed_ = true;
    update();
}

void RecordListTile::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    pressed_ = false;
    update();
    // Letting go outside the tile cancels the tap. The pressed look is cleared first, so it
    // doesn't depend on what the hook does.
    if (rect().contains(event->position().toPoint())) open();
}

void RecordListTile::keyPressEvent(QKeyEvent* event) {
    // Return is the main key and Enter the one on the keypad. Other keys go to the base class,
    // which lets the parent have them.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        open();
        return;
    }
    QWidget::keyPressEvent(event);
}

void RecordListTile::open() {
    // An empty std::function throws when called, so without an installed hook a tap does nothing.
    if (open_record_hook()) open_record_hook()(this, row_.tableKey, row_.recordId);
}

} // namespace tessaly
