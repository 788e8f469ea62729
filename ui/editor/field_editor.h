#pragma once

#include "records/definition.h"
#include "records/json_text.h"

#include <QString>
#include <QWidget>

namespace tessaly {

class FieldFrame;

// The editor of one field on the record editor page. Text-like fields keep their own text and
// are read only when the user saves; the pickers, the date field and the switch write into the
// page's map of values as soon as the user changes them.
class FieldEditor : public QWidget {
public:
    FieldEditor(const FieldDefinition& field, json::object& values, QWidget* parent = nullptr);

    const FieldDefinition& field() const { return field_; }

    // Checks the entry and shows its message at the field; true when it may be saved.
    bool validate();
    // The message shown at the field, empty when none.
    QString message() const { return message_; }
    // The value to save under the field's key.
    virtual json::value collected() const;
    // Whether the user changed what the field opened with.
    virtual bool isChanged() const;
    // The control that takes the keyboard focus.
    virtual QWidget* focusTarget() const = 0;

protected:
    // The message for the current entry ("Required", "Enter a number"), empty when fine.
    virtual QString problem() const;
    virtual void showMessage(const QString& message);
    // The current entry of the page's values, or nullptr when there is none.
    const json::value* stored() const;
    void store(json::value value);

    const FieldDefinition field_;
    json::object& values_;
    const json::value initial_;
    QString message_;
};

} // namespace tessaly
