/*
 * Asks before a delete and words the question. The asking is left to confirm_dialog() with fixed
 * button labels, while the text is put together separately from what the delete cascade would
 * remove, so a caller can also pass a text of its own.
 */
#include "ui/dialogs/confirm_delete_dialog.h"

#include "records/delete_cascade.h"
#include "records/translation.h"
#include "ui/dialogs/app_dialog.h"

namespace tessaly {

QCoro::Task<bool> confirm_delete_dialog(QWidget* from, QString title, QString text) {
    auto asking =
        confirm_dialog(from, std::move(title), std::move(text), QString::fromStdString(translate("Cancel")),
                       QString::fromStdString(translate("Delete")));
    co_return co_await std::move(asking);
}

QString delete_confirmation_text(const AppController& controller, const Record& record) {
    const json::string name(controller.recordTitle(&record));
    std::vector<std::string> parts; // "2 bookings", "1 event cost"
    // Gives one phrase for each table, with the singular label for a count of 1 and the plural
    // otherwise.
    for (const auto& [table, n] : delete_cascade(controller, record).removedPerTable())
        parts.push_back(translate(
            "{n} {what}",
            {{"n", json::value(static_cast<std::uint64_t>(n))},
             {"what", json::string(label_in_sentence(n == 1 ? table->singularLabel : table->pluralLabel))}}));
    if (parts.empty())
        return QString::fromStdString(
            translate("{name} will be removed from this device. This cannot be undone.", {{"name", name}}));
    std::string list = parts.front();
    // Joins through translated patterns, so a language can set its own separators. Three parts a,
    // b and c become "a, b" at i = 1 and "a, b and c" at i = 2; two parts go straight to "a and
    // b".
    for (std::size_t i = 1; i < parts.size(); ++i)
        list = translate(i + 1 < parts.size() ? "{list}, {item}" : "{list} and {item}",
                         {{"list", json::string(list)}, {"item", json::string(parts[i])}});
    return QString::fromStdString(
        translate("{name} will be removed from this device with its {records}. This cannot be undone.",
                  {{"name", name}, {"records", json::string(list)}}));
}

} // namespace tessaly
