/*
 * Measures, paints and arranges the navigation entries. NavigationItem draws itself in one of
 * three shapes, fixed when it is made; NavigationRail stacks items in a scrolling column and makes
 * them anew in build() when the shape or the icons change. A click reports its index through
 * onSelect_ and leaves the highlight alone until setSelected is called. Narrow labels take the
 * same path through with_breaks and narrow_label when measured and when drawn, so the height fixed
 * from sizeHint matches what paintEvent puts there.
 */
#include "ui/shell/navigation_rail.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/wrapped_text.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QVBoxLayout>
#include <cmath>

namespace tessaly {

namespace {
// The narrow rail's entry: the icon's pill, then the label under it on as many lines as it takes.
constexpr int pillTop = 4;
constexpr int pillHeight = 32;
constexpr int labelGap = 4;
constexpr int labelInset = 4;
constexpr int bottomSpace = 8;

// One letter of these scripts is enough for the whole word; a word of digits or signs alone gives
// false.
bool hyphenates(const QString& word) {
    for (QChar c : word) {
        const QChar::Script script = c.script();
        if (script == QChar::Script_Latin || script == QChar::Script_Cyrillic ||
            script == QChar::Script_Greek)
            return true;
    }
    return false;
}

bool is_vowel(QChar c) {
    // An accented letter is looked up by the first character of its decomposition, so "é" counts
    // as "e".
    const QString base = c.decomposition().isEmpty() ? QString(c) : c.decomposition().left(1);
    return QStringView(u"aeiouyаеёиоуыэюяіїєαεηιουω").contains(base.front().toLower());
}

// Where a word may break with a hyphen: after a vowel before one consonant and a vowel
// ("Брониро-вания"), or between two consonants ("Rezervasyon-lar"); not within the first or last
// two characters.
bool good_break(const QString& word, qsizetype at) {
    // Besides keeping two characters on each side, this makes at - 1 and at + 1 valid indexes
    // below.
    if (at < 2 || word.size() - at < 2) return false;
    const QChar before = word[at - 1], after = word[at], next = word[at + 1];
    if (!before.isLetter() || !after.isLetter()) return false;
    return is_vowel(before) ? !is_vowel(after) && is_vowel(next) : !is_vowel(after);
}

// A word wider than the line has to break inside; in the scripts that hyphenate, a soft hyphen
// at the last good place that fits shows the break as "-". Other scripts break between any two
// characters, as they do anyway.
QString with_breaks(const QString& text, const QFont& font, qreal width) {
    // Runs of spaces give empty words, which pass through unchanged, so the join restores the
    // original spacing.
    QStringList words = text.split(u' ');
    for (QString& word : words) {
        if (!hyphenates(word)) continue;
        QString broken;
        QString rest = word;
        // Each pass moves a non-empty head from rest to broken, so rest shrinks until it fits or
        // cannot be cut.
        while (natural_text_width(rest, font) > width) {
            // Stepping by graphemes keeps a combining mark with its letter.
            QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, rest);
            qsizetype fits = 0, good = 0;
            for (qsizetype at = graphemes.toNextBoundary(); at > 0 && at < rest.size();
                 at = graphemes.toNextBoundary()) {
                // The hyphen is measured too, as it takes room on the line once the break shows.
                // Longer heads would be wider still, so the search ends at the first that does not
                // fit.
                if (natural_text_width(rest.left(at) + u'-', font) > width) break;
                if (at >= 2 && rest.size() - at >= 2) fits = at;
                if (good_break(rest, at)) good = at;
            }
            // A good place wins over a later one that merely fits. If "Rezervasyonl" is the
            // longest head that fits, fits is 12 but good is 11, between "n" and "l", and the word
            // becomes "Rezervasyon" and "lar".
            const qsizetype cut = good ? good : fits;
            if (!cut) break; // too short to hyphenate: any break will do
            // The soft hyphen stays invisible unless the line really breaks there.
            broken += rest.left(cut) + QChar(0x00AD);
            rest = rest.mid(cut);
        }
        word = broken + rest;
    }
    return words.join(u' ');
}

QFont narrow_label_font(const QWidget* item, bool selected) {
    return text_font(theme_of(item), TextStyle::small,
                     selected ? std::optional<int>(QFont::DemiBold) : std::nullopt);
}

WrappedText narrow_label(const QString& text, const QFont& font, int itemWidth,
                         Qt::LayoutDirection direction) {
    // An item 88 wide leaves 80 for the text. with_breaks and WrappedText must get the same width,
    // or the hyphens would not fall at the line ends.
    const qreal width = itemWidth - 2 * labelInset;
    return WrappedText(with_breaks(text, font, width), font, width, 0, Qt::AlignHCenter, direction);
}
} // namespace

NavigationItem::NavigationItem(const NavigationEntry& entry, Shape shape, QWidget* parent)
    : QAbstractButton(parent)
    , icon_(entry.icon)
    , shape_(shape) {
    setText(entry.label);
    setAccessibleName(entry.label);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover); // repaints on entering and leaving
    setFocusPolicy(Qt::StrongFocus);
    if (shape == Shape::railNarrow) setToolTip(entry.label);
}

void NavigationItem::setLabel(const QString& label) {
    setText(label);
    setAccessibleName(label);
    if (shape_ == Shape::railNarrow) {
        setToolTip(label);
        // The height was fixed when the item was made, so a new label has to fix it again; the
        // other shapes have a constant height.
        setFixedHeight(sizeHint().height()); // the label may take another number of lines
    }
    update();
}

QStringList NavigationItem::labelLines() const {
    // Lays the label out afresh with the present width and weight, as paintEvent does, then cuts
    // the text at each line's start and length.
    WrappedText label = narrow_label(text(), narrow_label_font(this, selected_), width(), layoutDirection());
    QStringList lines;
    const QTextLayout& layout = label.body();
    for (int i = 0; i < layout.lineCount(); ++i)
        lines << layout.text().mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength());
    return lines;
}

void NavigationItem::keyPressEvent(QKeyEvent* event) {
    if (!press_on_enter(*this, event)) QAbstractButton::keyPressEvent(event);
}

void NavigationItem::setSelected(bool selected) {
    selected_ = selected;
    update();
}

QSize NavigationItem::sizeHint() const {
    switch (shape_) {
    case Shape::railNarrow: {
        // Tall enough for the label in either weight, so that selecting it moves nothing.
        qreal label = 0;
        for (bool bold : {false, true})
            label = std::max(label, narrow_label(text(), narrow_label_font(this, bold),
                                                 NavigationRail::narrowWidth, layoutDirection())
                                        .size()
                                        .height());
        // The fixed parts add up to 48, so a label 31.2 high gives 48 + 32 = 80. Rounding up keeps
        // the last line from being clipped.
        return {NavigationRail::narrowWidth,
                pillTop + pillHeight + labelGap + int(std::ceil(label)) + bottomSpace};
    }
    case Shape::railExtended:
        return {NavigationRail::extendedWidth, 52};
    case Shape::drawer:
        // The drawer and the rail take just the height from this hint; the column they put the
        // item in settles the width.
        return {300, 56};
    }
    return {};
}

void NavigationItem::paintEvent(QPaintEvent*) {
    const AppTheme& theme = theme_of(this);
    const ColourScheme& s = theme.scheme;
    QColor content = selected_ ? s.onSecondaryContainer : s.onSurfaceVariant;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    bool rtl = layoutDirection() == Qt::RightToLeft;

    if (shape_ == Shape::railNarrow) {
        // In an item 88 wide the pill runs from 16 to 72 across and 4 to 36 down; the icon is
        // centred in it and the label starts at 40.
        QRectF pill((width() - 56) / 2.0, pillTop, 56, pillHeight);
        if (selected_) {
            painter.setBrush(s.secondaryContainer);
            painter.drawRoundedRect(pill, 16, 16);
        }
        // Painted over the indicator, so that hovering and pressing show on a selected entry as
        // well.
        painter.setBrush(state_layer(s.onSurface, underMouse(), isDown()));
        painter.drawRoundedRect(pill, 16, 16);
        paint_icon(painter, QRectF(pill.center() - QPointF(12, 12), QSizeF(24, 24)), icon_, content);
        // Uses the real weight, which may need fewer lines than the height allows for.
        WrappedText label =
            narrow_label(text(), narrow_label_font(this, selected_), width(), layoutDirection());
        painter.setPen(selected_ ? s.onSurface : s.onSurfaceVariant);
        label.draw(painter, QPointF(labelInset, pill.bottom() + labelGap));
        paint_focus_ring(painter, this, pill, 16);
        return;
    }

    // An extended item of 240 by 52 gets a pill of 216 by 48, from 12 to 228, with a radius of 24.
    QRectF pill = QRectF(rect()).adjusted(12, 2, -12, -2);
    qreal radius = pill.height() / 2;
    if (selected_) {
        painter.setBrush(s.secondaryContainer);
        painter.drawRoundedRect(pill, radius, radius);
    }
    painter.setBrush(state_layer(s.onSurface, underMouse(), isDown()));
    painter.drawRoundedRect(pill, radius, radius);
    qreal iconX = rtl ? pill.right() - 16 - 24 : pill.left() + 16;
    paint_icon(painter, QRectF(iconX, pill.center().y() - 12, 24, 24), icon_, content);
    QFont font =
        text_font(theme, TextStyle::body, selected_ ? std::optional<int>(QFont::DemiBold) : std::nullopt);
    // Takes off the outer inset, the icon, the gap and the far inset. With a pill of 216 that
    // leaves 148: left to right the icon stands at 28 and the text runs from 64 to 212; right to
    // left the icon stands at 188 and the text runs from 28 to 176.
    qreal textWidth = pill.width() - 16 - 24 - 12 - 16;
    qreal textX = rtl ? pill.left() + 16 : iconX + 24 + 12;
    WrappedText label(text(), font, textWidth, 1, Qt::AlignLeading, layoutDirection());
    painter.setPen(selected_ ? s.onSecondaryContainer : s.onSurfaceVariant);
    label.draw(painter, QPointF(textX, pill.center().y() - label.size().height() / 2));
    paint_focus_ring(painter, this, pill, radius);
}

NavigationRail::NavigationRail(std::vector<NavigationEntry> entries, int selected, bool extended,
                               std::function<void(int)> onSelect, QWidget* parent)
    : QWidget(parent)
    , entries_(std::move(entries))
    , selected_(selected)
    , extended_(extended)
    , onSelect_(std::move(onSelect))
    , scroll_(make_vertical_scroll_area(this))
    , layout_(nullptr) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The viewport and the list stay unfilled, so the background painted by the rail shows through
    // them.
    scroll_->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setAutoFillBackground(false);
    layout_ = new QVBoxLayout(list);
    layout_->setSpacing(4);
    scroll_->setWidget(list);
    outer->addWidget(scroll_);
    // The bar comes and goes with the height of the window, and the rail's width has to follow.
    scroll_->verticalScrollBar()->installEventFilter(this);
    // Comes last, because it needs layout_ and the scroll area in place.
    build();
}

void NavigationRail::setExtended(bool extended) {
    if (extended == extended_) return;
    extended_ = extended;
    // An item cannot change its shape, so all of them are replaced.
    build();
}

// Moves the highlight without calling onSelect_, so the owner can call it from that callback. An
// index outside the entries clears the highlight and scrolls nowhere.
void NavigationRail::setSelected(int index) {
    selected_ = index;
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->setSelected(int(i) == index);
    // Keeps 12 pixels above and below the entry in view where the list has them.
    if (index >= 0 && index < int(items_.size()))
        scroll_->ensureWidgetVisible(items_[std::size_t(index)], 0, 12);
}

void NavigationRail::setEntries(std::vector<NavigationEntry> entries) {
    // The same test as the drawer's: equal count and equal icons in order mean that new labels
    // suffice. Otherwise build() runs and applies selected_ to the new items.
    bool sameItems = entries.size() == items_.size();
    for (std::size_t i = 0; sameItems && i < entries.size(); ++i)
        sameItems = entries[i].icon == entries_[i].icon;
    entries_ = std::move(entries);
    if (!sameItems) {
        build();
        return;
    }
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->setLabel(entries_[i].label);
}

void NavigationRail::build() {
    while (QLayoutItem* item = layout_->takeAt(0)) {
        // deleteLater lets an item whose click led here return from its own signal first. The
        // stretch at the end has no widget.
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    items_.clear();
    layout_->setContentsMargins(0, extended_ ? 8 : 12, 0, 12);
    fitWidth();
    auto shape = extended_ ? NavigationItem::Shape::railExtended : NavigationItem::Shape::railNarrow;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto* item = new NavigationItem(entries_[i], shape, this);
        item->setSelected(int(i) == selected_);
        item->setFixedHeight(item->sizeHint().height());
        connect(item, &QAbstractButton::clicked, this, [this, i] {
            if (onSelect_) onSelect_(int(i));
        });
        items_.push_back(item);
        // addWidget also moves the item from the rail to the list inside the scroll area, which is
        // what makes it scroll.
        layout_->addWidget(item);
    }
    layout_->addStretch(1);
}

void NavigationRail::fitWidth() {
    // A scroll bar takes its room beside the entries rather than from them.
    const QScrollBar* bar = scroll_->verticalScrollBar();
    // isVisibleTo gives the bar's state even before the rail itself is on screen, where isVisible
    // would be false. With a bar 14 wide, the narrow rail becomes 102.
    setFixedWidth((extended_ ? extendedWidth : narrowWidth) +
                  (bar->isVisibleTo(this) ? bar->sizeHint().width() : 0));
}

bool NavigationRail::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scroll_->verticalScrollBar() &&
        (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        fitWidth();
    // The event is only observed; the bar still receives it.
    return QWidget::eventFilter(watched, event);
}

void NavigationRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme_of(this).pageBackground);
}

} // namespace tessaly
