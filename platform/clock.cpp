/*
 * Supplies the time through one replaceable, process-wide clock. Code that asks app_clock or
 * now_microseconds follows a clock installed by set_app_clock, while SystemClock reads the system
 * directly.
 */
#include "platform/clock.h"

#include <ctime>

namespace tessaly {

namespace {
std::shared_ptr<Clock>& installed() {
    static std::shared_ptr<Clock> clock = std::make_shared<SystemClock>();
    return clock;
}
} // namespace

std::chrono::system_clock::time_point SystemClock::now() const {
    return std::chrono::system_clock::now();
}

std::tm local_time(std::chrono::system_clock::time_point when) {
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &t);
#else
    localtime_r(&t, &local);
#endif
    return local;
}

Date SystemClock::today() const {
    const std::tm local = local_time(std::chrono::system_clock::now());
    // The C fields count years from 1900 and months from 0: 124 and 2 stand for March 2024.
    return Date{std::chrono::year{local.tm_year + 1900}, std::chrono::month{unsigned(local.tm_mon + 1)},
                std::chrono::day{unsigned(local.tm_mday)}};
}

FixedClock::FixedClock(Date today)
    : FixedClock(today, std::chrono::sys_days{today} + std::chrono::hours{12}) {}

FixedClock::FixedClock(Date today, std::chrono::system_clock::time_point now)
    : today_(today)
    , now_(now) {}

const Clock& app_clock() {
    return *installed();
}

void set_app_clock(std::shared_ptr<Clock> clock) {
    // Replacing the clock can end the old one's life, so don't keep a reference from app_clock
    // across this call.
    installed() = clock ? std::move(clock) : std::make_shared<SystemClock>();
}

long long now_microseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(app_clock().now().time_since_epoch())
        .count();
}

} // namespace tessaly
