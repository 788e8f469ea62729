#include "ui/sync/sync_screen.h"

#include "records/app_controller.h"
#include "records/translation.h"
#include "ui/sync/sync_password_dialog.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/text_view.h"

#include <QDateTime>
#include <QVBoxLayout>

namespace tessaly {

namespace {

QString tr_text(const std::string& text, const TranslateArgs& args = {}) {
    return QString::fromStdString(translate(text, args));
}

} // namespace

QString sync_status_line(AppController& controller) {
    SyncEngine* sync = controller.syncClient();
    if (controller.syncing()) return tr_text("Syncing…");
    if (!sync) return tr_text("Sync is on.");
    if (std::optional<std::string> error = sync->lastError()) return tr_text(*error);
    std::optional<std::chrono::system_clock::time_point> last = sync->lastSyncTime();
    if (!last) return tr_text("Sync is on.");
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(last->time_since_epoch()).count();
    const QString time = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("HH:mm"));
    return tr_text("Sync is on. Last synced {time}.", {{"time", json::string(time.toStdString())}});
}

SyncScreen::SyncScreen(AppController& controller, QWidget* parent)
    : QWidget(parent)
    , controller_(controller)
    , layout_(new QVBoxLayout(this))
    , heading_(new TextView({}, TextStyle::title, this))
    , intro_(new TextView({}, TextStyle::body, this)) {
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    heading_->setStyle(TextStyle::title, QFont::Bold);
    layout_->addWidget(heading_);
    layout_->addSpacing(4);
    layout_->addWidget(intro_);
    layout_->addSpacing(12);
    rebuild();
}

void SyncScreen::rebuild() {
    heading_->setText(tr_text("Sync between your devices"));
    intro_->setText(
        tr_text("Keep this business the same in your browser, on your Windows PC and on your Android "
                "phone. Records are encrypted on the device before they are sent."));
    const Mode mode = controller_.isSyncOn() ? Mode::on : Mode::off;
    if (mode != mode_) buildBlock(mode);
    update(mode);
}

void SyncScreen::buildBlock(Mode mode) {
    // The old block may hold the button whose click led here: it goes once that is over.
    if (block_) {
        block_->hide();
        block_->deleteLater();
    }
    status_ = error_ = nullptr;
    syncNow_ = turnOff_ = turnOn_ = nullptr;
    newPassword_ = nullptr;
    mode_ = mode;
    block_ = new QWidget(this);
    auto* column = new QVBoxLayout(block_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* buttons = new QWidget(block_);
    auto* flow = new FlowLayout(buttons, 10, 10);
    QPointer<SyncScreen> self(this);
    AppController* controller = &controller_;
    if (mode == Mode::on) {
        status_ = new TextView({}, TextStyle::body, block_);
        column->addWidget(status_);
        syncNow_ = new AppButton(AppButton::Kind::main, "sync", {}, buttons);
        turnOff_ = new AppButton(AppButton::Kind::lesser, "sync_disabled", {}, buttons);
        newPassword_ = new AppButton(AppButton::Kind::text, {}, {}, buttons);
        flow->addWidget(syncNow_);
        flow->addWidget(turnOff_);
        flow->addWidget(newPassword_);
        connect(syncNow_, &QAbstractButton::clicked, this, [this, controller] {
            start_operation(this, syncNow_, [controller] { return controller->syncNow(); });
        });
        connect(turnOff_, &QAbstractButton::clicked, this, [this, controller] {
            start_operation(this, turnOff_, [controller] { return controller->disableSync(); });
        });
        connect(newPassword_, &QAbstractButton::clicked, this, [this, controller] {
            start_operation(this, newPassword_,
                            [this, controller] { return show_sync_setup_dialog(this, *controller, true); });
        });
    } else {
        error_ = new TextView({}, TextStyle::body, block_);
        error_->setColour(ColourRole::error);
        column->addWidget(error_);
        turnOn_ = new AppButton(AppButton::Kind::main, "sync", {}, buttons);
        flow->addWidget(turnOn_);
        connect(turnOn_, &QAbstractButton::clicked, this, [this, controller] {
            start_operation(this, turnOn_,
                            [this, controller] { return show_sync_setup_dialog(this, *controller, false); });
        });
    }
    column->addWidget(buttons);
    layout_->addWidget(block_);
    block_->show();
}

void SyncScreen::update(Mode mode) {
    if (mode == Mode::on) {
        status_->setText(sync_status_line(controller_));
        syncNow_->setText(tr_text("Sync now"));
        syncNow_->setEnabled(!controller_.syncing());
        turnOff_->setText(tr_text("Turn off on this device"));
        newPassword_->setText(tr_text("Forgot the password? Set a new one"));
        for (QWidget* w : {static_cast<QWidget*>(syncNow_), static_cast<QWidget*>(turnOff_),
                           static_cast<QWidget*>(newPassword_)})
            w->updateGeometry();
    } else {
        SyncEngine* sync = controller_.syncClient();
        std::optional<std::string> error = sync ? sync->lastError() : std::nullopt;
        error_->setText(error ? tr_text(*error) : QString());
        error_->setVisible(error.has_value());
        turnOn_->setText(tr_text("Turn on sync"));
        turnOn_->updateGeometry();
    }
}

} // namespace tessaly
