#pragma once

#include "records/app_controller.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace tessaly {

// What deleting a record comes to. Its dependent rows go with it, and theirs with them, however
// deep, so that no record is left pointing at a removed one. Any other reference to the record
// blocks the delete, and so does one to a row that would go with it from a record that stays.
struct DeleteCascade {
    // The records removed with it (not the record itself), each once, in the order found: the
    // record's own dependent rows as find_referencing_records lists them, then theirs.
    std::vector<ReferencingRecord> removed;
    // The references that block: the record's own first, in find_referencing_records' order.
    std::vector<ReferencingRecord> blocking;

    // How many records of each table go with it, tables in the order of their first record.
    std::vector<std::pair<const TableDefinition*, std::size_t>> removedPerTable() const;
};

// One pass over each referring table, however many records go.
DeleteCascade delete_cascade(const AppController& controller, const Record& record);

// Every record that refers to the given one, table by table, field by field, in table order.
std::vector<ReferencingRecord> find_referencing_records(const AppController& controller,
                                                        const Record& record);

} // namespace tessaly
