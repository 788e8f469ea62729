/*
 * Shows a heading, an introduction and one block of widgets that differs between sync on and sync
 * off. rebuild reads the mode from the controller, has buildBlock swap the block when the mode has
 * changed, then has update fill in the texts and states. The clicks start operations on the
 * controller or open the set-up dialog, and the section shows their outcome at the next rebuild.
 * The free functions turn the sync engine's last error, last sync time and clashes into translated
 * sentences, and cope with a controller that has no engine.
 */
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

// Sentences of clashing records shown at most; the rest are counted in one more line.
constexpr std::size_t shownClashes = 5;

// What a record is about, without its number: its title field, else its first field.
std::string record_subject(AppController& controller, const Record& record) {
    // A record whose table the definition lacks goes by its id. A table without fields gives an
    // empty subject, which record_name then leaves out.
    const TableDefinition* table = controller.definition().table(record.table);
    if (!table) return record.id;
    std::string key = table->titleField       ? *table->titleField
                      : table->fields.empty() ? ""
                                              : table->fields.front().key;
    return key.empty() ? std::string() : controller.formatFieldValue(record, key);
}

// A record as the sentences name it: its number and what it is about ("BK-0001 Asha Khan").
std::string record_name(AppController& controller, const Record& record) {
    std::string number = record.textValue("number");
    std::string subject = record_subject(controller, record);
    // Either part may be empty; the other then stands alone, without a stray space.
    if (number.empty()) return subject;
    return subject.empty() ? number : number + " " + subject;
}

// Both records must still be in the store, since the lookups are dereferenced as they are.
// sync_notices first asks record_clash_holds whether the clash stands.
QString clash_sentence(AppController& controller, const RecordClash& clash) {
    const Record& first = *controller.store().recordById(clash.table, clash.first);
    const Record& second = *controller.store().recordById(clash.table, clash.second);
    // The number is said once for the pair here, so the records go by their subjects alone. The
    // sentence further down uses their full names, and any other kind of clash is told as a double
    // booking.
    if (clash.kind == RecordClash::Kind::sameNumber) {
        const TableDefinition* table = controller.definition().table(clash.table);
        return tr_text("Two {what} have the number {number}: {first} and {second}.",
                       {{"what", json::string(label_in_sentence(table->pluralLabel))},
                        {"number", json::string(first.textValue("number"))},
                        {"first", json::string(record_subject(controller, first))},
                        {"second", json::string(record_subject(controller, second))}});
    }
    return tr_text("{first} and {second} book the same hall for the same date and slot.",
                   {{"first", json::string(record_name(controller, first))},
                    {"second", json::string(record_name(controller, second))}});
}

} // namespace

// The first case that fits wins: a running sync hides an earlier error, and an error hides the
// last sync time.
QString sync_status_line(AppController& controller) {
    SyncEngine* sync = controller.syncClient();
    if (controller.syncing()) return tr_text("Syncing…");
    if (!sync) return tr_text("Sync is on.");
    if (std::optional<std::string> error = sync->lastError()) return tr_text(*error);
    std::optional<std::chrono::system_clock::time_point> last = sync->lastSyncTime();
    if (!last) return tr_text("Sync is on.");
    // QDateTime counts milliseconds from the epoch, so the clock's own unit is converted first.
    // The time is told in the device's zone and without its date.
    const qint64 ms = std::chrono::duration_cast<std::chrono::milliseconds>(last->time_since_epoch()).count();
    const QString time = QDateTime::fromMSecsSinceEpoch(ms).toLocalTime().toString(QStringLiteral("HH:mm"));
    return tr_text("Sync is on. Last synced {time}.", {{"time", json::string(time.toStdString())}});
}

QStringList sync_notices(AppController& controller) {
    QStringList out;
    SyncEngine* sync = controller.syncClient();
    if (!sync) return out;
    // Zero gives no line, and one has its own sentence because the wording changes with the
    // number.
    if (const int unopened = sync->unopenedInLastCycle(); unopened == 1)
        out << tr_text("One change from the sync service could not be opened in the last sync.");
    else if (unopened > 1)
        out << tr_text("{n} changes from the sync service could not be opened in the last sync.",
                       {{"n", json::value(unopened)}});
    std::size_t clashes = 0;
    for (const RecordClash& clash : sync->clashesFound()) {
        // Tested against the store on each call, so a pair that no longer clashes drops out
        // without another sync.
        if (!record_clash_holds(controller.definition(), controller.store(), clash)) continue;
        // The count goes up before the test, so clashes past the limit are counted too: seven that
        // hold give five sentences and then "And 2 more like these."
        if (++clashes <= shownClashes) out << clash_sentence(controller, clash);
    }
    if (clashes > shownClashes)
        out << tr_text("And {n} more like these.", {{"n", json::value(clashes - shownClashes)}});
    return out;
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
    // mode_ starts as none, so the call from the constructor builds a block in either case. Later
    // the block is kept while the mode stays the same, and with it the buttons and their focus.
    if (mode != mode_) buildBlock(mode);
    update(mode);
}

// Leaves the new block without texts, so update has to follow with the same mode.
void SyncScreen::buildBlock(Mode mode) {
    // The old block may hold the button whose click led here: it goes once that is over.
    if (block_) {
        // deleteLater leaves the old block alive until control is back in the event loop; hiding
        // it now keeps it from showing beside the new one.
        block_->hide();
        block_->deleteLater();
    }
    // The old widgets are about to go, so no pointer to them may stay. Those of the other mode
    // remain null, which is what the accessors then return.
    status_ = error_ = nullptr;
    notices_ = nullptr;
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
    // Copied into the click handlers, which run after this function has returned.
    AppController* controller = &controller_;
    if (mode == Mode::on) {
        status_ = new TextView({}, TextStyle::body, block_);
        column->addWidget(status_);
        notices_ = new QWidget(block_);
        auto* lines = new QVBoxLayout(notices_);
        lines->setContentsMargins(0, 0, 0, 0);
        lines->setSpacing(6);
        column->addWidget(notices_);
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
            // The flow takes the screen as a QPointer, which turns null if the screen is deleted
            // while the dialog is open.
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
    // Needed when the screen is already visible, as a child made later starts out hidden.
    block_->show();
}

// buildBlock must have run for this same mode: the other mode's widgets are null, and nothing here
// tests for that.
void SyncScreen::update(Mode mode) {
    if (mode == Mode::on) {
        status_->setText(sync_status_line(controller_));
        // Notices of the previous sync are held back while another runs, so they do not stand
        // beside "Syncing…".
        const QStringList notices = controller_.syncing() ? QStringList() : sync_notices(controller_);
        // Lines of the previous update are used again, in the order they were made. With one line
        // and three notices, two lines are added; if one notice is left next time, the loop
        // further down deletes those two.
        QList<TextView*> lines = notices_->findChildren<TextView*>(Qt::FindDirectChildrenOnly);
        for (qsizetype i = 0; i < notices.size(); ++i) {
            if (i == lines.size()) {
                lines << new TextView({}, TextStyle::body, notices_);
                lines.back()->setColour(ColourRole::error);
                notices_->layout()->addWidget(lines.back());
            }
            lines[i]->setText(notices[i]);
        }
        // Deleted at once rather than with deleteLater, so that the next update cannot find these
        // lines among the children and write into them.
        for (qsizetype i = notices.size(); i < lines.size(); ++i)
            delete lines[i];
        notices_->setVisible(!notices.isEmpty());
        syncNow_->setText(tr_text("Sync now"));
        syncNow_->setEnabled(!controller_.syncing());
        turnOff_->setText(tr_text("Turn off on this device"));
        newPassword_->setText(tr_text("Forgot the password? Set a new one"));
        // New texts can change the buttons' sizes, so the layout is told to ask for them again.
        for (QWidget* w : {static_cast<QWidget*>(syncNow_), static_cast<QWidget*>(turnOff_),
                           static_cast<QWidget*>(newPassword_)})
            w->updateGeometry();
    } else {
        // An engine can still hold an error while sync is off, and it is shown here. With no
        // engine or no error the line is hidden and takes no room.
        SyncEngine* sync = controller_.syncClient();
        std::optional<std::string> error = sync ? sync->lastError() : std::nullopt;
        error_->setText(error ? tr_text(*error) : QString());
        error_->setVisible(error.has_value());
        turnOn_->setText(tr_text("Turn on sync"));
        turnOn_->updateGeometry();
    }
}

} // namespace tessaly
