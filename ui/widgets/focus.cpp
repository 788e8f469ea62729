#include "ui/widgets/focus.h"

#include <QApplication>
#include <QFocusEvent>
#include <QScrollArea>
#include <algorithm>

namespace tessaly {

// Null gives false, so a QPointer whose widget is gone can be passed directly. A widget with a
// focus proxy is left out because the proxy is what receives the focus. Qt::StrongFocus passes the
// policy test, Qt::ClickFocus does not.
bool is_tab_stop(const QWidget* widget) {
    return widget && widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) &&
           !widget->focusProxy();
}

std::vector<QWidget*> tab_stops_in(const QWidget* within) {
    std::vector<QWidget*> out;
    if (!within || !within->isVisible()) return out;
    QWidget* window = within->window();
    // The chain is a ring, so coming back to the window ends the walk. The window itself is never
    // listed, even when it is `within`.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if ((w == within || within->isAncestorOf(w)) && is_tab_stop(w)) out.push_back(w);
    return out;
}

// The whole order is gathered before the first setTabOrder(), since that call changes the chain
// being walked. Parts holding a1, a2 and b1 give the pairs (a1, a2) and (a2, b1).
void order_focus_chain(const std::vector<QWidget*>& parts) {
    std::vector<QWidget*> order;
    for (QWidget* part : parts) {
        if (!part) continue;
        QWidget* window = part->window();
        // Only the focus policy is tested here, not is_tab_stop(): controls now hidden or disabled
        // get their place too, ready for when they can take the focus.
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
            // The walk goes on outwards after a match, so nested areas all scroll. An area whose
            // scrolled content does not hold the widget is passed over.
            if (area->widget() && area->widget()->isAncestorOf(widget)) area->ensureWidgetVisible(widget);
        }
}
} // namespace

bool move_focus_among(const std::vector<QWidget*>& stops, bool next) {
    if (stops.empty()) return false;
    const int n = int(stops.size());
    QWidget* current = QApplication::focusWidget();
    int at = -1;
    // A stop also counts as current when the focus is on a child inside it. There is no break, so
    // the last match wins if stops are nested.
    for (int i = 0; i < n && current; ++i)
        if (stops[std::size_t(i)] == current || stops[std::size_t(i)]->isAncestorOf(current)) at = i;
    // Adding n - 1 steps back without a negative operand for %: with n = 4, previous from 0 is (0
    // + 3) % 4 = 3, and next from 3 is (3 + 1) % 4 = 0.
    int target = at < 0 ? (next ? 0 : n - 1) : (at + (next ? 1 : n - 1)) % n;
    if (at < 0 && current) {
        // From a control that is no stop (one just disabled): the nearest stop along the chain.
        for (QWidget* w = current;;) {
            w = next ? w->nextInFocusChain() : w->previousInFocusChain();
            // A full turn that meets no stop keeps the first or last one chosen above.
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
    // The result is also empty when the focused control has no object name; focus_named() answers
    // that with false.
    if (!focus || !within || !(focus == within || within->isAncestorOf(focus))) return {};
    return focus->objectName();
}

namespace {
void give_focus(QWidget* widget) {
    widget->setFocus(Qt::OtherFocusReason);
    scroll_into_view(widget);
}

bool inside(const QWidget* within, const QWidget* w) {
    return within && w && (w == within || within->isAncestorOf(w));
}
} // namespace

bool focus_named(QWidget* within, const QString& name) {
    if (!within || name.isEmpty()) return false;
    // Several controls may carry the name; a hidden or disabled one is passed over for the next.
    // `within` itself is not searched.
    for (QWidget* w : within->findChildren<QWidget*>(name))
        if (is_tab_stop(w)) {
            give_focus(w);
            return true;
        }
    return false;
}

FocusPlace::FocusPlace(QWidget* control, QWidget* view) {
    if (!control) return;
    // The name is copied because the QPointer becomes null when the control is deleted, and the
    // name is then all that is left to search by.
    control_ = {control, control->objectName()};
    if (!view) view = control->parentWidget();
    for (QWidget* w = view; w; w = w->isWindow() ? nullptr : w->parentWidget())
        views_.emplace_back(w);
    std::vector<QWidget*> stops = tab_stops_in(view);
    auto it = std::find(stops.begin(), stops.end(), control);
    if (it == stops.end()) return;
    // There is no wrapping round here: among stops a, b, c, control b records c then a, while c
    // records only b.
    if (it + 1 != stops.end()) beside_.push_back({*(it + 1), (*(it + 1))->objectName()});
    if (it != stops.begin()) beside_.push_back({*(it - 1), (*(it - 1))->objectName()});
}

bool FocusPlace::restore() const {
    if (is_tab_stop(control_.widget)) {
        give_focus(control_.widget);
        return true;
    }
    // The nearest view still there and shown stands for the one that held the control.
    for (const QPointer<QWidget>& view : views_)
        if (view && view->isVisible()) return restoreIn(view);
    return false;
}

// Within one view the order is: the control's name, then for each neighbour the widget itself and
// its name, then the first stop. The next neighbour's name is thus tried before the previous
// neighbour's widget.
bool FocusPlace::restoreIn(QWidget* view) const {
    if (focus_named(view, control_.name)) return true;
    for (const Stop& stop : beside_) {
        if (inside(view, stop.widget) && is_tab_stop(stop.widget)) {
            give_focus(stop.widget);
            return true;
        }
        if (focus_named(view, stop.name)) return true;
    }
    std::vector<QWidget*> stops = tab_stops_in(view);
    if (stops.empty()) {
        // Nothing left to stand in: the first control of the view around it.
        QWidget* around = view->isWindow() ? nullptr : view->parentWidget();
        // The wider view gets the whole search again, names and neighbours included. The climb
        // ends at the window, where an empty list gives false.
        return around && restoreIn(around);
    }
    give_focus(stops.front());
    return true;
}

namespace {
// Remembers which control took the focus last, and why.
class FocusReasonWatch : public QObject {
public:
    using QObject::QObject;
    // A QPointer, so a deleted control can't be mistaken for a new one at the same address.
    QPointer<QWidget> last;
    Qt::FocusReason reason = Qt::OtherFocusReason;

protected:
    // Installed on the application, this sees the events of all its objects, so it must return
    // false throughout: true would swallow the event.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        switch (event->type()) {
        case QEvent::FocusIn:
            last = widget;
            reason = static_cast<QFocusEvent*>(event)->reason();
            // A control that takes the focus while the user is at the keyboard (Esc left a page,
            // Return ended a dialog) shows its ring, as one reached with Tab does.
            if (keyboard) show_ring(widget);
            break;
        case QEvent::KeyPress:
            keyboard = true;
            show_ring(widget);
            break;
        case QEvent::MouseButtonPress:
            keyboard = false;
            break;
        default:
            break;
        }
        return false;
    }

private:
    bool keyboard = false;

    static void show_ring(QWidget* widget) {
        QWidget* window = widget->window();
        // The attribute belongs to the window, and once it is set further key presses cause no
        // repaint. Setting it does not redraw the focused control, hence the update() below.
        if (window->testAttribute(Qt::WA_KeyboardFocusChange)) return;
        window->setAttribute(Qt::WA_KeyboardFocusChange);
        if (QWidget* focus = window->focusWidget()) focus->update();
    }
};

// The watch is a child of qApp and is deleted with it; the QPointer then reads null instead of
// dangling.
QPointer<FocusReasonWatch>& focus_watch() {
    static QPointer<FocusReasonWatch> watch;
    return watch;
}
} // namespace

void watch_focus_reasons() {
    if (focus_watch() || !qApp) return;
    focus_watch() = new FocusReasonWatch(qApp);
    qApp->installEventFilter(focus_watch());
}

bool focus_is_activation_default() {
    const FocusReasonWatch* watch = focus_watch();
    QWidget* focus = QApplication::focusWidget();
    // Comparing with `last` rejects a reason noted for some other control, as when the present one
    // took the focus before the watch was installed.
    return watch && focus && watch->last == focus && watch->reason == Qt::ActiveWindowFocusReason;
}

} // namespace tessaly
