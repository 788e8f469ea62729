#pragma once

#include "platform/clock.h"
#include "records/record_store.h"

#include <gtest/gtest.h>
#include <string>

namespace tessaly::test {

// Today for every hall test: a Thursday, with the month's end and a daylight-saving change
// (29 March in Europe) inside the windows.
inline constexpr Date hallToday{std::chrono::year{2026}, std::chrono::March, std::chrono::day{5}};

// The date key `offset` days from today.
std::string day(int offset);

// Halls, bookings, payments and costs put straight into a store, numbered like real ones.
struct HallStore {
    RecordStore store;

    std::string hall(const std::string& name, json::value capacity = nullptr);
    // A confirmed booking of the hall, `offset` days from today, with the values given over it.
    std::string booking(const std::string& hallId, int offset, json::object values = {});
    std::string payment(const std::string& bookingId, json::value amount, int offset = 0,
                        json::object values = {});
    std::string cost(const std::string& bookingId, json::value amount);
    const Record& get(const char* table, const std::string& id) const { return *store.recordById(table, id); }
};

// Sets the clock to hallToday for each test and back afterwards.
class HallTest : public ::testing::Test {
protected:
    void SetUp() override { set_app_clock(std::make_shared<FixedClock>(hallToday)); }
    void TearDown() override { set_app_clock(nullptr); }
};

} // namespace tessaly::test
