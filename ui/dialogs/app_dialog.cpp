/*
 * Provides the frame for modal dialogs and a way to await their answer. A caller creates the
 * dialog on the heap, fills it, adds buttons that carry result numbers and passes it to ask().
 * That opens it, waits for a result shared with the signal handlers, schedules the dialog's
 * deletion and returns the focus. confirm_dialog() is the ready-made case with two buttons.
 */
#include "ui/dialogs/app_dialog.h"

#include "ui/shell/page_stack_result.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/text_view.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

namespace tessaly {

namespace {
constexpr int dialogWidth = 400;
} // namespace

// Any widget will do as the parent, since its window is used. Palette and layout direction are set
// by hand because Qt does not pass them on to a child that is a window of its own.
AppDialog::AppDialog(QWidget* parent)
    : QDialog(parent ? parent->window() : nullptr)
    , title_(new TextView({}, TextStyle::title, this))
    , text_(new TextView({}, TextStyle::body, this))
    , content_(new QVBoxLayout)
    , buttons_(new QHBoxLayout) {
    setModal(true);
    const AppTheme& theme = theme_of(parentWidget());
    setPalette(palette_of(theme));
    if (parentWidget()) {
        setLayoutDirection(parentWidget()->layoutDirection());
        setWindowTitle(parentWidget()->window()->windowTitle());
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(0);
    // Ties the dialog to its size hint, so it follows when the title or text is shown or hidden,
    // and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // 48 is the two side margins of 24, which leaves 352 for the texts.
    title_->setFixedWidth(dialogWidth - 48);
    text_->setFixedWidth(dialogWidth - 48);
    text_->setColour(ColourRole::muted);
    layout->addWidget(title_);
    layout->addSpacing(12);
    layout->addWidget(text_);
    content_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(content_);
    layout->addSpacing(20);
    buttons_->setContentsMargins(0, 0, 0, 0);
    buttons_->setSpacing(8);
    // The stretch comes first, so buttons added later gather at the end of the row.
    buttons_->addStretch(1);
    layout->addLayout(buttons_);
    title_->hide();
    text_->hide();
}

void AppDialog::setTitle(const QString& title) {
    title_->setText(title);
    setWindowTitle(title);
    title_->setVisible(!title.isEmpty());
}

void AppDialog::setText(const QString& text) {
    text_->setText(text);
    text_->setVisible(!text.isEmpty());
}

// Esc gives 0 as well, so a real answer needs another number to be told apart from leaving.
AppButton* AppDialog::addButton(AppButton::Kind kind, const QString& label, int result) {
    auto* button = new AppButton(kind, {}, label, this);
    buttons_->addWidget(button);
    connect(button, &QAbstractButton::clicked, this, [this, result] { done(result); });
    return button;
}

void AppDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Comes before QDialog's own handling, which would press the default button instead of the
        // focused one. With the focus elsewhere the key goes on to QDialog.
        if (auto* button = dynamic_cast<QAbstractButton*>(focusWidget()); button && button->isEnabled()) {
            button->click();
            return;
        }
    }
    QDialog::keyPressEvent(event); // Esc rejects
}

void AppDialog::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), theme_of(parentWidget()).scheme.surface);
}

QCoro::Task<int> AppDialog::ask(AppDialog* dialog) {
    auto pending = PendingResult::make();
    QPointer<AppDialog> alive(dialog);
    QObject::connect(dialog, &QDialog::finished, dialog, [pending](int result) { pending->settle(result); });
    // Covers a dialog destroyed before it finished, for example along with its parent window;
    // without it the caller would wait for ever. After a normal answer it runs too, when the
    // result has already been read.
    QObject::connect(dialog, &QObject::destroyed, [pending] { pending->settle(0); });
    // Must be read before open(), which moves the focus into the dialog. The guarded pointer turns
    // null if the widget goes away meanwhile.
    QPointer<QWidget> focus = QApplication::focusWidget();
    dialog->open();
    // A ring shows from the start where the keyboard is (the button that Enter presses), as after
    // a Tab; Qt would show it only once Tab has been pressed in the dialog (and clears it on show).
    dialog->setAttribute(Qt::WA_KeyboardFocusChange);
    auto waiting = PendingResult::wait(pending);
    const int result = co_await std::move(waiting);
    // Deleted later and not at once, because this may be running inside the dialog's own finished
    // signal.
    if (alive) alive->deleteLater();
    // The focus goes back where it was before the dialog came.
    if (focus && focus->isVisible()) {
        focus->window()->activateWindow();
        focus->setFocus(Qt::OtherFocusReason);
    }
    co_return result;
}

QCoro::Task<bool> confirm_dialog(QWidget* from, QString title, QString text, QString cancelLabel,
                                 QString confirmLabel) {
    auto* dialog = new AppDialog(from);
    dialog->setTitle(title);
    dialog->setText(text);
    // The safe answer has the focus, so Enter alone never loses anything.
    dialog->addButton(AppButton::Kind::text, cancelLabel, 0)->setFocus();
    dialog->addButton(AppButton::Kind::main, confirmLabel, 1);
    auto asking = AppDialog::ask(dialog);
    // Esc and destruction give 0, so they count as the lesser answer.
    co_return co_await std::move(asking) == 1;
}

} // namespace tessaly
