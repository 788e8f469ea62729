#pragma once

#include "records/definition.h"
#include "records/json_text.h"

#include <QString>
#include <optional>

namespace tessaly {

// The kinds entered as numbers: number, money and percent.
bool is_number_kind(FieldKind kind);

// The text a text field opens with: empty for nothing, a whole number without its ".0"
// (1500.0 gives 1500), anything else in its text form (12.5 stays 12.5).
QString initial_text(const json::value* value);

// A typed number as the import reads it ("1,500.75", "(250)", "Rs 12"); nothing when the
// trimmed text is empty or not a number.
std::optional<double> read_typed_number(const QString& text);

// What a text field saves: the trimmed text, or for number kinds the number typed (a double),
// and the whole number 0 when the field is empty or not a number.
json::value collected_text_value(FieldKind kind, const QString& text);

// The message of a text field that is not fit to save ("Required", "Enter a number"),
// translated; empty when it is fine. Required comes first.
QString text_field_message(const FieldDefinition& field, const QString& text);

// The label of a field editor: the translated label and " *" for a required field.
QString field_label(const FieldDefinition& field);

} // namespace tessaly
