#include "ui/shell/navigation_rail.h"

#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/wrapped_text.h"

#include <QKeyEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace tessaly {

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
    if (shape_ == Shape::railNarrow) setToolTip(label);
    update();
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
    case Shape::railNarrow:
        return {NavigationRail::narrowWidth, 64};
    case Shape::railExtended:
        return {NavigationRail::extendedWidth, 52};
    case Shape::drawer:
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
    QFont font = text_font(theme, shape_ == Shape::railNarrow ? TextStyle::small : TextStyle::body,
                           selected_ ? std::optional<int>(QFont::DemiBold) : std::nullopt);

    if (shape_ == Shape::railNarrow) {
        QRectF pill((width() - 56) / 2.0, 4, 56, 32);
        if (selected_) {
            painter.setBrush(s.secondaryContainer);
            painter.drawRoundedRect(pill, 16, 16);
        }
        painter.setBrush(state_layer(s.onSurface, underMouse(), isDown()));
        painter.drawRoundedRect(pill, 16, 16);
        paint_icon(painter, QRectF(pill.center() - QPointF(12, 12), QSizeF(24, 24)), icon_, content);
        WrappedText label(text(), font, width() - 8, 1, Qt::AlignHCenter, layoutDirection());
        painter.setPen(selected_ ? s.onSurface : s.onSurfaceVariant);
        label.draw(painter, QPointF(4, pill.bottom() + 4));
        paint_focus_ring(painter, this, pill, 16);
        return;
    }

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
    , layout_(new QVBoxLayout(this)) {
    layout_->setSpacing(4);
    build();
}

void NavigationRail::setExtended(bool extended) {
    if (extended == extended_) return;
    extended_ = extended;
    build();
}

void NavigationRail::setSelected(int index) {
    selected_ = index;
    for (std::size_t i = 0; i < items_.size(); ++i)
        items_[i]->setSelected(int(i) == index);
}

void NavigationRail::setEntries(std::vector<NavigationEntry> entries) {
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
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
    items_.clear();
    layout_->setContentsMargins(0, extended_ ? 8 : 12, 0, 12);
    setFixedWidth(extended_ ? extendedWidth : narrowWidth);
    auto shape = extended_ ? NavigationItem::Shape::railExtended : NavigationItem::Shape::railNarrow;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        auto* item = new NavigationItem(entries_[i], shape, this);
        item->setSelected(int(i) == selected_);
        item->setFixedHeight(item->sizeHint().height());
        connect(item, &QAbstractButton::clicked, this, [this, i] {
            if (onSelect_) onSelect_(int(i));
        });
        items_.push_back(item);
        layout_->addWidget(item);
    }
    layout_->addStretch(1);
}

void NavigationRail::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme_of(this).pageBackground);
}

} // namespace tessaly
