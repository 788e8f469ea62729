#pragma once

#include <chrono>
#include <ctime>
#include <memory>

namespace tessaly {

// A calendar date without a time of day.
using Date = std::chrono::year_month_day;

// "Now" and "today" for the whole program, from one clock that tests can set.
class Clock {
public:
    virtual ~Clock() = default;
    virtual std::chrono::system_clock::time_point now() const = 0;
    // Today's date in local time.
    virtual Date today() const = 0;
};

class SystemClock : public Clock {
public:
    std::chrono::system_clock::time_point now() const override;
    Date today() const override;
};

// A clock that stands still at a chosen date and instant.
class FixedClock : public Clock {
public:
    explicit FixedClock(Date today);
    FixedClock(Date today, std::chrono::system_clock::time_point now);
    std::chrono::system_clock::time_point now() const override { return now_; }
    Date today() const override { return today_; }
    void setToday(Date d) { today_ = d; }
    void setNow(std::chrono::system_clock::time_point t) { now_ = t; }

private:
    Date today_;
    std::chrono::system_clock::time_point now_;
};

const Clock& app_clock();
// Installs a clock for the program (tests); nullptr goes back to the system clock.
void set_app_clock(std::shared_ptr<Clock> clock);

// The calendar fields of an instant in the machine's local time zone.
std::tm local_time(std::chrono::system_clock::time_point when);

// Microseconds since 1970-01-01T00:00:00Z by the program's clock.
long long now_microseconds();

} // namespace tessaly
