/*
 * Runs a record editor page as a question and returns the entered values. The page's save handler
 * only puts the values into a shared holder; the coroutine waits for the page to close and then
 * reads them from there. Without a page stack around the context it returns nothing at once.
 */
#include "ui/editor/quick_form.h"

#include "records/translation.h"
#include "ui/editor/record_editor_page.h"
#include "ui/shell/page_stack.h"

#include <memory>

namespace tessaly {

namespace {
using Kept = std::shared_ptr<std::optional<json::object>>;

QCoro::Task<void> keep(Kept kept, json::object values) {
    *kept = std::move(values);
    co_return;
}
} // namespace

QCoro::Task<std::optional<json::object>> show_quick_form_dialog(UiContext* context, AppController& controller,
                                                                std::string title,
                                                                std::vector<FieldDefinition> fields,
                                                                json::object initialValues,
                                                                std::string saveLabel) {
    PageStack* stack = PageStack::of(widget_of(context));
    if (!stack) co_return std::nullopt;
    // The holder is shared with the save handler, so the values remain readable when the page has
    // gone.
    Kept kept = std::make_shared<std::optional<json::object>>();
    auto* page = new RecordEditorPage(QString::fromStdString(translate(title)), saveLabel, controller,
                                      std::move(fields), std::move(initialValues),
                                      [kept](json::object values) { return keep(kept, std::move(values)); });
    stack->push(page);
    auto closing = page->closed();
    const bool saved = co_await std::move(closing);
    if (!saved || !*kept) co_return std::nullopt;
    std::optional<json::object> entered = *kept;
    co_return entered;
}

} // namespace tessaly
