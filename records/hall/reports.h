#pragma once

#include "records/definition.h"

#include <vector>

namespace tessaly {

class RecordStore;

// Every upcoming booking of the next 365 days by date and slot.
ReportResult report_event_calendar(const RecordStore& store);
// Bookings with money still to receive, earliest date first, past events included.
ReportResult report_balances_to_collect(const RecordStore& store);
// Events of today and earlier, latest first: revenue, costs and profit.
ReportResult report_profit_per_event(const RecordStore& store);

std::vector<ReportDefinition> hall_reports();

} // namespace tessaly
