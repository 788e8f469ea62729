#include "ui/sync/sync_password_dialog.h"

#include "records/app_controller.h"
#include "records/sync_engine.h"
#include "records/translation.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/text_view.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <coroutine>
#include <memory>

namespace tessaly {

namespace {

QString tr_text(const std::string& text) {
    return QString::fromStdString(translate(text));
}

constexpr int dialogWidth = 480;
constexpr int dialogMargin = 24;

// The widget whose theme the dialog takes: the nearest one around the context that decides it.
QWidget* theme_parent(QWidget* context) {
    for (QWidget* w = context; w; w = w->parentWidget())
        if (dynamic_cast<ThemeHost*>(w)) return w;
    return context ? context->window() : nullptr;
}

QString field_style(const AppTheme& theme) {
    const ColourScheme& s = theme.scheme;
    return QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
                          " padding: 10px 12px; selection-background-color: %5; selection-color: %6;"
                          " lineedit-password-character: 8226; }"
                          "QLineEdit:focus { border: 2px solid %5; padding: 9px 11px; }")
        .arg(s.surface.name(), s.onSurface.name(), s.outline.name(), QString::number(int(textFieldRadius)),
             s.primary.name(), s.onPrimary.name());
}

// Waits for a dialog's end: its result, or Rejected when it is destroyed before it ends.
class DialogEnd {
public:
    explicit DialogEnd(QDialog* dialog)
        : dialog_(dialog)
        , state_(std::make_shared<State>()) {}

    bool await_ready() const noexcept { return !dialog_; }
    void await_suspend(std::coroutine_handle<> awaiting) {
        state_->awaiting = awaiting;
        auto finish = [state = state_](int result) {
            if (state->ended) return;
            state->ended = true;
            state->result = result;
            // Resumed from the event loop, never from inside the dialog's own signal.
            QTimer::singleShot(0, [state] { state->awaiting.resume(); });
        };
        QObject::connect(dialog_.data(), &QDialog::finished, dialog_.data(), finish);
        QObject::connect(dialog_.data(), &QObject::destroyed, [finish] { finish(QDialog::Rejected); });
        dialog_->open();
    }
    int await_resume() const noexcept { return dialog_ ? state_->result : QDialog::Rejected; }

private:
    struct State {
        std::coroutine_handle<> awaiting;
        bool ended = false;
        int result = QDialog::Rejected;
    };
    QPointer<QDialog> dialog_;
    std::shared_ptr<State> state_;
};

} // namespace

SyncPasswordDialog::SyncPasswordDialog(bool reset, const QString& account, QWidget* parent)
    : QDialog(parent)
    , title_(
          new TextView(tr_text(reset ? "Set a new sync password" : "Turn on sync"), TextStyle::title, this))
    , account_(new QLineEdit(account, this))
    , password_(new QLineEdit(this))
    , cancel_(new AppButton(AppButton::Kind::lesser, {}, tr_text("Cancel"), this))
    , confirm_(
          new AppButton(AppButton::Kind::main, {}, tr_text(reset ? "Set new password" : "Turn on"), this)) {
    const AppTheme& theme = theme_of(this);
    setWindowTitle(title_->text());
    QPalette palette = palette_of(theme);
    palette.setColor(QPalette::Window, theme.scheme.surface);
    setPalette(palette);
    setAutoFillBackground(true);
    setStyleSheet(field_style(theme));
    setLayoutDirection(parent ? parent->layoutDirection() : QApplication::layoutDirection());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(dialogMargin, dialogMargin, dialogMargin, dialogMargin);
    layout->setSpacing(0);
    title_->setStyle(TextStyle::title, QFont::Bold);
    layout->addWidget(title_);
    layout->addSpacing(12);
    layout->addWidget(new TextView(
        tr_text(reset
                    ? "The copy in the cloud is replaced with the records on this device. Your other devices "
                      "will ask for the new password."
                    : "On your first device, choose a sync password. On your other devices, enter the same "
                      "password. Your records are encrypted with it, so nobody else can read them, not even "
                      "Velmora."),
        TextStyle::body, this));

    auto addField = [&](const char* label, QLineEdit* field, const char* guidance) {
        layout->addSpacing(20);
        auto* caption = new TextView(tr_text(label), TextStyle::label, this);
        caption->setStyle(TextStyle::label, QFont::DemiBold);
        layout->addWidget(caption);
        layout->addSpacing(6);
        field->setAccessibleName(caption->text());
        layout->addWidget(field);
        layout->addSpacing(6);
        auto* hint = new TextView(tr_text(guidance), TextStyle::small, this);
        hint->setColour(ColourRole::muted);
        layout->addWidget(hint);
    };
    account_->setInputMethodHints(Qt::ImhNoAutoUppercase | Qt::ImhNoPredictiveText);
    addField("Sync account", account_, "The same on all your devices, for instance your e-mail address.");
    password_->setEchoMode(QLineEdit::Password);
    password_->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    addField("Sync password", password_, "At least 8 characters. Write it down: it cannot be recovered.");

    layout->addSpacing(24);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(10);
    actions->addStretch(1);
    actions->addWidget(cancel_);
    actions->addWidget(confirm_);
    layout->addLayout(actions);

    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(confirm_, &QAbstractButton::clicked, this, &QDialog::accept);
    connect(account_, &QLineEdit::returnPressed, password_, qOverload<>(&QWidget::setFocus));
    connect(password_, &QLineEdit::returnPressed, this, &QDialog::accept);

    setFixedWidth(dialogWidth);
    setFixedHeight(layout->totalHeightForWidth(dialogWidth));
    (account.isEmpty() ? account_ : password_)->setFocus();
}

SyncCredentials SyncPasswordDialog::credentials() const {
    return {account_->text(), password_->text()};
}

QCoro::Task<std::optional<SyncCredentials>> ask_sync_password(QPointer<QWidget> context, bool reset,
                                                              QString account) {
    if (!context) co_return std::nullopt;
    QPointer<SyncPasswordDialog> dialog = new SyncPasswordDialog(reset, account, theme_parent(context));
    const int result = co_await DialogEnd(dialog);
    std::optional<SyncCredentials> out;
    if (dialog) {
        if (result == QDialog::Accepted) out = dialog->credentials();
        dialog->passwordField()->clear();
        dialog->deleteLater();
    }
    co_return out;
}

QCoro::Task<void> show_sync_setup_dialog(QPointer<QWidget> context, AppController& controller, bool reset) {
    QString account;
    if (SyncEngine* sync = controller.syncClient())
        account = QString::fromStdString((co_await sync->storedAccount()).value_or(std::string()));
    std::optional<SyncCredentials> entered = co_await ask_sync_password(context, reset, account);
    if (!entered || !context) co_return;
    QString sentence;
    try {
        co_await controller.enableSync(entered->account.toStdString(), entered->password.toStdString(),
                                       reset);
        sentence = tr_text("Sync is on.");
    } catch (const SyncError& e) {
        sentence = tr_text(e.message());
    } catch (...) {
        sentence = failure_sentence(std::current_exception());
    }
    if (context) SnackBar::show(context, sentence);
}

} // namespace tessaly
