#pragma once

#include "ui/widgets/app_button.h"

#include <QCoroTask>
#include <QDialog>
#include <QString>

class QHBoxLayout;
class QVBoxLayout;

namespace tessaly {

class TextView;

// A modal dialog in the program's look: a title, a text, any content, and its buttons at the end
// of the last row. It is opened and awaited, never run in an event loop of its own. Esc closes
// it without an answer; Enter presses the focused button.
class AppDialog : public QDialog {
public:
    explicit AppDialog(QWidget* parent);

    void setTitle(const QString& title);
    void setText(const QString& text);
    // The room between the text and the buttons, for content of the dialog's own.
    QVBoxLayout* contentLayout() const { return content_; }
    // A button that closes the dialog with that result.
    AppButton* addButton(AppButton::Kind kind, const QString& label, int result);
    const TextView* titleView() const { return title_; }
    const TextView* textView() const { return text_; }

    // Shows the dialog over its parent's window and completes with its result: 0 when it closed
    // without an answer. The dialog deletes itself afterwards.
    static QCoro::Task<int> ask(AppDialog* dialog);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    TextView* title_;
    TextView* text_;
    QVBoxLayout* content_;
    QHBoxLayout* buttons_;
};

// A question with a lesser answer and a main one ("Cancel", "Discard"): true for the main one.
QCoro::Task<bool> confirm_dialog(QWidget* from, QString title, QString text, QString cancelLabel,
                                 QString confirmLabel);

} // namespace tessaly
