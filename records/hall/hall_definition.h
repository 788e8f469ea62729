#pragma once

#include "records/definition.h"

namespace tessaly {

// The hall business: bookings, halls, menus, payments and event costs, with their rules,
// dashboard, reports and sample data. Built on first use and kept for the run.
const AppDefinition& hall_definition();

} // namespace tessaly
