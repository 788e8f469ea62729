/*
 * Builds the shop business that the record tests run on. Its references form a chain, from notes
 * to lines to orders to shops, with products to the side, so a test can follow a change through
 * several levels.
 */
#include "tests/records/test_definition.h"

#include "records/record_store.h"

namespace tessaly::test {

const AppDefinition& shop_definition() {
    // Built on the first call and then shared by reference, so it stays const. A test that needs a
    // variant copies it and changes the copy.
    static const AppDefinition def = [] {
        AppDefinition d;
        d.slug = "tessaly";
        d.title = "Shopkeeper";
        d.defaultCurrency = "Rs";

        TableDefinition orders;
        orders.key = "orders";
        orders.pluralLabel = "Orders";
        orders.singularLabel = "Order";
        orders.numberPrefix = "OR-";
        orders.parentField = "shop";
        orders.newestFirst = true;
        // The entries are filled by position: the fifth place holds the choices, the sixth the key
        // of the table a ref points to. An entry that needs a later place fills the earlier ones,
        // as the date does to reach "today".
        orders.fields = {
            {"customer", "Customer name", FieldKind::text, true},
            {"shop", "Shop", FieldKind::ref, true, {}, "shops"},
            {"product", "Product", FieldKind::ref, false, {}, "products"},
            {"date", "Order date", FieldKind::date, false, {}, {}, false, "today"},
            {"slot", "Slot", FieldKind::choice, true, {"Morning", "Evening"}},
            {"state", "State", FieldKind::choice, false, {"Open", "Closed"}, {}, false, "Closed"},
            {"total", "Total", FieldKind::money},
            {"tax", "Tax", FieldKind::percent},
            {"year", "Model year", FieldKind::number},
            {"count", "Count", FieldKind::number},
            {"paid", "Paid", FieldKind::toggle},
        };
        // A returned text is the reason for refusal and nullopt accepts the record. The match is
        // exact, so "blocked" would pass.
        orders.validate = [](const Record& r, const RecordStore&) -> std::optional<std::string> {
            if (r.textValue("customer") == "Blocked") return std::string("Blocked customers can't order.");
            return std::nullopt;
        };

        TableDefinition shops;
        shops.key = "shops";
        shops.pluralLabel = "Shops";
        shops.singularLabel = "Shop";
        shops.titleField = "name";
        shops.fields = {{"name", "Name", FieldKind::text, true}};

        TableDefinition products;
        products.key = "products";
        products.pluralLabel = "Products";
        products.singularLabel = "Product";
        products.titleField = "name";
        products.fields = {{"name", "Name", FieldKind::text, true}};

        TableDefinition lines;
        lines.key = "lines";
        lines.pluralLabel = "Order lines";
        lines.singularLabel = "Order line";
        lines.numberPrefix = "LN-";
        lines.parentField = "order";
        // Two references, of which parentField names the order; the shop here is an ordinary,
        // optional one.
        lines.fields = {{"order", "Order", FieldKind::ref, true, {}, "orders"},
                        {"amount", "Amount", FieldKind::money, true},
                        {"shop", "Delivered from", FieldKind::ref, false, {}, "shops"}};

        TableDefinition notes;
        notes.key = "notes";
        notes.pluralLabel = "Notes";
        notes.singularLabel = "Note";
        notes.fields = {{"text", "Text", FieldKind::multiline},
                        {"line", "Order line", FieldKind::ref, false, {}, "lines"}};

        d.tables = {orders, shops, products, lines, notes};
        // The shop is put into its table directly and draws an id but no number, as shops have no
        // prefix. Each call draws a new id, so a second call adds a second shop.
        d.loadSampleData = [](RecordStore& store) {
            std::string id = store.newId();
            store.tableRecords("shops").put(Record{"shops", id, {{"name", "Sample shop"}}});
        };
        return d;
    }();
    return def;
}

} // namespace tessaly::test
