/*
 * Finds tables and fields by a linear scan over their keys, classifies field kinds, and holds the
 * program's one form hook.
 */
#include "records/definition.h"

namespace tessaly {

std::string field_kind_name(FieldKind kind) {
    // Indexed by the enumerator's value, so the order must follow FieldKind: money is 3 and gives
    // "FieldType.money".
    static const char* const names[] = {"text",   "multiline", "number", "money", "percent", "date",
                                        "choice", "ref",       "phone",  "email", "toggle"};
    return std::string("FieldType.") + names[static_cast<int>(kind)];
}

bool is_text_box_kind(FieldKind kind) {
    switch (kind) {
    case FieldKind::text:
    case FieldKind::multiline:
    case FieldKind::number:
    case FieldKind::money:
    case FieldKind::percent:
    case FieldKind::phone:
    case FieldKind::email:
        return true;
    // Date, choice, ref and toggle end here, as would a kind added later.
    default:
        return false;
    }
}

// The result points into `fields`, so growing that vector can leave it dangling.
const FieldDefinition* TableDefinition::field(std::string_view fieldKey) const {
    for (const auto& f : fields)
        if (f.key == fieldKey) return &f;
    return nullptr;
}

const TableDefinition* AppDefinition::table(std::string_view tableKey) const {
    for (const auto& t : tables)
        if (t.key == tableKey) return &t;
    return nullptr;
}

EditValuesHook& edit_values_hook() {
    // Empty until assigned through the returned reference; calling it before then throws
    // std::bad_function_call.
    static EditValuesHook hook;
    return hook;
}

} // namespace tessaly
