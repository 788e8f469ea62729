/*
 * Builds test records at dates relative to the fixed today and inserts them with
 * seed_insert_record, without going through a controller's saveRecord. Each helper returns the new
 * id, which the next one takes: hall, then booking, then payment or cost.
 */
#include "tests/hall/hall_fixture.h"

#include "records/hall/booking_rules.h"

namespace tessaly::test {

std::string day(int offset) {
    return date_key(add_days(hallToday, offset));
}

std::string HallStore::hall(const std::string& name, json::value capacity) {
    json::object values{{"name", name}};
    // Without a capacity the key is left out altogether, rather than stored as null.
    if (!capacity.is_null()) values["capacity"] = capacity;
    return seed_insert_record(store, "halls", values, std::nullopt).id;
}

std::string HallStore::booking(const std::string& hallId, int offset, json::object values) {
    json::object all{{"customer", "Customer"}, {"phone", "0300"}, {"hall", hallId}, {"date", day(offset)},
                     {"slot", "Lunch"},        {"guests", 100},   {"rate", 1000},   {"status", "Confirmed"}};
    // Given values replace the defaults key by key and may add new keys, such as a discount.
    for (const auto& kv : values)
        all[kv.key()] = kv.value();
    return seed_insert_record(store, "bookings", all, "BK-").id;
}

std::string HallStore::payment(const std::string& bookingId, json::value amount, int offset,
                               json::object values) {
    json::object all{{"booking", bookingId}, {"date", day(offset)}, {"kind", "Advance"}, {"amount", amount}};
    for (const auto& kv : values)
        all[kv.key()] = kv.value();
    return seed_insert_record(store, "payments", all, "PR-").id;
}

std::string HallStore::cost(const std::string& bookingId, json::value amount) {
    return seed_insert_record(store, "expenses",
                              {{"booking", bookingId}, {"date", day(0)}, {"amount", amount}}, std::nullopt)
        .id;
}

} // namespace tessaly::test
