#include "ui/shell/page_stack_result.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace tessaly {

void PendingResult::settle(int result) {
    if (done_) return;
    done_ = true;
    result_ = result;
    for (std::coroutine_handle<> waiter : std::exchange(waiters_, {}))
        QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
}

QCoro::Task<int> PendingResult::wait(std::shared_ptr<PendingResult> pending) {
    // The shared pointer in this frame keeps the state alive until the waiter has resumed.
    co_return co_await Awaiter{pending.get()};
}

} // namespace tessaly
