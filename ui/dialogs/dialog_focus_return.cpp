#include "ui/dialogs/dialog_focus_return.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace tessaly {

namespace {
class DialogFocusReturn : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Hide || !watched->isWidgetType()) return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (!widget->isWindow() || !widget->parentWidget() || widget->windowType() == Qt::ToolTip ||
            widget->windowType() == Qt::Popup)
            return false;
        QPointer<QWidget> under(widget->parentWidget()->window());
        QPointer<QWidget> closed(widget);
        QWidget* active = QApplication::activeWindow();
        if (active && active != widget && active != under) return false; // the keyboard is elsewhere
        // A moment later, once the system has said which window is active now (over X that news
        // comes as an event of its own): only another window of ours that has become active
        // meanwhile keeps the keyboard.
        QTimer::singleShot(100, under, [under, closed] {
            QWidget* now = QApplication::activeWindow();
            if (under && under->isVisible() && (!now || now == closed) && !QApplication::activePopupWidget())
                under->activateWindow();
        });
        return false;
    }
};
} // namespace

void install_dialog_focus_return() {
    static QPointer<DialogFocusReturn> installed;
    if (installed || !qApp) return;
    installed = new DialogFocusReturn(qApp);
    qApp->installEventFilter(installed);
}

} // namespace tessaly
