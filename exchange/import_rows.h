#pragma once

#include "exchange/import/import_table.h"
#include "exchange/pick_file.h"
#include "records/definition.h"

#include <QCoroTask>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tessaly {

class AppController;

// The file that the user picked for an import.
using PickedImportFile = PickedFile;

// What an import did: the records stored and the messages that arose (translated, each once,
// in the order in which they first arose).
struct ImportResult {
    std::size_t imported = 0;
    std::vector<std::string> messages;
};

// The open dialog for a CSV, TSV, TXT or XLSX file; nothing when the user cancels. A file
// known to be larger than 15 MB is refused; the bytes are read off the interface thread, after
// `reading` was called.
QCoro::Task<std::optional<PickedImportFile>> pick_import_file(std::function<void()> reading = {});

// read_import_file on a background thread: the window goes on drawing while a large file is
// read. Throws the reader's ImportException.
QCoro::Task<ImportTable> read_import_table(PickedImportFile file);

// Turns every data row into a new record of the table, stores them with their numbers and saves.
// A row is skipped when saving its record would be refused: a required value missing, or the
// table's rule (a booking of a taken slot, more guests than the hall seats), judged against the
// stored records and the rows taken before it; one message counts the skipped rows by reason.
// Choices and yes/no words are read in English and in the interface language, as the export
// writes them. When the texts taken pass what the table's file can hold, the import stops with a
// ValidationError; when the save fails, the failure is passed on. Either way the records and the
// numbers they drew are taken back out of the store first, so that nothing stays in memory that
// could never be written.
QCoro::Task<ImportResult> import_rows(AppController& controller, const TableDefinition& table,
                                      ImportTable sheet);

} // namespace tessaly
