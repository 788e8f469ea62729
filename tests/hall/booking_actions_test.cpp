/*
 * Runs the actions offered on a booking and checks what they suggest, store and write to disk. A
 * hook takes the place of the values form: it records what an action asks for and returns the
 * reply the test has prepared. A test seeds bookings straight into the store, sets the reply, runs
 * an action by its label, then looks at the recorded calls, the store and the table files in a
 * temporary folder. The reply has to be set before the action runs, since the hook reads it when
 * the form would open.
 */
#include "records/app_controller.h"
#include "records/errors.h"
#include "records/hall/booking_rules.h"
#include "records/hall/dashboard.h"
#include "records/hall/hall_definition.h"
#include "records/hall/reports.h"
#include "records/money_formatter.h"
#include "tests/hall/hall_fixture.h"
#include "tests/support/async.h"
#include "tests/support/temp_data_home.h"

namespace tessaly {
namespace {

using test::day;
using test::run;

// One request for the form, copied by value so that a test can still inspect it after the action
// has finished.
struct FormCall {
    std::string title;
    std::vector<FieldDefinition> fields;
    json::object initial;
    std::string saveLabel;
};

class BookingActions : public test::HallTest {
protected:
    void SetUp() override {
        HallTest::SetUp();
        // The hook is global and captures this fixture, so TearDown must clear it before the
        // fixture is destroyed.
        edit_values_hook() = [this](UiContext*, AppController&, std::string title,
                                    std::vector<FieldDefinition> fields, json::object initial,
                                    std::string saveLabel) -> QCoro::Task<std::optional<json::object>> {
            calls.push_back({title, fields, initial, saveLabel});
            // The suggested values win over any prepared answer. Otherwise the answer goes back,
            // and an empty one means that the user left the form. It isn't used up: the same
            // answer serves later calls until a test changes it.
            if (acceptSuggested) co_return initial;
            co_return answer;
        };
        hall = seed_insert_record(store(), "halls", {{"name", "Crystal Hall"}}, std::nullopt).id;
    }
    void TearDown() override {
        edit_values_hook() = nullptr;
        HallTest::TearDown();
    }

    RecordStore& store() { return controller.store(); }
    // Dereferences the lookup without a check, so the id must be that of a booking in the store.
    Record& stored(const std::string& id) { return *store().recordById("bookings", id); }
    // Seeds a booking whose total is 100 guests x 1,000 = 100,000 unless the values say otherwise.
    // The offset is in days from today. Seeding does not refuse two bookings of one slot, which
    // the tests of a refused save rely on.
    std::string booking(int offset, json::object values) {
        json::object all{{"customer", "Amna"}, {"phone", "0300"}, {"hall", hall}, {"date", day(offset)},
                         {"slot", "Lunch"},    {"guests", 100},   {"rate", 1000}, {"status", "Confirmed"}};
        // Given values replace the defaults key by key. An empty text leaves the key present but
        // empty; it doesn't remove it.
        for (const auto& kv : values)
            all[kv.key()] = kv.value();
        return seed_insert_record(store(), "bookings", all, "BK-").id;
    }
    const RecordAction& action(const char* label) {
        for (const RecordAction& a : controller.definition().table("bookings")->actions)
            if (a.label == label) return a;
        // A label that matches no action fails the test by name, as there is no action to return a
        // reference to.
        throw std::logic_error(label);
    }
    // Keeps the order of the definition, so comparing the result also checks the order in which
    // actions are offered.
    std::vector<std::string> applicable(const std::string& id) {
        std::vector<std::string> out;
        for (const RecordAction& a : controller.definition().table("bookings")->actions)
            if (a.isApplicable(stored(id), store())) out.push_back(a.label);
        return out;
    }
    // Runs the action without asking isApplicable, so tests can also run one that would not be
    // offered.
    QCoro::Task<void> runAction(const char* label, const std::string& id) {
        return action(label).run(RecordActionContext{nullptr, &controller, &stored(id)});
    }
    json::array file(const char* table) {
        auto path = home.dataFolder() / (std::string(table) + ".json.json");
        // A table that was never written reads as an empty array, so an empty result doesn't tell
        // a missing file from an empty one.
        if (!std::filesystem::exists(path)) return {};
        return parse_json_text(test::read_file(path))->as_array();
    }

    test::TempDataHome home;
    // Has to stay below home, whose folder it is given when constructed.
    AppController controller{hall_definition(), home.root()};
    std::string hall;
    std::vector<FormCall> calls;
    std::optional<json::object> answer;
    bool acceptSuggested = false; // the form is saved with the values it suggests
};

TEST_F(BookingActions, OfferedByStatusBalanceAndDate) {
    // "Mark completed" needs a Confirmed booking dated today or earlier; an empty date does not
    // count. "Receive payment" needs a balance above zero: 100,001 paid of 100,000 leaves -1, so
    // it is not offered. A cancelled booking offers nothing.
    const std::vector<std::string> all{"Receive payment", "Add event cost", "Mark completed"};
    struct Case {
        const char* name;
        json::object values;
        double paid; // of a total of 100,000
        std::vector<std::string> offered;
    } cases[] = {
        {"tentative ahead", {{"status", "Tentative"}}, 0, {"Receive payment", "Add event cost"}},
        {"confirmed today", {}, 0, all},
        {"confirmed in the past", {{"date", day(-3)}}, 50000, all},
        {"confirmed tomorrow", {{"date", day(1)}}, 0, {"Receive payment", "Add event cost"}},
        {"confirmed without date", {{"date", ""}}, 0, {"Receive payment", "Add event cost"}},
        {"paid in full", {{"date", day(-1)}}, 100000, {"Add event cost", "Mark completed"}},
        {"overpaid", {}, 100001, {"Add event cost", "Mark completed"}},
        {"completed with a balance",
         {{"status", "Completed"}, {"date", day(-1)}},
         0,
         {"Receive payment", "Add event cost"}},
        {"completed and paid", {{"status", "Completed"}, {"date", day(-1)}}, 100000, {"Add event cost"}},
        {"cancelled", {{"status", "Cancelled"}, {"date", day(-1)}}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string id = booking(0, c.values);
        // With nothing paid, no payment record is made at all, rather than one of amount 0.
        if (c.paid) seed_insert_record(store(), "payments", {{"booking", id}, {"amount", c.paid}}, "PR-");
        EXPECT_EQ(applicable(id), c.offered);
    }
}

TEST_F(BookingActions, ReceivePaymentSuggestsAnAdvanceThenTheBalance) {
    // The total is 100 x 1,500 + 50,000 + 10,000 - 5,000 = 205,000, and 30% of it is the suggested
    // advance of 61,500.
    std::string id = booking(3, {{"status", "Tentative"},
                                 {"rate", 1500},
                                 {"hallcharge", 50000},
                                 {"extras", 10000},
                                 {"discount", 5000}});
    // The method differs from the suggested "Cash", which shows that the stored payment takes the
    // form's reply and not the suggestion.
    answer = json::object{{"amount", 61500}, {"kind", "Advance"}, {"method", "Bank transfer"}};
    run(runAction("Receive payment", id));

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "Receive payment");
    EXPECT_EQ(calls[0].saveLabel, "Save");
    EXPECT_EQ(calls[0].initial, (json::object{{"amount", 61500.0}, {"kind", "Advance"}, {"method", "Cash"}}));
    ASSERT_EQ(calls[0].fields.size(), 3u);
    const FieldDefinition &amount = calls[0].fields[0], &kind = calls[0].fields[1],
                          &method = calls[0].fields[2];
    EXPECT_EQ(std::tie(amount.key, amount.label, amount.kind, amount.required),
              std::tuple("amount", "Amount", FieldKind::money, true));
    EXPECT_EQ(
        std::tie(kind.key, kind.label, kind.choices),
        std::tuple("kind", "Type", std::vector<std::string>{"Advance", "Part payment", "Final payment"}));
    EXPECT_EQ(
        std::tie(method.key, method.label, method.choices),
        std::tuple("method", "Method", std::vector<std::string>{"Cash", "Bank transfer", "Cheque", "Card"}));

    std::vector<Record> payments = store().recordsOf("payments");
    ASSERT_EQ(payments.size(), 1u);
    // Booking, date and number are not among the form's fields: the action adds them, with today
    // as the date.
    EXPECT_EQ(payments[0].values, (json::object{{"booking", id},
                                                {"date", day(0)},
                                                {"amount", 61500},
                                                {"kind", "Advance"},
                                                {"method", "Bank transfer"},
                                                {"number", "PR-0001"}}));
    EXPECT_EQ(stored(id).textValue("status"), "Confirmed");
    // Both changed tables are written.
    EXPECT_EQ(file("payments").size(), 1u);
    EXPECT_EQ(file("bookings").at(0).at("status"), "Confirmed");
    EXPECT_TRUE(store().dirtyTables.empty());

    // Leaving the second form is enough here, as only its suggestion matters: 205,000 - 61,500 =
    // 143,500, now as the final payment.
    answer = std::nullopt;
    run(runAction("Receive payment", id));
    EXPECT_EQ(calls[1].initial,
              (json::object{{"amount", 143500.0}, {"kind", "Final payment"}, {"method", "Cash"}}));
}

TEST_F(BookingActions, SuggestedAdvanceIsThirtyPercentRoundedHalfAwayFromZero) {
    struct Case {
        double rate; // of one guest, the whole total
        // 30% of 5 is 1.5 and gives 2, and -1.5 gives -2; 30,000.3 and 0.3 go down to 30,000 and
        // 0. No answer is set, so no payment is stored, and each new booking gets an advance
        // suggested.
        double advance;
    } cases[] = {{205000, 61500}, {100001, 30000}, {5, 2}, {1, 0}, {-5, -2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        std::string id = booking(3, {{"guests", 1}, {"rate", c.rate}});
        run(runAction("Receive payment", id));
        EXPECT_EQ(calls.back().initial.at("amount"), c.advance);
    }
}

TEST_F(BookingActions, ReceivePaymentKeepsStatusesOtherThanTentative) {
    int offset = -2;
    for (const char* status : {"Completed", "Confirmed", ""}) {
        SCOPED_TRACE(status);
        // The offsets -2, -3 and -4 give each booking its own date; on a shared date and slot the
        // save inside the action would be refused.
        std::string id = booking(offset--, {{"status", status}});
        answer = json::object{{"amount", 10}, {"kind", "Part payment"}, {"method", "Cash"}};
        run(runAction("Receive payment", id));
        EXPECT_EQ(stored(id).textValue("status"), status);
    }
    EXPECT_EQ(store().recordsOf("payments").size(), 3u);
}

TEST_F(BookingActions, LeavingTheFormChangesNothing) {
    std::string id = booking(3, {{"status", "Tentative"}});
    // Seeding may leave tables marked as changed. Clearing them first makes the last check speak
    // of the two actions alone.
    store().dirtyTables.clear();
    for (const char* label : {"Receive payment", "Add event cost"})
        run(runAction(label, id));
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_TRUE(store().recordsOf("payments").empty());
    EXPECT_TRUE(store().recordsOf("expenses").empty());
    // The receipt counter stays at 0, so a form that is left uses up no number.
    EXPECT_EQ(store().counter("payments"), 0);
    EXPECT_EQ(stored(id).textValue("status"), "Tentative");
    EXPECT_TRUE(store().dirtyTables.empty());
}

TEST_F(BookingActions, ARefusedSaveUndoesThePaymentTheNumberAndTheStatus) {
    // Two bookings of one slot, as an import can leave them: saving the second is refused.
    booking(-1, {{"customer", "Bilal"}});
    std::string clash = booking(-1, {{"status", "Tentative"}});
    answer = json::object{{"amount", 500}, {"kind", "Advance"}, {"method", "Cash"}};
    const std::string refusal = "This hall is already booked for that date and slot (BK-0001 Bilal).";

    // The payment needs the booking saved as Confirmed. When that save is refused, the payment,
    // its receipt number and the new status must all be taken back, or the store would hold a
    // receipt for a failed action.
    EXPECT_EQ(test::error_of<ValidationError>(runAction("Receive payment", clash)), refusal);
    EXPECT_TRUE(store().recordsOf("payments").empty());
    EXPECT_EQ(store().counter("payments"), 0);
    EXPECT_EQ(stored(clash).textValue("status"), "Tentative");
    EXPECT_TRUE(file("payments").empty());

    stored(clash).values["status"] = "Confirmed";
    EXPECT_EQ(test::error_of<ValidationError>(runAction("Mark completed", clash)), refusal);
    EXPECT_EQ(stored(clash).textValue("status"), "Confirmed");
    // Undoing has to remove the status again here; putting back an empty text would turn an absent
    // value into a present one.
    stored(clash).values.erase("status");
    EXPECT_EQ(test::error_of<ValidationError>(runAction("Mark completed", clash)), refusal);
    EXPECT_FALSE(stored(clash).value("status")); // an absent status stays absent

    // Once the clash is resolved, the next payment gets the receipt number that was given back.
    stored(clash).values["slot"] = "Dinner";
    run(runAction("Receive payment", clash));
    EXPECT_EQ(store().recordsOf("payments").at(0).textValue("number"), "PR-0001");
    EXPECT_EQ(file("payments").size(), 1u);
}

TEST_F(BookingActions, AddEventCostStoresTheCostWithoutSavingTheBooking) {
    // A booking without phone would be refused by a save: adding a cost does not save it.
    std::string id = booking(-4, {{"phone", ""}});
    answer = json::object{{"date", day(-5)}, {"category", "Cleaning"}, {"amount", 2500}, {"notes", ""}};
    run(runAction("Add event cost", id));

    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].title, "Event cost");
    std::vector<std::string> keys;
    for (const FieldDefinition& f : calls[0].fields)
        keys.push_back(f.key);
    EXPECT_EQ(keys, (std::vector<std::string>{"date", "category", "amount", "notes"}));
    // Only date and category are suggested, the date being the booking's own. The reply uses the
    // day before, so the stored cost shows which of the two was kept.
    EXPECT_EQ(calls[0].initial, (json::object{{"date", day(-4)}, {"category", "Food and ingredients"}}));

    json::array costs = file("expenses");
    ASSERT_EQ(costs.size(), 1u);
    json::object cost = costs[0].as_object();
    // The id is generated on insertion and can't be predicted, so it is left out of the
    // comparison.
    cost.erase("id");
    EXPECT_EQ(
        cost,
        (json::object{
            {"booking", id}, {"date", day(-5)}, {"category", "Cleaning"}, {"amount", 2500}, {"notes", ""}}));
    EXPECT_EQ(event_costs_of_booking(stored(id), store()), 2500);
}

TEST_F(BookingActions, MarkCompletedSavesTheBooking) {
    std::string id = booking(0, {});
    run(runAction("Mark completed", id));
    EXPECT_EQ(stored(id).textValue("status"), "Completed");
    EXPECT_EQ(file("bookings").at(0).at("status"), "Completed");
}

TEST_F(BookingActions, ABookingPaidInFullIsStillPaidInFullAfterARestart) {
    // 52 guests at 1,000.10: the amounts suggested have long fractions that must read back exactly.
    std::string id = booking(-1, {{"guests", 52}, {"rate", 1000.10}, {"status", "Tentative"}});
    acceptSuggested = true;
    // The total is 52,005.20. The first run suggests 30%, 15,601.56 rounded to 15,602, and the
    // second the remaining 36,403.20 or so, as a binary fraction.
    run(runAction("Receive payment", id));
    run(runAction("Receive payment", id));
    run(runAction("Mark completed", id));
    // Checked before the restart, so that a difference found later can only come from writing and
    // reading the files.
    ASSERT_EQ(booking_balance(stored(id), store()), 0.0);

    // A second controller on the same folder knows only what the first one wrote to disk.
    AppController restarted(hall_definition(), home.root());
    run(restarted.loadAll());
    const RecordStore& s = restarted.store();
    const Record& b = *s.recordById("bookings", id);
    // Compared exactly, without a tolerance: the smallest remainder above zero would count as a
    // balance, and "Receive payment" would be offered again for a settled booking.
    EXPECT_EQ(booking_paid_total(b, s), booking_total(b));
    EXPECT_EQ(booking_balance(b, s), 0.0);
    EXPECT_EQ(booking_status_badge(b, s)->label, "Completed");
    std::vector<std::string> offered;
    for (const RecordAction& a : restarted.definition().table("bookings")->actions)
        if (a.isApplicable(b, s)) offered.push_back(a.label);
    EXPECT_EQ(offered, std::vector<std::string>{"Add event cost"});
    EXPECT_EQ(tile_balances_to_collect(s, MoneyFormatter{}), "Rs 0");
    EXPECT_TRUE(report_balances_to_collect(s).rows.empty());
}

} // namespace
} // namespace tessaly
