#include "records/delete_cascade.h"

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tessaly {

namespace {
// The records that refer to records of one table, table by table, field by field, by the id they
// hold: for any number of records at the cost of one pass.
class ReferencesTo {
public:
    ReferencesTo(const AppController& controller, const std::string& tableKey) {
        for (const TableDefinition& t : controller.definition().tables) {
            for (const FieldDefinition& f : t.fields) {
                if (f.kind != FieldKind::ref || !f.refTable || *f.refTable != tableKey) continue;
                Field& field = fields_.emplace_back();
                field.table = &t;
                const RecordTable* records = controller.store().findTable(t.key);
                if (!records) continue;
                for (const Record& x : *records) {
                    // Only a text equals an id, as in RecordStore::recordsWhere.
                    const json::value* v = x.value(f.key);
                    if (v && v->is_string()) field.byId[std::string_view(v->get_string())].push_back(&x);
                }
            }
        }
    }

    std::vector<ReferencingRecord> of(const Record& record) const {
        std::vector<ReferencingRecord> out;
        for (const Field& field : fields_)
            if (auto it = field.byId.find(record.id); it != field.byId.end())
                for (const Record* x : it->second)
                    out.emplace_back(field.table, x);
        return out;
    }

private:
    struct Field {
        const TableDefinition* table = nullptr;
        std::unordered_map<std::string_view, std::vector<const Record*>> byId;
    };
    std::vector<Field> fields_;
};

// A reference from a table whose parent field refers to the record's table is a dependent row.
bool is_dependent_row(const TableDefinition& referring, const std::string& tableKey) {
    if (!referring.parentField) return false;
    const FieldDefinition* parent = referring.field(*referring.parentField);
    return parent && parent->refTable && *parent->refTable == tableKey;
}
} // namespace

std::vector<std::pair<const TableDefinition*, std::size_t>> DeleteCascade::removedPerTable() const {
    std::vector<std::pair<const TableDefinition*, std::size_t>> out;
    for (const auto& [table, record] : removed) {
        auto it = std::find_if(out.begin(), out.end(), [t = table](const auto& e) { return e.first == t; });
        if (it == out.end())
            out.emplace_back(table, 1);
        else
            ++it->second;
    }
    return out;
}

std::vector<ReferencingRecord> find_referencing_records(const AppController& controller,
                                                        const Record& record) {
    return ReferencesTo(controller, record.table).of(record);
}

DeleteCascade delete_cascade(const AppController& controller, const Record& record) {
    DeleteCascade cascade;
    std::set<std::pair<std::string, std::string>> going{{record.table, record.id}};
    std::unordered_map<std::string, ReferencesTo> references;
    auto referencesTo = [&](const std::string& tableKey) -> const ReferencesTo& {
        auto it = references.find(tableKey);
        if (it == references.end())
            it = references.emplace(tableKey, ReferencesTo(controller, tableKey)).first;
        return it->second;
    };
    std::vector<ReferencingRecord> others; // references to dependent rows that are none themselves
    std::vector<const Record*> pending{&record};
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const Record& r = *pending[i];
        for (const ReferencingRecord& ref : referencesTo(r.table).of(r)) {
            if (!is_dependent_row(*ref.first, r.table)) {
                // One to the record itself blocks whatever else would go; one to a row that goes
                // with it blocks unless the record holding it goes too.
                (i == 0 ? cascade.blocking : others).push_back(ref);
                continue;
            }
            if (!going.insert({ref.second->table, ref.second->id}).second) continue;
            cascade.removed.push_back(ref);
            pending.push_back(ref.second);
        }
    }
    for (const ReferencingRecord& ref : others)
        if (!going.contains({ref.second->table, ref.second->id})) cascade.blocking.push_back(ref);
    return cascade;
}

} // namespace tessaly
