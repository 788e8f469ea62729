#pragma once

#include "ui/dialogs/app_dialog.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <optional>

class QLineEdit;

namespace tessaly {

class AppController;

// What the sync password dialog was confirmed with.
struct SyncCredentials {
    QString account;
    QString password;
};

// The dialog that asks for the sync account and password, to turn sync on (reset false) or to
// set a new password (reset true). It checks nothing itself; enabling does.
class SyncPasswordDialog : public AppDialog {
public:
    static constexpr int confirmed = 1;

    SyncPasswordDialog(bool reset, const QString& account, QWidget* parent);

    SyncCredentials credentials() const;

    QLineEdit* accountField() const { return account_; }
    QLineEdit* passwordField() const { return password_; }
    AppButton* confirmButton() const { return confirm_; }
    AppButton* cancelButton() const { return cancel_; }

private:
    QLineEdit* account_;
    QLineEdit* password_;
    AppButton* cancel_;
    AppButton* confirm_;
};

// Opens the dialog over the context's window and waits for it to close, without a nested event
// loop. Nothing when it was not confirmed (Cancel, Esc, closed, or its window went away).
QCoro::Task<std::optional<SyncCredentials>> ask_sync_password(QPointer<QWidget> context, bool reset,
                                                              QString account);

// The set-up flow of the sync screen: asks for the account and password, turns sync on (or sets
// the new password) and runs the first sync, then says how it went in a snack bar.
QCoro::Task<void> show_sync_setup_dialog(QPointer<QWidget> context, AppController& controller, bool reset);

} // namespace tessaly
