#pragma once

#include "platform/clock.h"
#include "records/json_text.h"

#include <QCoroTask>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tessaly {

class AppController;
class MoneyFormatter;
class RecordStore;
struct PrintableDocument;
struct Record;

// An opaque handle on the page that runs an action, for its dialogs and snack bars.
// The interface layer derives from it; the records engine only passes it on.
class UiContext {
public:
    virtual ~UiContext() = default;
};

// An opaque sRGB colour, 0xRRGGBB.
struct Colour {
    std::uint32_t rgb = 0;
    friend bool operator==(Colour, Colour) = default;
};

enum class FieldKind { text, multiline, number, money, percent, date, choice, ref, phone, email, toggle };

// "FieldType.money": the kind's text form.
std::string field_kind_name(FieldKind kind);
// The kinds edited in a text box.
bool is_text_box_kind(FieldKind kind);

struct FieldDefinition {
    std::string key;
    std::string label;
    FieldKind kind = FieldKind::text;
    bool required = false;
    std::vector<std::string> choices;
    std::optional<std::string> refTable;
    bool showInList = false;
    // "today" stands for today's date when the record is made.
    std::optional<std::string> defaultValue;
};

struct Badge {
    std::string label;
    Colour colour;
};

struct ComputedValue {
    std::string label;
    std::function<double(const Record&, const RecordStore&)> compute;
    bool showInList = false;
    bool isMoney = true;
    std::function<Colour(const Record&, const RecordStore&)> colour; // empty: no colour
    // The same values for every record of a table at once (an export): made from the store in
    // one pass, the function given back computes a record's value from the record alone and
    // reads nothing of the store, so it may run on another thread. May be empty.
    std::function<std::function<double(const Record&)>(const RecordStore&)> forMany;
};

struct RecordActionContext {
    UiContext* page = nullptr;
    AppController* controller = nullptr;
    // The stored record itself: what the action changes in it changes the store.
    Record* record = nullptr;
};

struct RecordAction {
    std::string label;
    std::string icon;
    std::function<QCoro::Task<void>(RecordActionContext)> run;
    std::function<bool(const Record&, const RecordStore&)> isApplicable;
};

struct DocumentDefinition {
    std::string title;
    std::function<PrintableDocument(const Record&, const RecordStore&)> build;
};

// The table's rule (`validate`) for many new records in turn, as an import adds them: each is judged
// against the stored records and the ones admitted before it, without a pass over the table per
// record. Made once over the store, which the caller changes only by adding the admitted records.
class NewRecordsCheck {
public:
    virtual ~NewRecordsCheck() = default;
    // Why saving would refuse the record, as a number that describe() knows; nothing when it may be
    // saved, and then the records after it are judged with it.
    virtual std::optional<int> admit(const Record& record) = 0;
    // A few words, translated, that count n refusals of that kind ("2 double-booked").
    virtual std::string describe(int reason, std::size_t n) const = 0;
};

struct TableDefinition {
    std::string key;
    std::string pluralLabel;
    std::string singularLabel;
    std::string icon;
    std::vector<FieldDefinition> fields;
    std::optional<std::string> titleField;
    std::optional<std::string> numberPrefix;
    std::vector<ComputedValue> computedValues;
    std::vector<RecordAction> actions;
    std::vector<DocumentDefinition> documents;
    std::function<std::optional<Badge>(const Record&, const RecordStore&)> statusBadge; // may be empty
    std::optional<std::string> parentField;
    bool newestFirst = false;
    // Gives a message when the record must not be saved; may be empty.
    std::function<std::optional<std::string>(const Record&, const RecordStore&)> validate;
    // Two stored records that must not both hold (two bookings of one hall, date and slot), as
    // changes from another device can bring them: records that may clash share a key (nothing:
    // the record clashes with none), and `clashes` tells whether two of one key do. May be empty.
    std::function<std::optional<std::string>(const Record&)> clashKey;
    std::function<bool(const Record&, const Record&)> clashes;
    // The same rule for the many new records of an import; given wherever validate is.
    std::function<std::unique_ptr<NewRecordsCheck>(const RecordStore&)> newRecordsCheck;

    // The first field with that key, or nullptr.
    const FieldDefinition* field(std::string_view fieldKey) const;
};

struct DashboardTile {
    std::string title;
    std::function<std::string(const RecordStore&, const MoneyFormatter&)> value;
    std::optional<Colour> colour;
};

struct DashboardList {
    std::string title;
    std::string emptyText;
    std::function<std::vector<const Record*>(const RecordStore&)> rows;
};

// A report cell: nothing, a date, a number or a text.
using Cell = std::variant<std::monostate, Date, double, std::string>;
using CellRow = std::vector<Cell>;

struct ReportResult {
    std::vector<std::string> header;
    std::vector<CellRow> rows;
    std::optional<CellRow> totalRow;
    std::set<int> moneyColumns;
};

struct ReportDefinition {
    std::string title;
    std::string description;
    std::function<ReportResult(const RecordStore&)> build;
};

struct AppDefinition {
    std::string slug;
    std::string title;
    std::string description;
    std::string icon;
    std::vector<TableDefinition> tables;
    std::vector<DashboardTile> dashboardTiles;
    std::vector<DashboardList> dashboardLists;
    std::vector<ReportDefinition> reports;
    std::function<void(RecordStore&)> loadSampleData;
    std::string defaultCurrency;

    // The first table with that key, or nullptr.
    const TableDefinition* table(std::string_view tableKey) const;
};

// The quick form through which record actions ask the user for values: given the page, the
// controller, a title, the fields, initial values and the save label; gives the entered
// values, or nothing when the user leaves the form. Installed by the program's entry point.
using EditValuesHook = std::function<QCoro::Task<std::optional<json::object>>(
    UiContext*, AppController&, std::string, std::vector<FieldDefinition>, json::object, std::string)>;
EditValuesHook& edit_values_hook();

} // namespace tessaly
