#pragma once

namespace tessaly {

class RecordStore;

// Two halls, two menus and six bookings around today with their payments and, for past events,
// their costs. Unchecked and unwritten: adds to whatever the store holds, with the next numbers.
void load_sample_data(RecordStore& store);

} // namespace tessaly
