#include "ui/widgets/focus.h"

#include <QApplication>
#include <QScrollArea>
#include <algorithm>

namespace tessaly {

bool is_tab_stop(const QWidget* widget) {
    return widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
           !widget->focusProxy();
}

std::vector<QWidget*> tab_stops_in(const QWidget* within) {
    std::vector<QWidget*> out;
    if (!within || !within->isVisible()) return out;
    QWidget* window = within->window();
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w == within || within->isAncestorOf(w)) && is_tab_stop(w)) out.push_back(w);
    return out;
}

void order_focus_chain(const std::vector<QWidget*>& parts) {
    std::vector<QWidget*> order;
    for (QWidget* part : parts) {
        if (!part) continue;
        QWidget* window = part->window();
        for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
            if ((w == part || part->isAncestorOf(w)) && (w->focusPolicy() & Qt::TabFocus)) order.push_back(w);
    }
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

namespace {
void scroll_into_view(QWidget* widget) {
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            if (area->widget() && area->widget()->isAncestorOf(widget)) area->ensureWidgetVisible(widget);
        }
}
} // namespace

bool move_focus_among(const std::vector<QWidget*>& stops, bool next) {
    if (stops.empty()) return false;
    const int n = int(stops.size());
    QWidget* current = QApplication::focusWidget();
    int at = -1;
    for (int i = 0; i < n && current; ++i)
        if (stops[std::size_t(i)] == current || stops[std::size_t(i)]->isAncestorOf(current)) at = i;
    int target = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    if (at < 0 && current) {
        // From a control that is no stop (one just disabled): the nearest stop along the chain.
        for (QWidget* w = current;;) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            if (!w || w == current) break;
            auto it = std::find(stops.begin(), stops.end(), w);
            if (it != stops.end()) {
                target = int(it - stops.begin());
                break;
            }
        }
    }
    // Qt shows the focus ring when this comes from the Tab key, not when a disabled control
    // hands the focus on.
    QWidget* widget = stops[std::size_t(target)];
    widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    scroll_into_view(widget);
    return true;
}

QString focused_name(const QWidget* within) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !within || !(focus == within || within->isAncestorOf(focus))) return {};
    return focus->objectName();
}

bool focus_named(QWidget* within, const QString& name) {
    if (!within || name.isEmpty()) return false;
    for (QWidget* w : within->findChildren<QWidget*>(name))
        if (is_tab_stop(w)) {
            w->setFocus(Qt::OtherFocusReason);
            scroll_into_view(w);
            return true;
        }
    return false;
}

} // namespace tessaly
