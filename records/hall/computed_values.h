#pragma once

#include "records/definition.h"

#include <vector>

namespace tessaly {

// Total, Received, Balance, Event costs and Profit.
std::vector<ComputedValue> booking_computed_values();
// Upcoming bookings and Revenue last 30 days.
std::vector<ComputedValue> hall_computed_values();

} // namespace tessaly
