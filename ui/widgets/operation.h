#pragma once

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

namespace tessaly {

// Where the sentence of a failed operation is shown.
enum class FailureDisplay {
    snackBar, // for 4 seconds at the bottom of the window
    handler,  // given to the onFailure callback only
};

struct OperationOptions {
    FailureDisplay display = FailureDisplay::snackBar;
    // Called with the sentence (already translated) when the operation fails and the context
    // is still there; with FailureDisplay::snackBar it is called as well as the snack bar.
    std::function<void(const QString&)> onFailure;
};

// The one way a screen starts an operation (a save, a delete, loading the sample, an import):
// - the control that started it is disabled while it runs, so a second click can't start it
//   again, and enabled again afterwards when it still exists. When it had the focus and the user
//   has not moved it meanwhile, the focus comes back to it, or, when the operation took it away
//   (hidden, disabled, built anew, deleted), to the control in its place or the view's first one
//   (see FocusPlace), so the keyboard never ends up with nothing;
// - the operation is awaited to its end, never dropped;
// - afterwards nothing is touched unless the context widget is still alive;
// - a failure shows its sentence: the message of the user-facing error family as it is, any
//   other failure as a general sentence (its text is kept for developers, never shown).
// Gives true when the operation ended without failure and the context is still alive.
QCoro::Task<bool> run_operation(QWidget* context, QWidget* control,
                                std::function<QCoro::Task<void>()> operation, OperationOptions options = {});

// True while an operation started from this control runs.
bool operation_running(const QWidget* control);
// The control whose focus a running operation holds back until it ends (the focus then rests
// with nobody, or with the control Qt picked when the window became active again), or nullptr.
// A page opened by the operation returns the focus to it through this.
QWidget* parked_focus_control();

// Starts run_operation from a click and lets it run to its end on its own.
void start_operation(QWidget* context, QWidget* control, std::function<QCoro::Task<void>()> operation,
                     OperationOptions options = {});

// The sentence for a failure caught at the edge of an operation.
QString failure_sentence(const std::exception_ptr& failure);

} // namespace tessaly
