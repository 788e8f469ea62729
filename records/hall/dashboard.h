#pragma once

#include "records/definition.h"

#include <string>
#include <vector>

namespace tessaly {

class MoneyFormatter;
class RecordStore;
struct Record;

// Tile values, already formatted.
std::string tile_events_next_30_days(const RecordStore& store, const MoneyFormatter& formatter);
std::string tile_received_last_30_days(const RecordStore& store, const MoneyFormatter& formatter);
std::string tile_balances_to_collect(const RecordStore& store, const MoneyFormatter& formatter);
std::string tile_profit_last_30_days(const RecordStore& store, const MoneyFormatter& formatter);

// Upcoming bookings of the next 7 days, earliest first.
std::vector<const Record*> dash_list_this_week(const RecordStore& store);
// Tentative bookings, whatever their date, in the store's order.
std::vector<const Record*> dash_list_tentative(const RecordStore& store);

std::vector<DashboardTile> hall_dashboard_tiles();
std::vector<DashboardList> hall_dashboard_lists();

} // namespace tessaly
