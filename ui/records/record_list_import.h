#pragma once

#include "exchange/import_rows.h"
#include "records/definition.h"

#include <QCoroTask>
#include <QString>
#include <functional>

class QWidget;

namespace tessaly {

class AppController;

// "Imported 12 bookings." followed by each message of the result once, joined by blanks.
QString import_outcome_message(const TableDefinition& table, const ImportResult& result);

// The list's "Import from CSV or Excel": the file dialog, reading the file off the interface
// thread (busy(true) while that and the import run), the import, and one snack bar with the
// outcome or the failure's sentence. The snack bar still shows when the screen has gone
// meanwhile; nothing shows when the user cancels the dialog.
QCoro::Task<void> run_import_flow(QWidget* screen, AppController* controller, const TableDefinition* table,
                                  std::function<void(bool)> busy = {});

} // namespace tessaly
