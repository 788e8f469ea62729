/*
 * Holds what the field editors share: reading and writing the field's entry in the page's map,
 * checking it, and comparing it with the value at opening. validate() goes through the virtual
 * problem() and showMessage(), so a subclass can change the check or the display alone.
 */
#include "ui/editor/field_editor.h"

#include "records/record.h"
#include "records/translation.h"

namespace tessaly {

// The map is kept by reference and must outlive the editor. An absent key and a stored null both
// count as null in isChanged().
FieldEditor::FieldEditor(const FieldDefinition& field, json::object& values, QWidget* parent)
    : QWidget(parent)
    , field_(field)
    , values_(values)
    , initial_(values.contains(field.key) ? values.at(field.key) : json::value()) {}

bool FieldEditor::validate() {
    message_ = problem();
    showMessage(message_);
    return message_.isEmpty();
}

json::value FieldEditor::collected() const {
    const json::value* v = stored();
    return v ? *v : json::value();
}

bool FieldEditor::isChanged() const {
    return collected() != initial_;
}

QString FieldEditor::problem() const {
    if (field_.required && text_of(stored()).empty()) return QString::fromStdString(translate("Required"));
    return {};
}

void FieldEditor::showMessage(const QString&) {}

const json::value* FieldEditor::stored() const {
    return values_.if_contains(field_.key);
}

void FieldEditor::store(json::value value) {
    values_[field_.key] = std::move(value);
}

} // namespace tessaly
