#pragma once

#include "ui/editor/field_editor.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QDate>

namespace tessaly {

// The read-only entry of a date field: the date in its display form and a calendar icon at the
// end. Pressing it (a click, Space or Enter) opens the date picker.
class DateBox : public QAbstractButton {
public:
    explicit DateBox(QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The editor of a date field. The chosen date is stored as its date key at once.
class DateFieldEditor : public FieldEditor {
public:
    DateFieldEditor(const FieldDefinition& field, json::object& values, QWidget* parent = nullptr);

    DateBox* box() const { return box_; }
    FieldFrame* frame() const { return frame_; }
    // The date the picker opens at: the stored one, today when there is none, moved into the
    // picker's range when it lies outside.
    QDate pickerStart() const;
    // Opens the picker and stores the chosen date.
    QCoro::Task<void> pick();

    QWidget* focusTarget() const override;

protected:
    void showMessage(const QString& message) override;

private:
    void showStored();

    FieldFrame* frame_;
    DateBox* box_;
};

} // namespace tessaly
