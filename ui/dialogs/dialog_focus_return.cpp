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
        if (!widget->isWindow() || !widget->parentWidget() || widget->windowType() == Qt::ToolTip)
            return false;
        QPointer<QWidget> under(widget->parentWidget()->window());
        // Later, once the system has had its say about which window is active.
        QTimer::singleShot(0, under, [under] {
            if (under && under->isVisible() && !QApplication::activeWindow() &&
                !QApplication::activePopupWidget())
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
