/*
 * Takes an import from the choice of a file to the closing message, as one coroutine whose steps
 * each wait for the one before. Success and failure both end in a message and meet again after the
 * try block, where the busy state is cleared; a cancelled choice leaves early.
 */
#include "ui/records/record_list_import.h"

#include "records/app_controller.h"
#include "records/translation.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/snack_bar.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace tessaly {

QString import_outcome_message(const TableDefinition& table, const ImportResult& result) {
    QStringList parts;
    parts << QString::fromStdString(
        translate("Imported {n} {what}.", {{"n", json::value(static_cast<std::uint64_t>(result.imported))},
                                           {"what", json::string(label_in_sentence(table.pluralLabel))}}));
    QStringList seen;
    for (const std::string& message : result.messages) {
        // Duplicates are found after translation, so two messages that read the same in the
        // current language appear once, at the place of the first.
        const QString text = QString::fromStdString(translate(message));
        if (seen.contains(text)) continue;
        seen << text;
        parts << text;
    }
    return parts.join(' ');
}

QCoro::Task<void> run_import_flow(QWidget* screen, AppController* controller, const TableDefinition* table,
                                  std::function<void(bool)> busy) {
    // The message goes to the window, which outlives a screen that the user leaves meanwhile.
    QPointer<QWidget> window = screen ? screen->window() : nullptr;
    // Refers to the parameter in the coroutine's frame, which lives across every co_await, so this
    // lambda and the one that captures it below stay valid until the flow ends.
    auto setBusy = [&busy](bool on) {
        if (busy) busy(on);
    };
    QString message;
    try {
        std::function<void()> reading = [&setBusy] { setBusy(true); };
        std::optional<PickedImportFile> picked = co_await pick_import_file(std::move(reading));
        if (!picked) co_return;
        ImportTable sheet = co_await read_import_table(std::move(*picked));
        ImportResult result = co_await import_rows(*controller, *table, std::move(sheet));
        message = import_outcome_message(*table, result);
    } catch (...) {
        message = failure_sentence(std::current_exception());
    }
    setBusy(false);
    if (window) SnackBar::show(window, message);
}

} // namespace tessaly
