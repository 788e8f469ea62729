#pragma once

#include "records/definition.h"

#include <vector>

namespace tessaly {

// "Receive payment", "Add event cost" and "Mark completed", in this order. The first and the
// last change the stored booking and save it; when that save is refused they undo their changes
// (the inserted payment, its receipt number, the status) before the refusal reaches the page.
std::vector<RecordAction> booking_actions();

} // namespace tessaly
