#include "ui/shell/page_stack.h"

#include "ui/shell/page_stack_page.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <algorithm>
#include <typeinfo>

namespace tessaly {

namespace {
const char* const stackObjectName = "tessaly-page-stack";

bool takes_tab_focus(const QWidget* w, const QWidget* within) {
    return w != within && within->isAncestorOf(w) && w->isVisible() && w->isEnabled() &&
           (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy();
}

// Takes the input that waited in the window system's queue and drops it.
class WaitingInputDrop : public QObject {
public:
    WaitingInputDrop() { QCoreApplication::instance()->installEventFilter(this); }
    ~WaitingInputDrop() override { QCoreApplication::instance()->removeEventFilter(this); }

    void run() { QCoreApplication::processEvents(QEventLoop::ExcludeSocketNotifiers); }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            return true;
        default:
            return false;
        }
    }
};

// A widget inside `within` like the one that had the focus, for when that one was rebuilt.
QWidget* find_like(QWidget* within, const QString& name, const QString& accessible) {
    if (!within || (name.isEmpty() && accessible.isEmpty())) return nullptr;
    for (QWidget* w : within->findChildren<QWidget*>()) {
        if (!w->isVisible() || !(w->focusPolicy() & Qt::TabFocus)) continue;
        if (!name.isEmpty() ? w->objectName() == name : w->accessibleName() == accessible) return w;
    }
    return nullptr;
}
} // namespace

QWidget* widget_of(UiContext* context) {
    auto* page = dynamic_cast<PageContext*>(context);
    return page ? page->widget() : nullptr;
}

PageStack::PageStack(QWidget* window)
    : QWidget(window) {
    setObjectName(stackObjectName);
    window->installEventFilter(this);
    hide();
}

PageStack* PageStack::find(const QWidget* from) {
    if (!from) return nullptr;
    QWidget* window = from->window();
    return window->findChild<PageStack*>(stackObjectName, Qt::FindDirectChildrenOnly);
}

PageStack* PageStack::of(QWidget* from) {
    if (!from) return nullptr;
    if (PageStack* stack = find(from)) return stack;
    return new PageStack(from->window());
}

StackPage* PageStack::top() const {
    return pages_.empty() ? nullptr : pages_.back();
}

void PageStack::place() {
    setGeometry(parentWidget()->rect());
}

void PageStack::push(StackPage* page) {
    // A page opened by an operation (New, Edit) finds the focus held back by it: it belongs to
    // the control that started the operation.
    QWidget* focus = parked_focus_control();
    if (!focus) focus = QApplication::focusWidget();
    Entry entry;
    if (focus && focus->window() == window()) {
        entry.focus = focus;
        entry.focusName = focus->objectName();
        entry.focusAccessible = focus->accessibleName();
    }
    entries_.push_back(entry);
    if (StackPage* below = top()) below->hide();
    pages_.push_back(page);
    page->setParent(this);
    page->setGeometry(rect());
    place();
    show();
    raise();
    page->setGeometry(rect());
    page->show();
    // A message that is showing stays readable above the new page.
    if (SnackBar* snack = SnackBar::current(this)) snack->raise();
    page->takeFocus();
    if (page->age() > slowPageMs) WaitingInputDrop().run();
}

void PageStack::remove(StackPage* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    const std::size_t index = std::size_t(it - pages_.begin());
    const bool wasTop = index + 1 == pages_.size();
    Entry entry = entries_[index];
    pages_.erase(it);
    entries_.erase(entries_.begin() + std::ptrdiff_t(index));
    page->hide();
    if (!wasTop) {
        // A page above a closing one gets back the focus of the closing one's own opener.
        if (index < entries_.size()) entries_[index] = entry;
        return;
    }
    StackPage* below = top();
    if (below)
        below->show();
    else
        hide();
    QWidget* base = below ? static_cast<QWidget*>(below) : parentWidget();
    QWidget* target = entry.focus;
    if (target && operation_running(target)) {
        // The operation that opened the page is still ending: it gives the control its focus back.
        if (QWidget* focused = QApplication::focusWidget()) focused->clearFocus();
        return;
    }
    if (!target || !target->isVisible()) target = find_like(base, entry.focusName, entry.focusAccessible);
    if (target)
        target->setFocus(Qt::OtherFocusReason);
    else if (below)
        below->takeFocus();
}

void PageStack::forget(StackPage* page) {
    auto it = std::find(pages_.begin(), pages_.end(), page);
    if (it == pages_.end()) return;
    entries_.erase(entries_.begin() + (it - pages_.begin()));
    pages_.erase(it);
    if (StackPage* below = top())
        below->show();
    else
        hide();
}

bool PageStack::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) place();
    return QWidget::eventFilter(watched, event);
}

void PageStack::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (StackPage* page : pages_)
        page->setGeometry(rect());
}

bool PageStack::focusNextPrevChild(bool next) {
    StackPage* page = top();
    if (!page) return QWidget::focusNextPrevChild(next);
    QWidget* start = QApplication::focusWidget();
    if (!start || !page->isAncestorOf(start)) start = page;
    QWidget* w = start;
    // The window's focus chain is a ring: go round it once, keeping to the page.
    do {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (takes_tab_focus(w, page)) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            // Scrolled into view, also when the focus comes round from the other end.
            for (QWidget* p = w->parentWidget(); p && p != page; p = p->parentWidget())
                if (auto* scroll = dynamic_cast<QScrollArea*>(p)) {
                    scroll->ensureWidgetVisible(w);
                    break;
                }
            return true;
        }
    } while (w && w != start);
    return true;
}

} // namespace tessaly
