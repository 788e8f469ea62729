/*
 * Assembles the printable confirmation of one booking from the booking, the hall and menu it
 * refers to, and its payments. build_confirmation_document looks these up, fills in the details,
 * and has one helper lay out the charges and another the payments as rows of text. The totals come
 * from the shared booking rules and not from adding up the printed rows. One formatter, read from
 * the store's settings, writes the numbers throughout.
 */
#include "records/hall/confirmation_document.h"

#include "records/hall/booking_rules.h"
#include "records/money_formatter.h"
#include "records/record_store.h"

namespace tessaly {

namespace {
const std::string dot = " \u00B7 ";

DocumentSection item_section(const Record& b, const MoneyFormatter& f) {
    DocumentSection s;
    s.columns = {"Item", "Amount"};
    // Columns count from 0, so 1 is Amount.
    s.rightAlignedColumns = {1};
    const double guests = b.numberValue("guests"), rate = b.numberValue("rate");
    // Added even when guests or rate is 0, so the section has at least this row. 200 guests at 15
    // give an amount of 3000.
    s.rows.push_back({"Food: " + f.formatNumber(guests) + " guests \u00D7 " + f.formatNumber(rate),
                      f.formatNumber(guests * rate)});
    // A missing or unreadable amount reads as 0, so its row is left out too.
    if (double v = b.numberValue("hallcharge"); v > 0) s.rows.push_back({"Hall charges", f.formatNumber(v)});
    if (double v = b.numberValue("extras"); v > 0)
        s.rows.push_back({"Decor, stage and extras", f.formatNumber(v)});
    // The discount is stored as a positive number and gets its minus sign only here, as
    // booking_total subtracts it.
    if (double v = b.numberValue("discount"); v > 0) s.rows.push_back({"Discount", "-" + f.formatNumber(v)});
    return s;
}

// Rows keep the order of the payments given, so the caller sorts them first.
DocumentSection payment_section(const std::vector<const Record*>& payments, const MoneyFormatter& f) {
    DocumentSection s;
    s.title = "Payments received";
    s.columns = {"Date", "Receipt", "Type", "Amount"};
    s.rightAlignedColumns = {3};
    for (const Record* p : payments)
        s.rows.push_back({format_display_date(p->dateValue("date")), p->textValue("number"),
                          p->textValue("kind"), f.formatNumber(p->numberValue("amount"))});
    return s;
}
} // namespace

PrintableDocument build_confirmation_document(const Record& b, const RecordStore& store) {
    const MoneyFormatter f = MoneyFormatter::fromSettings(store);
    // The hall and the menu may each be null when no record has the stored id; the details then
    // show an empty text instead of failing.
    const Record* hall = store.recordById("halls", b.textValue("hall"));
    const Record* menu = store.recordById("menus", b.textValue("menu"));
    std::vector<const Record*> payments = store.recordsWhere("payments", "booking", json::value(b.id));
    sort_by_date(payments);

    PrintableDocument doc;
    doc.title = "Booking confirmation";
    doc.number = b.textValue("number");
    doc.issuedOn = format_display_date(today_date());
    doc.details = {
        {"Customer", b.textValue("customer") + dot + b.textValue("phone")},
        {"Event",
         b.textValue("event") + dot + format_display_date(b.dateValue("date")) + dot + b.textValue("slot")},
        {"Hall", hall ? hall->textValue("name") : std::string()},
        {"Guests", f.formatNumber(b.numberValue("guests"))},
        {"Menu", menu ? menu->textValue("name") + ": " + menu->textValue("items") : std::string()},
    };
    doc.sections.push_back(item_section(b, f));
    // Without payments the section is left out whole, while the Received line below still appears.
    if (!payments.empty()) doc.sections.push_back(payment_section(payments, f));
    // With a total of 1000 and payments of 300 and 200, these lines stand for 1000, 500 and 500.
    // An overpaid booking shows a negative balance.
    doc.totals = {
        {"Total", f.formatMoney(booking_total(b))},
        {"Received", f.formatMoney(booking_paid_total(b, store))},
        {"Balance due before the event", f.formatMoney(booking_balance(b, store))},
    };
    doc.notes = b.textValue("notes");
    doc.signatureLabels = {"Customer", "Hall manager"};
    return doc;
}

} // namespace tessaly
