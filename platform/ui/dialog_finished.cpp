/*
 * Lets a coroutine wait for a dialog without a nested event loop of its own, and picks the window
 * to show a dialog over. Awaiting the FinishedAwaiter connects the dialog's signals and then opens
 * it; the first signal stores the result and queues the resumption.
 */
#include "platform/ui/dialog_finished.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QPointer>
#include <coroutine>
#include <memory>

namespace tessaly {

namespace {
// Shared between the awaiter and the signal handlers, so neither depends on the other's lifetime.
struct FinishedState {
    std::coroutine_handle<> waiting;
    bool done = false;
    int result = QDialog::Rejected;
};

class FinishedAwaiter {
public:
    explicit FinishedAwaiter(QDialog* dialog)
        : dialog_(dialog)
        , state_(std::make_shared<FinishedState>()) {}

    // A null dialog is not waited for; the result stays Rejected.
    bool await_ready() const noexcept { return dialog_.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting) {
        state_->waiting = waiting;
        auto finish = [state = state_](int result) {
            // A dialog that has finished is usually destroyed later, which calls this again.
            // Resuming the coroutine twice would be undefined behaviour.
            if (state->done) return;
            state->done = true;
            state->result = result;
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [state] { state->waiting.resume(); }, Qt::QueuedConnection);
        };
        QObject::connect(dialog_, &QDialog::finished, finish);
        QObject::connect(dialog_, &QObject::destroyed, [finish] { finish(QDialog::Rejected); });
        dialog_->open();
    }

    int await_resume() const noexcept { return state_->result; }

private:
    QPointer<QDialog> dialog_;
    std::shared_ptr<FinishedState> state_;
};
} // namespace

QCoro::Task<int> open_and_wait(QDialog* dialog) {
    FinishedAwaiter finished(dialog);
    int result = co_await finished;
    co_return result;
}

QWidget* dialog_owner() {
    QWidget* owner = QApplication::activeWindow();
    // A popup without a parent ends the walk with null, which leads to the search below.
    while (owner && owner->windowType() == Qt::Popup)
        owner = owner->parentWidget() ? owner->parentWidget()->window() : nullptr;
    if (owner) return owner;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && top->windowType() != Qt::Popup && top->windowType() != Qt::ToolTip)
            return top;
    return nullptr;
}

} // namespace tessaly
