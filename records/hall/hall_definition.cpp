/*
 * Describes the hall business as data: small builders make field definitions, one function per
 * table gathers them and attaches the booking rules, and hall_definition() joins the tables with
 * the dashboard, reports and sample loader. Tables and fields refer to each other by key text, and
 * the record scan, the reports and the sample data use the same texts. The compiler can't check
 * these links, so a renamed key has to be changed in all those places together.
 */
#include "records/hall/hall_definition.h"

#include "records/hall/booking_actions.h"
#include "records/hall/booking_rules.h"
#include "records/hall/computed_values.h"
#include "records/hall/confirmation_document.h"
#include "records/hall/dashboard.h"
#include "records/hall/reports.h"
#include "records/hall/sample_data.h"

namespace tessaly {

namespace {
using K = FieldKind;

// Base of the other field builders. The texts are taken by value and moved on, and members of
// FieldDefinition not set here keep their defaults.
FieldDefinition field(std::string key, std::string label, FieldKind kind, bool required,
                      bool showInList = false) {
    FieldDefinition f;
    f.key = std::move(key);
    f.label = std::move(label);
    f.kind = kind;
    f.required = required;
    f.showInList = showInList;
    return f;
}

// The choices are the texts that get stored and compared: RecordScan::hasStatus matches
// "Cancelled" and "Completed" letter for letter, so rewording a choice also changes which bookings
// the reports take.
FieldDefinition choice(std::string key, std::string label, bool required, std::vector<std::string> choices,
                       bool showInList = false) {
    FieldDefinition f = field(std::move(key), std::move(label), K::choice, required, showInList);
    f.choices = std::move(choices);
    return f;
}

// `table` is the key of the table pointed at, not its label. The field holds a record id, which
// the event calendar resolves with recordById. showInList has no default here, so each call states
// it.
FieldDefinition ref(std::string key, std::string label, std::string table, bool required, bool showInList) {
    FieldDefinition f = field(std::move(key), std::move(label), K::ref, required, showInList);
    f.refTable = std::move(table);
    return f;
}

// Required and shown in the list. The default is the word "today" and not a computed date: the
// definition is built once, so a date fixed here would stay that of the first use.
FieldDefinition dated_today(std::string key, std::string label) {
    FieldDefinition f = field(std::move(key), std::move(label), K::date, true, true);
    f.defaultValue = "today";
    return f;
}

// Sets the key, labels and icon; the caller adds the fields and everything else. The plural label
// comes before the singular one.
TableDefinition table(std::string key, std::string plural, std::string singular, std::string icon) {
    TableDefinition t;
    t.key = std::move(key);
    t.pluralLabel = std::move(plural);
    t.singularLabel = std::move(singular);
    t.icon = std::move(icon);
    return t;
}

TableDefinition bookings() {
    TableDefinition t = table("bookings", "Bookings", "Booking", "event");
    // A booking carries its own rate and hall charges, and its total reads these, not the menu or
    // hall: 120 guests at 1800 plus 60000 charges and 40000 extras, with no discount, make 316000.
    // An optional amount left out counts as 0, and a booking without a status counts as not
    // cancelled.
    t.fields = {
        field("customer", "Customer name", K::text, true, true),
        field("phone", "Phone", K::phone, true),
        ref("hall", "Hall", "halls", true, true),
        field("date", "Event date", K::date, true, true),
        choice("slot", "Slot", true, {"Lunch", "Dinner", "Full day"}, true),
        choice("event", "Event", false,
               {"Wedding", "Walima", "Mehndi", "Engagement", "Birthday", "Corporate", "Conference", "Other"}),
        field("guests", "Guests", K::number, true),
        ref("menu", "Menu", "menus", false, false),
        field("rate", "Per head rate", K::money, false),
        field("hallcharge", "Hall charges", K::money, false),
        field("extras", "Decor, stage and extras", K::money, false),
        field("discount", "Discount", K::money, false),
        choice("status", "Status", false, {"Tentative", "Confirmed", "Completed", "Cancelled"}),
        field("notes", "Notes", K::multiline, false),
    };
    // The sample loader passes this prefix itself, so the two texts must stay equal.
    t.numberPrefix = "BK-";
    // The computed values and actions are built by calls made now, while the badge, validation and
    // clash functions below are stored uncalled.
    t.computedValues = booking_computed_values();
    t.actions = booking_actions();
    t.documents = {{"Booking confirmation", build_confirmation_document}};
    t.statusBadge = booking_status_badge;
    // Names a field of this table by its key, here the reference to the hall.
    t.parentField = "hall";
    t.newestFirst = true;
    t.validate = validate_booking;
    t.clashKey = booking_clash_key;
    t.clashes = bookings_double_book;
    t.newRecordsCheck = new_bookings_check;
    return t;
}

// The standard charge has the key "charge" here but "hallcharge" in a booking; the sample loader
// copies one into the other.
TableDefinition halls() {
    TableDefinition t = table("halls", "Halls", "Hall", "meeting_room");
    t.fields = {
        field("name", "Name", K::text, true),
        field("capacity", "Seating capacity", K::number, false, true),
        field("charge", "Standard hall charges", K::money, false, true),
    };
    t.titleField = "name";
    t.computedValues = hall_computed_values();
    return t;
}

TableDefinition menus() {
    TableDefinition t = table("menus", "Menus", "Menu", "restaurant_menu");
    t.fields = {
        field("name", "Menu name", K::text, true),
        field("rate", "Per head rate", K::money, true, true),
        field("items", "Dishes", K::multiline, false, true),
    };
    t.titleField = "name";
    return t;
}

// Payments have no total of their own: the reports name this table by key and take its amounts per
// booking off the booking's total.
TableDefinition payments() {
    TableDefinition t = table("payments", "Payments", "Payment", "payments");
    t.fields = {
        ref("booking", "Booking", "bookings", true, true),
        dated_today("date", "Date"),
        choice("kind", "Type", false, {"Advance", "Part payment", "Final payment"}),
        field("amount", "Amount", K::money, true, true),
        choice("method", "Method", false, {"Cash", "Bank transfer", "Cheque", "Card"}),
    };
    t.titleField = "date";
    t.numberPrefix = "PR-";
    t.parentField = "booking";
    t.newestFirst = true;
    return t;
}

// A booking can have several cost records; the sample data gives each past event two.
TableDefinition expenses() {
    TableDefinition t = table("expenses", "Event costs", "Event cost", "receipt");
    t.fields = {
        ref("booking", "Booking", "bookings", true, true),
        dated_today("date", "Date"),
        choice("category", "Cost", false,
               {"Food and ingredients", "Waiters and staff", "Decor and flowers", "Generator and fuel",
                "Sound and lights", "Cleaning", "Other"},
               true),
        field("amount", "Amount", K::money, true, true),
        field("notes", "Notes", K::text, false),
    };
    t.titleField = "category";
    t.parentField = "booking";
    t.newestFirst = true;
    return t;
}
} // namespace

const AppDefinition& hall_definition() {
    // The lambda fills a local step by step while the result stays const. C++ lets one thread
    // build it while other first callers wait. Nothing called in here may call hall_definition()
    // again, as re-entering the initialisation is undefined behaviour.
    static const AppDefinition definition = [] {
        AppDefinition d;
        d.slug = "tessaly";
        d.title = "Tessaly";
        d.description =
            "Hall bookings by date and slot with double-booking checks, per-head menus, advances and "
            "balances, event costs, confirmations and profit per event.";
        d.icon = "celebration";
        // Bookings refer to halls and menus listed after them, which works because a reference is
        // only a key text at this point.
        d.tables = {bookings(), halls(), menus(), payments(), expenses()};
        d.dashboardTiles = hall_dashboard_tiles();
        d.dashboardLists = hall_dashboard_lists();
        d.reports = hall_reports();
        // Stored, not run: it needs a store to fill.
        d.loadSampleData = load_sample_data;
        d.defaultCurrency = "Rs";
        return d;
    }();
    return definition;
}

} // namespace tessaly
