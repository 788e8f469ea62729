#pragma once

#include "ui/editor/field_editor.h"

#include <QComboBox>
#include <vector>

namespace tessaly {

class AppController;
class PickerModel;

// The drop-down of a picker: the chosen entry on one line and an arrow at the end, inside the
// field's outlined box. An empty list does not open; a bound on the open list's height, when set,
// keeps a long list (every record of a table) within reach.
class PickerBox : public QComboBox {
public:
    explicit PickerBox(QWidget* parent = nullptr);
    void setPopupMaxHeight(int height);
    int popupMaxHeight() const { return popupMaxHeight_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int popupMaxHeight_ = 0;
};

// The editor of a choice field (its choices, translated) or of a reference (the records of the
// referenced table by their titles, with "None" first when the field is optional). Choosing an
// entry stores its value at once; a stored value that no entry carries opens with nothing chosen.
class PickerFieldEditor : public FieldEditor {
public:
    static constexpr int referencePopupMaxHeight = 420;

    PickerFieldEditor(const AppController& controller, const FieldDefinition& field, json::object& values,
                      QWidget* parent = nullptr);

    PickerBox* box() const { return box_; }
    FieldFrame* frame() const { return frame_; }
    // What each entry shows, and the value it carries (null for "None").
    std::vector<QString> shownEntries() const;
    const std::vector<json::value>& entryValues() const { return values_of_entries_; }
    int selectedIndex() const;
    void choose(int index);

    QWidget* focusTarget() const override;

protected:
    QString problem() const override;
    void showMessage(const QString& message) override;

private:
    FieldFrame* frame_;
    PickerBox* box_;
    PickerModel* model_;
    std::vector<json::value> values_of_entries_;
};

} // namespace tessaly
