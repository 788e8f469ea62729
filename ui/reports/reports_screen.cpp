/*
 * Lists the definition's reports as cards, each opening its report page by a click or a key. A
 * card computes its layout in lay_out(), which serves both heightForWidth() and paintEvent(), so
 * the height it asks for fits what it draws. The screen replaces the whole column at each
 * rebuild(), carrying over the scroll position and, through object names, the keyboard focus.
 */
#include "ui/reports/reports_screen.h"

#include "records/app_controller.h"
#include "records/translation.h"
#include "ui/reports/report_page.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/wrapped_text.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly {

namespace {
constexpr int padAcross = 16;
constexpr int padDown = 14;
constexpr int markSize = 40;
constexpr int markIcon = 22;
constexpr int markGap = 16;
constexpr int chevronSize = 24;
constexpr int chevronGap = 12;
constexpr int titleGap = 2;
constexpr int rowGap = 12;

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

QFont title_font(const QWidget* context) {
    QFont f = text_font(theme_of(context), TextStyle::body, QFont::DemiBold);
    f.setPixelSize(16);
    return f;
}

QFont description_font(const QWidget* context) {
    return text_font(theme_of(context), TextStyle::label);
}

// Positions are those of a left-to-right row; paintEvent() mirrors them where needed.
struct RowLayout {
    qreal textLeft;
    qreal textWidth;
    WrappedText title;
    WrappedText description;
    qreal textTop;
    int height;
};

RowLayout lay_out(const ReportListRow& row, int width) {
    Qt::LayoutDirection direction = row.layoutDirection();
    qreal textLeft = padAcross + markSize + markGap;
    // A row 420 wide starts its text at 16 + 40 + 16 = 72 and leaves 420 - 72 - 12 - 24 - 16 = 296
    // for it. The minimum of 1 keeps the width positive in very narrow rows.
    qreal textWidth = std::max<qreal>(1, width - textLeft - chevronGap - chevronSize - padAcross);
    WrappedText title(row.title(), title_font(&row), textWidth, 2, Qt::AlignLeading, direction);
    WrappedText description(row.description(), description_font(&row), textWidth, 3, Qt::AlignLeading,
                            direction);
    qreal text =
        title.size().height() + (row.description().isEmpty() ? 0 : titleGap + description.size().height());
    // The icon's circle sets the least height. Texts 54 high give 54 + 28 = 82 and start at 14; a
    // lone title 20 high gives 40 + 28 = 68 and starts at 24, centred beside the circle.
    int height = int(std::ceil(std::max<qreal>(markSize, text))) + 2 * padDown;
    return {textLeft, textWidth, std::move(title), std::move(description), (height - text) / 2, height};
}

// QRectF::right() is left plus width, so no pixel is taken off as with QRect: in a row of 420, a
// circle at 16 and 40 wide moves to 420 - 56 = 364.
QRectF mirrored(const QRectF& r, qreal width, bool rtl) {
    return rtl ? QRectF(width - r.right(), r.top(), r.width(), r.height()) : r;
}
} // namespace

ReportListRow::ReportListRow(const QString& title, const QString& description, std::function<void()> onOpen,
                             QWidget* parent)
    : QWidget(parent)
    , title_(title)
    , description_(description)
    , onOpen_(std::move(onOpen)) {
    // Narrower rows wrap into more lines, so the height depends on the width; Fixed keeps a layout
    // from stretching it beyond that.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the row when the pointer enters or leaves, which the underMouse() tint
    // relies on.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(title_);
    setAccessibleDescription(description_);
}

QSize ReportListRow::sizeHint() const {
    return {420, heightForWidth(420)};
}

QSize ReportListRow::minimumSizeHint() const {
    return {200, heightForWidth(200)};
}

int ReportListRow::heightForWidth(int width) const {
    return lay_out(*this, width).height;
}

void ReportListRow::paintEvent(QPaintEvent*) {
    const AppTheme& theme = theme_of(this);
    bool rtl = layoutDirection() == Qt::RightToLeft;
    // Laid out anew at each paint, so no stored layout can fall behind a change of width, font or
    // direction.
    RowLayout l = lay_out(*this, width());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF card = QRectF(rect());
    paint_card(painter, card, theme);
    if (underMouse() || pressed_) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(state_layer(theme.scheme.onSurface, underMouse(), pressed_));
        painter.drawRoundedRect(card.adjusted(1, 1, -1, -1), cardRadius - 1, cardRadius - 1);
    }
    qreal w = width();
    QRectF mark = mirrored(QRectF(padAcross, (l.height - markSize) / 2.0, markSize, markSize), w, rtl);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme.scheme.primaryContainer);
    painter.drawEllipse(mark);
    QRectF icon(mark.center() - QPointF(markIcon / 2.0, markIcon / 2.0), QSizeF(markIcon, markIcon));
    paint_icon(painter, icon, "insert_chart", theme.scheme.onPrimaryContainer);

    // Only the left edge of this rectangle is used: 72 in a row of 420, or 420 - 72 - 296 = 52
    // when mirrored.
    qreal textX = mirrored(QRectF(l.textLeft, 0, l.textWidth, 1), w, rtl).left();
    painter.setPen(theme.scheme.onSurface);
    l.title.draw(painter, QPointF(textX, l.textTop));
    if (!description_.isEmpty()) {
        painter.setPen(theme.scheme.onSurfaceVariant);
        l.description.draw(painter, QPointF(textX, l.textTop + l.title.size().height() + titleGap));
    }
    QRectF chevron = mirrored(
        QRectF(w - padAcross - chevronSize, (l.height - chevronSize) / 2.0, chevronSize, chevronSize), w,
        rtl);
    paint_icon(painter, chevron, "chevron_right", theme.scheme.onSurfaceVariant, rtl);
    // Painted last so that nothing in the row covers the ring.
    paint_focus_ring(painter, this, card.adjusted(1, 1, -1, -1), cardRadius - 1);
}

void ReportListRow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    pressed_ = true;
    update();
}

void ReportListRow::mouseReleaseEvent(QMouseEvent* event) {
    // A release counts only after a press on this row, and one outside its bounds cancels the
    // opening.
    if (event->button() != Qt::LeftButton || !pressed_) return QWidget::mouseReleaseEvent(event);
    // The pressed state is cleared before the callback, which may open a page or lead to a
    // rebuild; the row's members aren't touched after it.
    pressed_ = false;
    update();
    if (rect().contains(event->position().toPoint()) && onOpen_) onOpen_();
}

void ReportListRow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        if (onOpen_) onOpen_();
        return;
    }
    QWidget::keyPressEvent(event);
}

ReportsScreen::ReportsScreen(AppController& controller, QWidget* parent)
    : ShellPage(parent)
    , controller_(controller)
    , scroll_(addScrollingBody()) {
    rebuild();
}

void ReportsScreen::rebuild() {
    // Read before the old content is taken out, as the bar's range belongs to that content.
    const int scrolled = scroll_->verticalScrollBar()->value();
    QString focusName;
    // Focus is remembered only when it lies within the list, so that a rebuild doesn't pull it
    // away from another part of the page.
    if (QWidget* focus = focusWidget(); focus && scroll_->widget() && scroll_->widget()->isAncestorOf(focus))
        focusName = focus->objectName();
    // These are plain pointers to rows owned by the old content, so they are dropped before it
    // goes.
    rows_.clear();
    auto* content = new ScrollColumn;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(rowGap);
    const std::vector<ReportDefinition>& reports = controller_.definition().reports;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        // The callback keeps this pointer, so the definition's list must stay in place for as long
        // as the row can be opened.
        const ReportDefinition* report = &reports[i];
        auto* row = new ReportListRow(
            qs(translate(report->title)), qs(translate(report->description)),
            [this, report] { open_report_page(this, controller_, *report); }, content);
        // Named by position, from "report-0" on, so the focus returns to the same place in the
        // list. If the list has become too short for that, no row is focused.
        row->setObjectName(QString("report-%1").arg(i));
        rows_.push_back(row);
        layout->addWidget(row);
    }
    // Keeps the rows together at the top when they don't fill the view.
    layout->addStretch(1);
    // Taking the widget out prevents setWidget() from deleting it at once; a row in it may still
    // be handling the event that led here.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    scroll_->setWidget(content);
    scroll_->verticalScrollBar()->setValue(scrolled);
    if (!focusName.isEmpty())
        if (QWidget* again = content->findChild<QWidget*>(focusName)) again->setFocus(Qt::OtherFocusReason);
}

} // namespace tessaly
