#pragma once

#include "ui/editor/field_editor.h"

#include <QAbstractButton>

namespace tessaly {

// A row with the field's label at the start and a switch at the end.
class SwitchRow : public QAbstractButton {
public:
    SwitchRow(const QString& label, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The editor of a yes/no field: on only when the stored value is exactly true; switching stores
// true or false at once. It has no message: a switch is never refused.
class ToggleFieldEditor : public FieldEditor {
public:
    ToggleFieldEditor(const FieldDefinition& field, json::object& values, QWidget* parent = nullptr);
    SwitchRow* row() const { return row_; }
    QWidget* focusTarget() const override;

protected:
    QString problem() const override { return {}; }

private:
    SwitchRow* row_;
};

} // namespace tessaly
