#pragma once

#include "records/definition.h"
#include "records/json_text.h"

class QWidget;

namespace tessaly {

class AppController;
class FieldEditor;

// The editor for the field's kind, over the page's map of values.
FieldEditor* make_field_editor(AppController& controller, const FieldDefinition& field, json::object& values,
                               QWidget* parent);

} // namespace tessaly
