/*
 * Opens the detail and editor pages of a record on the page stack that holds the calling widget.
 * The editor's save callback and the coroutine that waits for the page share one copy of the
 * record, into which the entered values are merged before the controller saves it. The installed
 * hook leads from a list row to the detail page.
 */
#include "ui/records/record_pages.h"

#include "records/app_controller.h"
#include "records/translation.h"
#include "ui/editor/record_editor_page.h"
#include "ui/records/record_detail_page.h"
#include "ui/records/record_list_tile.h"
#include "ui/shell/page_stack.h"

#include <memory>

namespace tessaly {

namespace {
// Puts the entered values into the record (other keys, such as its number, stay) and saves it.
QCoro::Task<void> save_entered(AppController* controller, std::shared_ptr<Record> record,
                               json::object entered) {
    // The pointer is taken by value, so the record lives in this coroutine's frame until the save
    // has finished, even if the page is gone by then.
    for (const auto& entry : entered)
        record->values[entry.key()] = entry.value();
    auto saving = controller->saveRecord(*record);
    co_await std::move(saving);
}
} // namespace

void open_record_detail(QWidget* from, AppController& controller, const std::string& tableKey,
                        const std::string& recordId) {
    if (PageStack* stack = PageStack::of(from))
        stack->push(new RecordDetailPage(controller, tableKey, recordId));
}

QCoro::Task<bool> open_record_editor(QWidget* from, AppController& controller, Record record) {
    const TableDefinition* table = controller.definition().table(record.table);
    PageStack* stack = PageStack::of(from);
    // An unknown table or a widget outside a page stack gives false, the same answer as closing
    // without saving.
    if (!table || !stack) co_return false;
    const std::string what = label_in_sentence(table->singularLabel);
    // The controller is asked while the record is still whole; it is moved from just below.
    const std::string title = translate(controller.isNewRecord(record) ? "New {what}" : "Edit {what}",
                                        {{"what", json::string(what)}});
    auto shared = std::make_shared<Record>(std::move(record));
    auto* page = new RecordEditorPage(QString::fromStdString(title), "Save", controller, table->fields,
                                      shared->values, [c = &controller, shared](json::object entered) {
                                          return save_entered(c, shared, std::move(entered));
                                      });
    stack->push(page);
    auto closing = page->closed();
    co_return co_await std::move(closing);
}

void install_record_page_hooks(AppController& controller) {
    // The hook keeps a bare pointer, so the controller must outlive its use. Installing again
    // replaces the hook for the earlier controller.
    open_record_hook() = [c = &controller](QWidget* from, const std::string& tableKey,
                                           const std::string& id) {
        open_record_detail(from, *c, tableKey, id);
    };
}

} // namespace tessaly
