// `co_await timer` on a QTimer for the Windows build, where QCoro's own library is not to be
// had: the awaiter that qcorotimer.h declares, resuming on the timer's next timeout.

#include <QCoroTimer>
#include <QTimer>

namespace QCoro::detail {

QCoroTimer::WaitForTimeoutOperation::WaitForTimeoutOperation(QTimer* timer)
    : mTimer(timer) {}

QCoroTimer::WaitForTimeoutOperation::WaitForTimeoutOperation(QTimer& timer)
    : mTimer(&timer) {}

bool QCoroTimer::WaitForTimeoutOperation::await_ready() const noexcept {
    return !mTimer || !mTimer->isActive();
}

void QCoroTimer::WaitForTimeoutOperation::await_suspend(std::coroutine_handle<> awaitingCoroutine) {
    mConn = QObject::connect(
        mTimer.data(), &QTimer::timeout, mTimer.data(), [awaitingCoroutine] { awaitingCoroutine.resume(); },
        Qt::SingleShotConnection);
}

void QCoroTimer::WaitForTimeoutOperation::await_resume() const {}

QCoroTimer::QCoroTimer(QTimer* timer)
    : mTimer(timer) {}

Task<void> QCoroTimer::waitForTimeout() const {
    if (!mTimer || !mTimer->isActive()) co_return;
    WaitForTimeoutOperation timeout(mTimer.data());
    co_await timeout;
}

} // namespace QCoro::detail
