#pragma once

#include <QCoroTask>
#include <coroutine>
#include <memory>
#include <vector>

namespace tessaly {

// The result of something that closes once (a page, a dialog), for openers to await. Those
// waiting go on from the event loop, never from inside the click or destructor that settled it.
class PendingResult {
public:
    static std::shared_ptr<PendingResult> make() { return std::make_shared<PendingResult>(); }

    void settle(int result);
    bool done() const { return done_; }
    int result() const { return result_; }
    // Completes with the result once settled.
    static QCoro::Task<int> wait(std::shared_ptr<PendingResult> pending);

private:
    struct Awaiter {
        PendingResult* pending;
        bool await_ready() const noexcept { return pending->done_; }
        void await_suspend(std::coroutine_handle<> waiter) { pending->waiters_.push_back(waiter); }
        int await_resume() const noexcept { return pending->result_; }
    };

    bool done_ = false;
    int result_ = 0;
    std::vector<std::coroutine_handle<>> waiters_;
};

} // namespace tessaly
