#include "ui/editor/field_editors.h"

#include "ui/editor/text_field_editor.h"

namespace tessaly {

FieldEditor* make_field_editor(AppController& controller, const FieldDefinition& field, json::object& values,
                               QWidget* parent) {
    return new TextFieldEditor(controller, field, values, parent);
}

} // namespace tessaly
