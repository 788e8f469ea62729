#pragma once

#include "ui/editor/field_editor.h"

class QLineEdit;
class QPlainTextEdit;

namespace tessaly {

class AppController;

// A text box for the text-like kinds: one line for text, phone, e-mail and the number kinds,
// four lines for multi-line text. Money shows the currency symbol before the entry, percent a
// "%" after it; neither is part of the value.
class TextFieldEditor : public FieldEditor {
public:
    TextFieldEditor(const AppController& controller, const FieldDefinition& field, json::object& values,
                    QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    FieldFrame* frame() const { return frame_; }
    QLineEdit* lineEdit() const { return line_; }
    QPlainTextEdit* textEdit() const { return lines_; }

    json::value collected() const override;
    bool isChanged() const override;
    QWidget* focusTarget() const override;

protected:
    QString problem() const override;
    void showMessage(const QString& message) override;

private:
    FieldFrame* frame_;
    QLineEdit* line_ = nullptr;
    QPlainTextEdit* lines_ = nullptr;
    QString initialText_;
};

} // namespace tessaly
