/*
 * Asks for the sync account and password and turns sync on with them. The setup coroutine looks up
 * the stored account, awaits the dialog, hands the entries to the controller and reports the
 * outcome in a snack bar. Each wait may outlive the widget it started from, so that widget is held
 * by a guarded pointer and checked again before use.
 */
#include "ui/sync/sync_password_dialog.h"

#include "records/app_controller.h"
#include "records/sync_engine.h"
#include "records/translation.h"
#include "ui/editor/field_frame.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/text_view.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <memory>

namespace tessaly {

namespace {

QString tr_text(const std::string& text) {
    return QString::fromStdString(translate(text));
}

// A field of the dialog: the outlined frame with its label, the entry and a note under it.
QLineEdit* add_field(AppDialog& dialog, const char* label, const char* note, int width) {
    auto* frame = new FieldFrame(tr_text(label), &dialog);
    frame->setFixedWidth(width);
    frame->setNote(tr_text(note));
    auto* entry = new QLineEdit(frame);
    entry->setFrame(false);
    // The visible label belongs to the frame, so the entry needs the name itself for screen
    // readers.
    entry->setAccessibleName(frame->label());
    frame->row()->addWidget(entry, 1);
    frame->watch(entry);
    dialog.contentLayout()->addSpacing(16);
    dialog.contentLayout()->addWidget(frame);
    return entry;
}

} // namespace

// Here reset changes only the wording; the replacing itself is asked of enableSync later. The
// focus starts in the first field still to be filled: the account when it is empty, else the
// password.
SyncPasswordDialog::SyncPasswordDialog(bool reset, const QString& account, QWidget* parent)
    : AppDialog(parent) {
    setObjectName("sync-password-dialog");
    setTitle(tr_text(reset ? "Set a new sync password" : "Turn on sync"));
    setText(tr_text(reset
                        ? "The copy in the cloud is replaced with the records on this device. Your other "
                          "devices will ask for the new password."
                        : "On your first device, choose a sync password. On your other devices, enter the "
                          "same password. Your records are encrypted with it, so nobody else can read them, "
                          "not even Velmora."));
    const int width = titleView()->minimumWidth();
    account_ = add_field(*this, "Sync account",
                         "The same on all your devices, for instance your e-mail address.", width);
    account_->setText(account);
    // Automatic capitals and word suggestions would alter an account name as it is typed.
    account_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    password_ = add_field(*this, "Sync password",
                          "At least 8 characters. Write it down: it cannot be recovered.", width);
    password_->setEchoMode(QLineEdit::Password);
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    password_->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 8226; border: none;"
                                            " background: transparent; }"));
    cancel_ = addButton(AppButton::Kind::lesser, tr_text("Cancel"), 0);
    confirm_ = addButton(AppButton::Kind::main, tr_text(reset ? "Set new password" : "Turn on"), confirmed);
    connect(account_, &QLineEdit::returnPressed, password_, qOverload<>(&QWidget::setFocus));
    // Enter in the password field closes with the same result as the confirm button, so both take
    // the same path to the credentials.
    connect(password_, &QLineEdit::returnPressed, this, [this] { done(confirmed); });
    (account.isEmpty() ? account_ : password_)->setFocus();
}

// Reads the fields as they stand, so it must be called before the password field is cleared.
SyncCredentials SyncPasswordDialog::credentials() const {
    return {account_->text(), password_->text()};
}

QCoro::Task<std::optional<SyncCredentials>> ask_sync_password(QPointer<QWidget> context, bool reset,
                                                              QString account) {
    if (!context) co_return std::nullopt;
    auto* dialog = new SyncPasswordDialog(reset, account, context);
    // Taken as the dialog closes: it is gone once the answer is in.
    auto entered = std::make_shared<std::optional<SyncCredentials>>();
    // Connected before the dialog is asked, so its closing is not missed. The entries are copied
    // first and the field cleared after; the other way round the password would come out empty.
    // The field is cleared on cancel too.
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, entered](int result) {
        if (result == SyncPasswordDialog::confirmed) *entered = dialog->credentials();
        dialog->passwordField()->clear();
    });
    auto asking = AppDialog::ask(dialog);
    const int result = co_await std::move(asking);
    if (result != SyncPasswordDialog::confirmed) co_return std::nullopt;
    // The shared value is itself an optional, so this copies it whole, empty or not.
    co_return std::optional<SyncCredentials>(*entered);
}

QCoro::Task<void> show_sync_setup_dialog(QPointer<QWidget> context, AppController& controller, bool reset) {
    QString account;
    // Without a sync client or a stored account the field starts empty, and the dialog puts the
    // focus there.
    if (SyncEngine* sync = controller.syncClient()) {
        std::optional<std::string> stored = co_await sync->storedAccount();
        if (stored) account = QString::fromStdString(*stored);
    }
    std::optional<SyncCredentials> entered = co_await ask_sync_password(context, reset, account);
    // Cancelling, or the widget going away meanwhile, ends here with sync unchanged.
    if (!entered || !context) co_return;
    QString sentence;
    // Both outcomes become one sentence, so a failure of enableSync does not reach the caller. A
    // SyncError brings its own message to translate; anything else is put into words by
    // failure_sentence. Errors from the steps before this block do pass on to the caller.
    try {
        co_await controller.enableSync(entered->account.toStdString(), entered->password.toStdString(),
                                       reset);
        sentence = tr_text("Sync is on.");
    } catch (const SyncError& e) {
        sentence = tr_text(e.message());
    } catch (...) {
        sentence = failure_sentence(std::current_exception());
    }
    // The widget may have gone while sync was being turned on; the outcome then stands without a
    // message.
    if (context) SnackBar::show(context, sentence);
}

} // namespace tessaly
