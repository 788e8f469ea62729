// `co_await reply` on a QNetworkReply for the Windows build, where QCoro's own library is not
// to be had: the awaiter that qcoronetworkreply.h declares, resuming when the reply finishes.

#include <QCoroNetworkReply>
#include <QNetworkReply>
#include <memory>

namespace QCoro::detail {

QCoroNetworkReply::WaitForFinishedOperation::WaitForFinishedOperation(QPointer<QNetworkReply> reply)
    : mReply(std::move(reply)) {}

bool QCoroNetworkReply::WaitForFinishedOperation::await_ready() const noexcept {
    return !mReply || mReply->isFinished();
}

void QCoroNetworkReply::WaitForFinishedOperation::await_suspend(std::coroutine_handle<> awaitingCoroutine) {
    // Resumes once: on the reply's end, or when the reply is deleted first.
    auto resumed = std::make_shared<bool>(false);
    auto resume = [awaitingCoroutine, resumed] {
        if (*resumed) return;
        *resumed = true;
        awaitingCoroutine.resume();
    };
    QObject::connect(mReply.data(), &QNetworkReply::finished, mReply.data(), resume,
                     Qt::SingleShotConnection);
    QObject::connect(mReply.data(), &QObject::destroyed, resume);
}

QNetworkReply* QCoroNetworkReply::WaitForFinishedOperation::await_resume() const noexcept {
    return mReply.data();
}

} // namespace QCoro::detail
