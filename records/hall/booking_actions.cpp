#include "records/hall/booking_actions.h"

#include "records/app_controller.h"
#include "records/errors.h"
#include "records/hall/booking_rules.h"

#include <cmath>
#include <initializer_list>

namespace tessaly {

namespace {
// The fields of the controller's table with these keys, in the order given.
std::vector<FieldDefinition> fields_of(const AppController& c, std::string_view tableKey,
                                       std::initializer_list<std::string_view> keys) {
    std::vector<FieldDefinition> out;
    if (const TableDefinition* table = c.definition().table(tableKey))
        for (std::string_view key : keys)
            if (const FieldDefinition* f = table->field(key)) out.push_back(*f);
    return out;
}

json::object with_form_values(json::object values, const json::object& entered) {
    for (const auto& kv : entered)
        values[kv.key()] = kv.value();
    return values;
}

// Sets the booking's status when one is given and saves the booking. When the save is refused,
// puts the old status back and runs `undoMore` before passing the refusal on, so that the store
// holds only what is written. A failed write is passed on as it is: the change stays in memory
// and dirty, and the next save writes it.
QCoro::Task<void> save_booking(AppController& c, std::string id, std::optional<std::string> status,
                               std::function<void()> undoMore) {
    Record* b = c.store().recordById("bookings", id);
    if (!b) co_return;
    std::optional<json::value> before;
    if (const json::value* v = b->value("status")) before = *v;
    if (status) b->values["status"] = *status;
    try {
        co_await c.saveRecord(*b);
    } catch (const ValidationError&) {
        if (Record* stored = c.store().recordById("bookings", id)) {
            if (before)
                stored->values["status"] = *before;
            else
                stored->values.stable_erase("status");
        }
        if (undoMore) undoMore();
        throw;
    }
}

QCoro::Task<void> receive_payment(RecordActionContext ctx) {
    AppController& c = *ctx.controller;
    const Record& b = *ctx.record;
    const std::string id = b.id;
    const double received = booking_paid_total(b, c.store());
    json::object initial{
        {"amount", received != 0 ? booking_balance(b, c.store()) : std::round(booking_total(b) * 0.3)},
        {"kind", received != 0 ? "Final payment" : "Advance"},
        {"method", "Cash"},
    };
    // Each task is made in a statement of its own: g++ 12 mishandles temporaries inside an awaited
    // full-expression (an initializer list fails to compile, a lambda is destroyed twice).
    auto asking = edit_values_hook()(ctx.page, c, "Receive payment",
                                     fields_of(c, "payments", {"amount", "kind", "method"}),
                                     std::move(initial), "Save");
    std::optional<json::object> entered = co_await std::move(asking);
    // The booking may have gone while the form was open (a sync, a restore).
    const Record* booking = c.store().recordById("bookings", id);
    if (!entered || !booking) co_return;

    RecordStore& store = c.store();
    const long long counterBefore = store.counter("payments");
    const std::string paymentId =
        seed_insert_record(store, "payments",
                           with_form_values({{"booking", id}, {"date", date_key(today_date())}}, *entered),
                           "PR-")
            .id;
    const long long counterAfter = store.counter("payments");
    std::optional<std::string> status;
    if (booking->textValue("status") == "Tentative") status = "Confirmed";
    auto saving = save_booking(c, id, status, [&store, paymentId, counterBefore, counterAfter] {
        store.tableRecords("payments").remove(paymentId);
        // The refused payment was never written, so its receipt number is given again.
        if (store.counter("payments") == counterAfter) store.setCounter("payments", counterBefore);
    });
    co_await std::move(saving);
}

QCoro::Task<void> add_event_cost(RecordActionContext ctx) {
    AppController& c = *ctx.controller;
    const std::string id = ctx.record->id;
    json::object initial{{"date", ctx.record->textValue("date")}, {"category", "Food and ingredients"}};
    auto asking = edit_values_hook()(ctx.page, c, "Event cost",
                                     fields_of(c, "expenses", {"date", "category", "amount", "notes"}),
                                     std::move(initial), "Save");
    std::optional<json::object> entered = co_await std::move(asking);
    if (!entered || !c.store().recordById("bookings", id)) co_return;
    seed_insert_record(c.store(), "expenses", with_form_values({{"booking", id}}, *entered), std::nullopt);
    co_await c.saveDirtyTables();
}

QCoro::Task<void> mark_completed(RecordActionContext ctx) {
    auto saving = save_booking(*ctx.controller, ctx.record->id, "Completed", {});
    co_await std::move(saving);
}
} // namespace

std::vector<RecordAction> booking_actions() {
    return {
        {"Receive payment", "payments", receive_payment,
         [](const Record& b, const RecordStore& s) {
             return is_not_cancelled(b) && booking_balance(b, s) > 0;
         }},
        {"Add event cost", "add_card", add_event_cost,
         [](const Record& b, const RecordStore&) { return is_not_cancelled(b); }},
        {"Mark completed", "flag", mark_completed,
         [](const Record& b, const RecordStore&) {
             return b.textValue("status") == "Confirmed" && is_today_or_past(b);
         }},
    };
}

} // namespace tessaly
