/*
 * Starts an update check on construction and stays hidden until it reports a newer version. The
 * version then gives the button its size and makes it visible, and a click opens the update dialog
 * as an operation. Size and painting share the same font and measures, so the label fits what the
 * layout reserved.
 */
#include "ui/shell/update_button.h"

#include "records/translation.h"
#include "records/update_check.h"
#include "ui/shell/update_dialog.h"
#include "ui/theme/app_theme.h"
#include "ui/theme/icons.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/wrapped_text.h"

#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace tessaly {

namespace {
constexpr int updateIconSize = 20;
constexpr int updateIconGap = 6;
constexpr int padding = 12;

QCoro::Task<void> follow_check(QPointer<UpdateButton> button, std::string slug,
                               std::function<void(std::string)> found) {
    std::optional<std::string> version = co_await check_latest_version(std::move(slug));
    // The check may outlast the button. The callback holds a plain pointer to it, so it may run
    // only while the guarded pointer is still set.
    if (button && version) found(std::move(*version));
}
} // namespace

UpdateButton::UpdateButton(std::string slug, QWidget* parent)
    : QAbstractButton(parent)
    , slug_(std::move(slug)) {
    setText(QString::fromStdString(translate("Update")));
    setCursor(Qt::PointingHandCursor);
    // Hover tracking repaints the button as the mouse enters and leaves, which keeps the
    // underMouse() shade in paintEvent current.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Hidden before the check starts, so that a check ending at once can still show the button.
    hide();
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!version_) return;
        std::string version = *version_, slug = slug_;
        start_operation(this, this, [this, version, slug]() -> QCoro::Task<void> {
            co_await show_update_dialog(this, version, slug);
        });
    });
    follow_check(this, slug_, [this](std::string version) { found(std::move(version)); });
}

void UpdateButton::found(std::string version) {
    // Set before showing, because sizeHint gives an empty size without a version.
    version_ = std::move(version);
    show();
    updateGeometry();
}

QFont UpdateButton::labelFont() const {
    return text_font(theme_of(this), TextStyle::button, QFont::DemiBold);
}

QSize UpdateButton::sizeHint() const {
    if (!version_) return {0, 0};
    // Rounded up so the label is not cut: a text 43.2 wide counts as 44, and the button becomes 24
    // + 20 + 6 + 44 = 94 wide.
    int textWidth = int(std::ceil(natural_text_width(text(), labelFont())));
    return {padding * 2 + updateIconSize + updateIconGap + textWidth, buttonMinSize};
}

void UpdateButton::changeEvent(QEvent* event) {
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange) {
        setText(QString::fromStdString(translate("Update")));
        updateGeometry();
    }
    QAbstractButton::changeEvent(event);
}

void UpdateButton::keyPressEvent(QKeyEvent* event) {
    if (!press_on_enter(*this, event)) QAbstractButton::keyPressEvent(event);
}

void UpdateButton::paintEvent(QPaintEvent*) {
    // QColor ignores the alpha byte of a QRgb, so the colour is opaque although its top byte is
    // zero.
    const QColor orange{colour};
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF r = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(state_layer(orange, underMouse(), isDown()));
    painter.drawRoundedRect(r, buttonRadius, buttonRadius);
    QFont font = labelFont();
    qreal textWidth = natural_text_width(text(), font);
    bool rtl = layoutDirection() == Qt::RightToLeft;
    // Icon, gap and text are centred as one group. At width 94 and text 43.2, x is 12.4: left to
    // right the icon starts at 12.4 and the text at 38.4; right to left the text starts at 12.4
    // and the icon at 61.6.
    qreal x = (width() - (updateIconSize + updateIconGap + textWidth)) / 2;
    qreal iconX = rtl ? width() - x - updateIconSize : x;
    qreal textX = rtl ? x : x + updateIconSize + updateIconGap;
    paint_icon(painter, QRectF(iconX, (height() - updateIconSize) / 2.0, updateIconSize, updateIconSize),
               "system_update", orange);
    WrappedText label(text(), font, textWidth + 1, 1, Qt::AlignLeading, layoutDirection());
    painter.setPen(orange);
    label.draw(painter, QPointF(textX, (height() - label.size().height()) / 2));
    paint_focus_ring(painter, this, r, buttonRadius);
}

} // namespace tessaly
