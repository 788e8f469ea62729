#pragma once

#include "records/definition.h"

namespace tessaly::test {

// A small business with the shapes the engine must handle: a numbered table with a parent
// (orders belong to a shop), a table that hangs on orders (lines), a blocking reference
// (an order names a product), a table without title field or prefix (notes).
const AppDefinition& shop_definition();

} // namespace tessaly::test
