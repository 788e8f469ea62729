#pragma once

#include "records/printable_document.h"

namespace tessaly {

class RecordStore;
struct Record;

// The booking confirmation of a booking: its details, items, payments received (earliest
// first) and totals. Numbers are written whole whatever the "decimals" setting.
PrintableDocument build_confirmation_document(const Record& booking, const RecordStore& store);

} // namespace tessaly
