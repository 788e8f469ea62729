/*
 * Chooses the editor class from the field's kind and returns the new editor as a child of parent,
 * which owns it when it is not null.
 */
#include "ui/editor/field_editors.h"

#include "ui/editor/date_field_editor.h"
#include "ui/editor/picker_field_editor.h"
#include "ui/editor/text_field_editor.h"
#include "ui/editor/toggle_field_editor.h"

namespace tessaly {

FieldEditor* make_field_editor(AppController& controller, const FieldDefinition& field, json::object& values,
                               QWidget* parent) {
    switch (field.kind) {
    case FieldKind::date:
        return new DateFieldEditor(field, values, parent);
    case FieldKind::choice:
    case FieldKind::ref:
        return new PickerFieldEditor(controller, field, values, parent);
    case FieldKind::toggle:
        return new ToggleFieldEditor(field, values, parent);
    default:
        // Kinds without a case above, such as number, money, percent and multiline, are edited as
        // text.
        return new TextFieldEditor(controller, field, values, parent);
    }
}

} // namespace tessaly
