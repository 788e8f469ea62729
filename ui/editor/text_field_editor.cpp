#include "ui/editor/text_field_editor.h"

#include "records/money_formatter.h"
#include "ui/editor/editor_values.h"
#include "ui/editor/field_frame.h"
#include "ui/widgets/text_view.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tessaly {

namespace {
constexpr int multilineRows = 4;

TextView* affix(const QString& text, QWidget* parent) {
    auto* view = new TextView(text, TextStyle::body, parent);
    view->setColour(ColourRole::muted);
    view->setNoShrink(true);
    view->setMaxLines(1);
    return view;
}
} // namespace

TextFieldEditor::TextFieldEditor(const AppController& controller, const FieldDefinition& field,
                                 json::object& values, QWidget* parent)
    : FieldEditor(field, values, parent)
    , frame_(new FieldFrame(field_label(field), this))
    , initialText_(initial_text(stored())) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    if (field.kind == FieldKind::money)
        frame_->row()->addWidget(
            affix(QString::fromStdString(MoneyFormatter::from_settings(controller).symbol), frame_), 0,
            Qt::AlignVCenter);
    QWidget* entry = nullptr;
    if (field.kind == FieldKind::multiline) {
        lines_ = new QPlainTextEdit(frame_);
        lines_->setFrameShape(QFrame::NoFrame);
        lines_->setTabChangesFocus(true);
        lines_->setPlainText(initialText_);
        lines_->document()->setDocumentMargin(0);
        lines_->setFixedHeight(QFontMetrics(lines_->font()).lineSpacing() * multilineRows + 4);
        lines_->viewport()->setAutoFillBackground(false);
        entry = lines_;
    } else {
        line_ = new QLineEdit(initialText_, frame_);
        line_->setFrame(false);
        line_->setCursorPosition(0);
        switch (field.kind) {
        case FieldKind::phone:
            line_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
            break;
        case FieldKind::email:
            line_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
            break;
        case FieldKind::number:
        case FieldKind::money:
        case FieldKind::percent:
            line_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            break;
        default:
            break;
        }
        line_->setFixedHeight(field_entry_height(line_->fontMetrics()));
        entry = line_;
    }
    entry->setAccessibleName(frame_->label());
    entry->setObjectName(QString::fromStdString("field-" + field.key));
    frame_->row()->addWidget(entry, 1);
    frame_->watch(entry);
    if (field.kind == FieldKind::percent) frame_->row()->addWidget(affix("%", frame_), 0, Qt::AlignVCenter);
    setFocusProxy(entry);
}

QString TextFieldEditor::text() const {
    return line_ ? line_->text() : lines_->toPlainText();
}

void TextFieldEditor::setText(const QString& text) {
    if (line_)
        line_->setText(text);
    else
        lines_->setPlainText(text);
}

json::value TextFieldEditor::collected() const {
    return collected_text_value(field_.kind, text());
}

bool TextFieldEditor::isChanged() const {
    return text() != initialText_;
}

QWidget* TextFieldEditor::focusTarget() const {
    return line_ ? static_cast<QWidget*>(line_) : lines_;
}

QString TextFieldEditor::problem() const {
    return text_field_message(field_, text());
}

void TextFieldEditor::showMessage(const QString& message) {
    frame_->setMessage(message);
}

} // namespace tessaly
