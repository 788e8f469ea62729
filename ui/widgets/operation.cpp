#include "ui/widgets/operation.h"

#include "records/errors.h"
#include "records/translation.h"
#include "ui/widgets/focus.h"
#include "ui/widgets/snack_bar.h"

#include <QApplication>
#include <QVariant>
#include <QtDebug>
#include <exception>

namespace tessaly {

QString failure_sentence(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const UserError& e) {
        if (!e.detail().empty()) qWarning("%s (%s)", e.message().c_str(), e.detail().c_str());
        if (!e.message().empty()) return QString::fromStdString(e.message());
    } catch (const std::exception& e) {
        qWarning("Operation failed: %s", e.what());
    } catch (...) {
        qWarning("Operation failed");
    }
    return QString::fromStdString(translate("Something went wrong. Please try again."));
}

namespace {
// Set on a control while its operation runs; a second start is refused while it is set.
const char* const runningProperty = "tessaly-operation-running";
} // namespace

bool operation_running(const QWidget* control) {
    return control && control->property(runningProperty).toBool();
}

namespace {
QPointer<QWidget>& parked() {
    static QPointer<QWidget> control;
    return control;
}

// No control the user chose holds the focus: nobody does, or one that is no longer shown, or the
// one Qt picked as the window came back after a dialog.
bool focus_is_free() {
    QWidget* focus = QApplication::focusWidget();
    return !focus || !focus->isVisible() || focus_is_activation_default();
}
} // namespace

QWidget* parked_focus_control() {
    QWidget* control = parked();
    return control && operation_running(control) && focus_is_free() ? control : nullptr;
}

QCoro::Task<bool> run_operation(QWidget* context, QWidget* control,
                                std::function<QCoro::Task<void>()> operation, OperationOptions options) {
    QPointer<QWidget> alive(context);
    QPointer<QWidget> button(control);
    bool hadFocus = false;
    FocusPlace place;
    if (button) {
        if (operation_running(button)) co_return false;
        button->setProperty(runningProperty, true);
        // The focus waits with nobody rather than with the next control, where Qt would put it:
        // so it can come back, even when the operation has rebuilt the page around. The control
        // counts as focused also while its window is not the active one (a dialog over it) or
        // its own popup has the keyboard.
        hadFocus = button->hasFocus() || button->window()->focusWidget() == button;
        if (hadFocus) {
            watch_focus_reasons();
            place = FocusPlace(button, context);
            button->clearFocus();
            parked() = button;
        }
        button->setEnabled(false);
    }
    std::exception_ptr failure;
    try {
        co_await operation();
    } catch (...) {
        failure = std::current_exception();
    }
    if (button) {
        button->setProperty(runningProperty, false);
        button->setEnabled(true);
        if (parked() == button) parked() = nullptr;
    }
    // The focus goes back unless the user has taken it elsewhere meanwhile: to the control, or
    // to the one in its place when the operation took it away (a done action, a page built anew).
    if (hadFocus && focus_is_free()) place.restore();
    if (!alive) co_return false;
    if (!failure) co_return true;
    QString sentence = failure_sentence(failure);
    if (options.display == FailureDisplay::snackBar) SnackBar::show(alive, sentence);
    if (options.onFailure) options.onFailure(sentence);
    co_return false;
}

void start_operation(QWidget* context, QWidget* control, std::function<QCoro::Task<void>()> operation,
                     OperationOptions options) {
    // The task runs on by itself; run_operation catches every failure, so none is lost.
    run_operation(context, control, std::move(operation), std::move(options));
}

} // namespace tessaly
