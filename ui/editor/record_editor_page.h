#pragma once

#include "records/definition.h"
#include "records/json_text.h"
#include "ui/shell/page_stack_page.h"

#include <QCoroTask>
#include <QString>
#include <functional>
#include <vector>

class QScrollArea;
class QVBoxLayout;

namespace tessaly {

class AppButton;
class AppController;
class FieldEditor;
class FlowLayout;
class NoticeBanner;

// The page on which the user enters the values of a record, or of a quick form: one field
// editor per field in a grid that wraps, and one save button in the top bar. It saves nothing
// itself: the values go to onSave, whose refusal (a ValidationError) shows in a banner above the
// fields while every entered value stays. Esc and the back control leave without saving, after
// asking when something was changed.
class RecordEditorPage : public StackPage {
public:
    using OnSave = std::function<QCoro::Task<void>(json::object)>;

    // title: already translated; saveLabel: English, translated here.
    RecordEditorPage(const QString& title, const std::string& saveLabel, AppController& controller,
                     std::vector<FieldDefinition> fields, json::object initialValues, OnSave onSave,
                     QWidget* parent = nullptr);
    ~RecordEditorPage() override;

    static constexpr int wideFrom = 820;
    // The width of a field's editor in a window of that width.
    static int fieldWidth(FieldKind kind, int windowWidth);

    // Checks every field, then hands the values to onSave; closes the page with true once saved.
    QCoro::Task<void> submit();
    // One entry per field, in field order, as submit() hands them on.
    json::object collectedValues() const;
    bool isChanged() const;

    const std::vector<FieldEditor*>& editors() const { return editors_; }
    FieldEditor* editor(const std::string& key) const;
    AppButton* saveButton() const { return saveButton_; }
    NoticeBanner* banner() const { return banner_; }
    const json::object& values() const { return values_; }

    void requestLeave() override;
    void takeFocus() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<void> askToLeave();
    void showRefusal(const QString& message);
    void applyWidths();

    AppController& controller_;
    const std::vector<FieldDefinition> fields_;
    const json::object initialValues_;
    json::object values_; // what the pickers, the date field and the switch wrote
    OnSave onSave_;
    AppButton* saveButton_;
    QScrollArea* scroll_;
    QWidget* content_;
    QVBoxLayout* column_;
    FlowLayout* flow_;
    std::vector<FieldEditor*> editors_;
    QWidget* bannerSlot_ = nullptr;
    NoticeBanner* banner_ = nullptr;
    bool saving_ = false;
    bool asking_ = false;
};

} // namespace tessaly
