/*
 * Measures and draws scroll bars itself and leaves other controls to Fusion, apart from the focus
 * and alignment changes made in polish. thumb_rect places the thumb, subControlRect derives the
 * parts of the bar from it, and drawComplexControl paints the thumb that subControlRect gives, so
 * what is seen and what is clicked come from one calculation.
 */
#include "ui/theme/app_style.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QStyleFactory>
#include <QStyleOptionSlider>
#include <algorithm>

namespace tessaly {

namespace {
constexpr int minimumThumb = 32;
constexpr int thumbInset = 2;

// The thumb's place along a scroll bar whose whole length is the track.
QRect thumb_rect(const QStyleOptionSlider& bar) {
    const bool horizontal = bar.orientation == Qt::Horizontal;
    const int length = horizontal ? bar.rect.width() : bar.rect.height();
    // Taken in 64 bits, as the difference of two ints, and the product further down, can exceed an
    // int. With an empty range the thumb fills the track.
    const qint64 range = qint64(bar.maximum) - bar.minimum;
    int thumb = length;
    if (range > 0) {
        // The thumb takes the page's share of the whole: a track of 300, a range of 900 and a page
        // of 100 give 300 * 100 / 1000 = 30, which is then raised to 32.
        thumb = int(qint64(length) * bar.pageStep / (range + bar.pageStep));
        // The lower bound gives way on a track shorter than minimumThumb, because std::clamp needs
        // its lower bound not to exceed the upper one.
        thumb = std::clamp(thumb, std::min(minimumThumb, length), length);
    }
    // The thumb travels over what it leaves free: 300 - 32 = 268, so a position halfway through
    // the range starts it at 134.
    const int start = QStyle::sliderPositionFromValue(bar.minimum, bar.maximum, bar.sliderPosition,
                                                      length - thumb, bar.upsideDown);
    return horizontal ? QRect(bar.rect.x() + start, bar.rect.y(), thumb, bar.rect.height())
                      : QRect(bar.rect.x(), bar.rect.y() + start, bar.rect.width(), thumb);
}
} // namespace

// The proxy style takes ownership of the Fusion style made here.
AppStyle::AppStyle()
    : QProxyStyle(QStyleFactory::create("Fusion")) {}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    case PM_ScrollBarExtent:
        return scrollBarExtent;
    case PM_ScrollBarSliderMin:
        return minimumThumb;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                               SubControl subControl, const QWidget* widget) const {
    if (control != CC_ScrollBar) return QProxyStyle::subControlRect(control, option, subControl, widget);
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!bar) return {};
    // Worked out as if the bar ran left to right; visualRect then mirrors each part in a
    // right-to-left layout.
    const QRect thumb = thumb_rect(*bar);
    const bool horizontal = bar->orientation == Qt::Horizontal;
    switch (subControl) {
    case SC_ScrollBarSlider:
        return visualRect(bar->direction, bar->rect, thumb);
    case SC_ScrollBarGroove:
        return bar->rect;
    case SC_ScrollBarSubPage: {
        QRect r = horizontal ? QRect(bar->rect.left(), bar->rect.top(), thumb.left() - bar->rect.left(),
                                     bar->rect.height())
                             : QRect(bar->rect.left(), bar->rect.top(), bar->rect.width(),
                                     thumb.top() - bar->rect.top());
        return visualRect(bar->direction, bar->rect, r);
    }
    // QRect's right and bottom are the last pixels inside it, hence the + 1. A thumb from 134 to
    // 165 on a track of 300 leaves 134 pixels before it and 299 - 165 = 134 after it.
    case SC_ScrollBarAddPage: {
        QRect r = horizontal ? QRect(thumb.right() + 1, bar->rect.top(), bar->rect.right() - thumb.right(),
                                     bar->rect.height())
                             : QRect(bar->rect.left(), thumb.bottom() + 1, bar->rect.width(),
                                     bar->rect.bottom() - thumb.bottom());
        return visualRect(bar->direction, bar->rect, r);
    }
    default: // no arrow buttons
        return {};
    }
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                  QPainter* painter, const QWidget* widget) const {
    if (control != CC_ScrollBar) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // With nothing to scroll no thumb is painted, although thumb_rect would give one as long as
    // the track.
    if (!bar || bar->maximum <= bar->minimum) return;
    // The thumb is stronger while it is itself the active part and hovered or pressed, not when
    // the pointer is elsewhere on the bar.
    const bool active =
        (bar->activeSubControls & SC_ScrollBarSlider) && (bar->state & (State_MouseOver | State_Sunken));
    QColor colour = bar->palette.color(QPalette::WindowText);
    colour.setAlphaF(active ? 0.5f : 0.28f);
    // The inset affects the painting alone: on a bar 10 pixels across the thumb looks 6 wide, yet
    // it can be grabbed over the full 10.
    QRectF thumb = QRectF(subControlRect(control, option, SC_ScrollBarSlider, widget))
                       .adjusted(thumbInset, thumbInset, -thumbInset, -thumbInset);
    // Half the shorter side makes the ends fully round.
    const qreal radius = std::min(thumb.width(), thumb.height()) / 2;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(colour);
    painter->drawRoundedRect(thumb, radius, radius);
    painter->restore();
}

int AppStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                        QStyleHintReturn* returnData) const {
    // Zero keeps the bars in view with room of their own, instead of letting them fade in and out
    // over the content.
    if (hint == SH_ScrollBar_Transient) return 0;
    if (hint == SH_ScrollBar_ContextMenu) return 0;
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void AppStyle::polish(QWidget* widget) {
    // The base style goes first, so the settings made after it have the last word. The scroll area
    // test compares the exact class, which leaves subclasses of QScrollArea with their own focus
    // policy.
    QProxyStyle::polish(widget);
    // A scroll area frames a page or a table: Tab goes to the controls inside it, never to the
    // frame, which would hold the focus without showing it. Keys that the focused control leaves
    // (Page Down) still reach it and scroll. Text fields and lists keep their focus.
    if (widget && widget->metaObject() == &QScrollArea::staticMetaObject) widget->setFocusPolicy(Qt::NoFocus);
    // A text field's text stands at the page's start edge whatever its own direction, as the
    // pickers' values beside it do: a Latin name typed on an Arabic page sits on the right.
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // Applies to fields that still have the leading alignment; a centred one is left alone.
        // AlignAbsolute stops Qt from mirroring the side chosen here, and also makes a second
        // polish skip the field.
        const Qt::Alignment a = edit->alignment();
        if (!(a & Qt::AlignAbsolute) && (a & Qt::AlignHorizontal_Mask) == Qt::AlignLeading)
            edit->setAlignment((edit->isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                               (a & Qt::AlignVertical_Mask));
    }
}

void use_app_style() {
    // A second call must not replace the style, since setStyle deletes the one it replaces and
    // polishes the widgets again.
    if (dynamic_cast<AppStyle*>(QApplication::style())) return;
    QApplication::setStyle(new AppStyle);
}

} // namespace tessaly
