#pragma once

#include "records/app_controller.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace tessaly {

// What deleting a record comes to. Its dependent rows go with it, and theirs with them, however
// deep, so that no record is left pointing at a removed one; any other reference to a record
// that would go blocks the delete.
struct DeleteCascade {
    // The records removed with it (not the record itself), each once, in the order found: the
    // record's own dependent rows as find_referencing_records lists them, then theirs.
    std::vector<ReferencingRecord> removed;
    // References to the record or to one of those from records that stay, the record's own first.
    std::vector<ReferencingRecord> blocking;

    // How many records of each table go with it, tables in the order of their first record.
    std::vector<std::pair<const TableDefinition*, std::size_t>> removedPerTable() const;
};

// One pass over each referring table, however many records go.
DeleteCascade delete_cascade(const AppController& controller, const Record& record);

} // namespace tessaly
