/*
 * Builds the settings page and keeps the user's unsaved edits apart from the stored settings.
 * Typed texts live in fieldTexts_ and the decimals choice in options_, while shown_ remembers the
 * stored settings last taken in, so a value that differs from shown_ counts as edited here.
 * rebuild() takes in changes from outside: it merges first, then draws the page anew for another
 * language or refreshes only the sync part. The buttons start coroutines, and the page can be
 * deleted while one waits, so a QPointer is checked before the page is touched again.
 */
#include "ui/settings/settings_screen.h"

#include "exchange/csv_export.h"
#include "exchange/pick_file.h"
#include "records/app_controller.h"
#include "records/backup.h"
#include "records/errors.h"
#include "records/text_utils.h"
#include "records/translation.h"
#include "ui/dialogs/app_dialog.h"
#include "ui/editor/field_frame.h"
#include "ui/editor/picker_field_editor.h"
#include "ui/editor/toggle_field_editor.h"
#include "ui/sync/sync_screen.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/flow_layout.h"
#include "ui/widgets/focus.h"
#include "ui/widgets/operation.h"
#include "ui/widgets/scroll_column.h"
#include "ui/widgets/snack_bar.h"
#include "ui/widgets/text_view.h"

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace tessaly {

namespace {
QString tr_text(const std::string& text) {
    return QString::fromStdString(translate(text));
}

struct TextSetting {
    const char* key;
    const char* label;
    const char* hint; // nullptr for none
};

// The order here is the order on the page. A new row gets its field, its saving and its merging
// without further code, because build(), save() and followStoredSettings() run over this table or
// the keys taken from it.
const TextSetting textSettings[] = {
    {"business", "Business name", nullptr},
    {"address", "Address", nullptr},
    {"phone", "Phone", nullptr},
    {"currency", "Currency symbol", "Rs, $, AED, ₹, €"},
    {"footer", "Note at the bottom of documents", "Thank you for your business."},
};
} // namespace

const std::vector<std::string>& SettingsScreen::textSettingKeys() {
    static const std::vector<std::string> keys = [] {
        std::vector<std::string> out;
        for (const TextSetting& s : textSettings)
            out.emplace_back(s.key);
        return out;
    }();
    return keys;
}

namespace {
// Only the number 2 switches this on: a missing entry, the text "2" or the number 3 reads as off.
// The type is tested before the value is converted.
bool shows_two_decimals(const json::object& settings) {
    auto it = settings.find("decimals");
    return it != settings.end() && it->value().is_number() && it->value().to_number<double>() == 2;
}
} // namespace

SettingsScreen::SettingsScreen(AppController& controller, QWidget* parent)
    : ShellPage(parent)
    , controller_(controller)
    , options_(controller.store().settings)
    , shown_(options_)
    , scroll_(addScrollingBody()) {
    for (const TextSetting& s : textSettings)
        fieldTexts_[s.key] = settingText(options_, s.key);
    build();
}

QString SettingsScreen::settingText(const json::object& settings, const std::string& key) const {
    // A currency never set shows the one in use.
    auto it = settings.find(key);
    // A stored value wins even when it is blank; the default stands in only for a missing key. As
    // save() writes each text key, an untouched default becomes a stored value with the first
    // save.
    if (it != settings.end()) return QString::fromStdString(value_text_form(it->value()));
    if (key == "currency") return QString::fromStdString(controller_.definition().defaultCurrency);
    return {};
}

// A three-way merge of the stored settings, what the page last took from them, and what the user
// has entered. With "Shop" in shown_ and "Store" now stored, a field still holding "Shop" turns to
// "Store", while one holding "Shop A" stays. Entries without a control here come over from the
// store as they are.
void SettingsScreen::followStoredSettings() {
    const json::object& stored = controller_.store().settings;
    if (stored == shown_) return;
    // What the user changed here and has not saved stays as they left it; the rest shows what
    // is stored now, so that Save does not write the settings of before back over it.
    for (const TextSetting& s : textSettings) {
        QString& text = fieldTexts_[s.key];
        // Blanks at the ends are no edit, as save() trims them anyway: "Shop " still counts as
        // "Shop".
        auto trimmed = [](const QString& t) { return trim(t.toStdString()); };
        if (trimmed(text) != trimmed(settingText(shown_, s.key))) continue;
        text = settingText(stored, s.key);
        if (QLineEdit* line = field(s.key)) {
            line->setText(text);
            line->setCursorPosition(0);
        }
    }
    json::object next = stored;
    // The switch follows the same rule as the texts, but its edited state lives in options_, so it
    // has to be carried over before options_ is replaced.
    if (shows_two_decimals(options_) != shows_two_decimals(shown_)) next["decimals"] = options_["decimals"];
    options_ = std::move(next);
    shown_ = stored;
    if (decimals_) {
        QSignalBlocker quiet(decimals_); // shown as it is, not switched by the user
        decimals_->setChecked(shows_two_decimals(options_));
    }
}

// Null for an unknown key. The pointer is good only until the next build(), which replaces the
// line edits.
QLineEdit* SettingsScreen::field(const std::string& key) const {
    auto it = fields_.find(key);
    return it == fields_.end() ? nullptr : it->second;
}

void SettingsScreen::rebuild() {
    followStoredSettings();
    // A new language draws every text again; any other change (a save, a sync starting or ending)
    // only touches what shows the data, so the controls that run an operation stay in place.
    if (Translations::instance().currentLanguage.value() != builtLanguage_) {
        build();
        return;
    }
    sync_->rebuild();
}

// Makes the whole page anew and swaps it in at the end. Unsaved input survives because the
// controls start from fieldTexts_ and options_, not from the store.
void SettingsScreen::build() {
    builtLanguage_ = Translations::instance().currentLanguage.value();
    QString focused = focused_name(this);
    int scrolled = scroll_->verticalScrollBar()->value();
    fields_.clear();

    auto* page = new ScrollColumn;
    auto* outer = new QHBoxLayout(page);
    outer->setContentsMargins(20, 20, 20, 20);
    auto* content = new QWidget(page);
    content->setMaximumWidth(maxContentWidth);
    outer->addWidget(content, 1, Qt::AlignTop);
    // Takes up the width beyond the content's maximum: on a page 1000 wide, 960 remain inside the
    // margins, 640 go to the content and 320 here.
    outer->addStretch(0);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto heading = [&](const char* text) {
        auto* view = new TextView(tr_text(text), TextStyle::title, content);
        view->setStyle(TextStyle::title, QFont::Bold);
        column->addWidget(view);
    };
    auto note = [&](const char* text, ColourRole colour) {
        auto* view = new TextView(tr_text(text), TextStyle::body, content);
        view->setColour(colour);
        column->addWidget(view);
    };

    // Language.
    heading("Language");
    column->addSpacing(8);
    {
        auto* frame = new FieldFrame(tr_text("Language"), content);
        language_ = new PickerBox(frame);
        language_->setObjectName("settings-language");
        language_->setAccessibleName(tr_text("Language"));
        const std::string& current = Translations::instance().currentLanguage.value();
        for (const Language& l : languages()) {
            language_->addItem(QString::fromStdString(l.nativeName), QString::fromStdString(l.code));
            if (l.code == current) language_->setCurrentIndex(language_->count() - 1);
        }
        frame->row()->addWidget(language_, 1);
        frame->watch(language_);
        // activated fires only for a choice by the user, so setCurrentIndex above does not start a
        // language change.
        connect(language_, &QComboBox::activated, this, [this](int index) { chooseLanguage(index); });
        column->addWidget(frame);
    }
    column->addSpacing(4);
    note("Printed documents stay in English so they can be read by customers and banks everywhere.",
         ColourRole::muted);

    // Business details.
    column->addSpacing(40);
    heading("Business details");
    column->addSpacing(4);
    note("Printed at the top of receipts, statements and reports.", ColourRole::text);
    column->addSpacing(16);
    for (const TextSetting& s : textSettings) {
        auto* frame = new FieldFrame(tr_text(s.label), content);
        auto* line = new QLineEdit(fieldTexts_[s.key], frame);
        line->setFrame(false);
        line->setObjectName(QString("settings-") + s.key);
        line->setAccessibleName(frame->label());
        if (s.hint) line->setPlaceholderText(tr_text(s.hint));
        line->setCursorPosition(0);
        connect(line, &QLineEdit::textChanged, this,
                [this, key = std::string(s.key)](const QString& text) { fieldTexts_[key] = text; });
        frame->row()->addWidget(line, 1);
        frame->watch(line);
        column->addWidget(frame);
        column->addSpacing(12);
        fields_[s.key] = line;
    }
    decimals_ = new SwitchRow(tr_text("Show 2 decimal places"), content);
    decimals_->setObjectName("settings-decimals");
    decimals_->setChecked(shows_two_decimals(options_));
    // Connected after setChecked, so that showing the present value does not write to options_.
    connect(decimals_, &QAbstractButton::toggled, this, [this](bool on) {
        options_["decimals"] = on ? 2 : 0; // saved with "Save", not before
    });
    column->addWidget(decimals_);
    column->addSpacing(12);
    save_ = new AppButton(AppButton::Kind::main, {}, tr_text("Save"), content);
    save_->setObjectName("settings-save");
    connect(save_, &QAbstractButton::clicked, this,
            [this] { start_operation(this, save_, [this]() -> QCoro::Task<void> { co_await save(); }); });
    column->addWidget(save_, 0, Qt::AlignLeading);

    // Your data.
    column->addSpacing(40);
    heading("Your data");
    column->addSpacing(4);
    note("Everything stays on this device. Make a backup regularly and keep it somewhere safe.",
         ColourRole::text);
    column->addSpacing(12);
    auto* buttons = new QWidget(content);
    auto* flow = new FlowLayout(buttons, 10, 10);
    saveBackup_ = new AppButton(AppButton::Kind::lesser, "save", tr_text("Save backup"), buttons);
    saveBackup_->setObjectName("settings-save-backup");
    restoreBackup_ = new AppButton(AppButton::Kind::lesser, "restore", tr_text("Restore backup"), buttons);
    restoreBackup_->setObjectName("settings-restore-backup");
    sample_ = new AppButton(AppButton::Kind::lesser, "auto_awesome", tr_text("Add sample data"), buttons);
    sample_->setObjectName("settings-sample");
    for (AppButton* b : {saveBackup_, restoreBackup_, sample_})
        flow->addWidget(b);
    connect(saveBackup_, &QAbstractButton::clicked, this, [this] {
        start_operation(this, saveBackup_, [this]() -> QCoro::Task<void> { co_await export_backup(); });
    });
    connect(restoreBackup_, &QAbstractButton::clicked, this, [this] {
        start_operation(this, restoreBackup_,
                        [this]() -> QCoro::Task<void> { co_await restore_backup_flow(); });
    });
    connect(sample_, &QAbstractButton::clicked, this, [this] {
        start_operation(this, sample_,
                        [this]() -> QCoro::Task<void> { co_await controller_.addSampleData(); });
    });
    column->addWidget(buttons);

    // Sync.
    column->addSpacing(40);
    sync_ = new SyncScreen(controller_, content);
    column->addWidget(sync_);
    column->addStretch(1);

    // setWidget would delete the page still in the scroll area at once, so that page is taken out
    // first; on the first build there is none.
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater(); // it may hold the control whose click led here
    }
    scroll_->setWidget(page);
    scroll_->verticalScrollBar()->setValue(scrolled);
    if (!focused.isEmpty()) focus_named(this, focused);
}

void SettingsScreen::chooseLanguage(int index) {
    if (index < 0 || index >= language_->count()) return;
    // Copied out before the operation starts: a language change rebuilds the page, and this box
    // goes with the old one.
    std::string code = language_->itemData(index).toString().toStdString();
    start_operation(this, language_,
                    [this, code]() -> QCoro::Task<void> { co_await choose_language(controller_, code); });
}

QCoro::Task<void> SettingsScreen::save() {
    followStoredSettings(); // changed meanwhile without a notification
    // The texts go into options_ after the merge above, which may replace options_ as a whole; in
    // the other order it would throw them away.
    for (const std::string& key : textSettingKeys())
        options_[key] = json::string(trim(fieldTexts_[key].toStdString()));
    // Set before the wait, so that a rebuild() caused by this save finds the store equal to shown_
    // and merges nothing. Text typed while the save runs then counts as a new edit.
    shown_ = options_; // what the page shows is what is stored from now on
    // Choosing another section deletes this page even while the save runs; the pointer then turns
    // null and the message is left out.
    QPointer<SettingsScreen> alive(this);
    co_await controller_.saveSettings(options_);
    if (alive) SnackBar::show(this, tr_text("Saved."));
}

QCoro::Task<bool> SettingsScreen::export_backup() {
    // Name and content are made before the first wait, so the backup holds the data as it was at
    // the start, whatever changes while the save dialog is open.
    std::string name = backup_file_name(controller_.definition(), today_date());
    std::string bytes = build_backup_json(controller_);
    QPointer<SettingsScreen> alive(this);
    auto saving = save_export_file(std::move(bytes), std::move(name));
    const bool saved = (co_await std::move(saving)).has_value();
    if (saved && alive) SnackBar::show(this, tr_text("Backup saved."));
    co_return saved;
}

QCoro::Task<void> SettingsScreen::restore_backup_flow() {
    QPointer<SettingsScreen> alive(this);
    auto picking = pick_file_limited({"json"});
    std::optional<PickedFile> file = co_await std::move(picking);
    // No file picked ends the flow without a message. The page must still exist because it is the
    // parent of the question that follows.
    if (!file || !alive) co_return;
    auto asking = confirm_dialog(this, tr_text("Restore this backup?"),
                                 tr_text("Every record, record number and setting on this computer is "
                                         "replaced by the backup's."),
                                 tr_text("Cancel"), tr_text("Restore"));
    // The await stands first, so alive is read after the answer and not before the dialog.
    if (!co_await std::move(asking) || !alive) co_return;
    // Tested before the controller gets the bytes, so a file that fails here has replaced nothing.
    // The exception also skips the success message below.
    if (!is_valid_utf8(file->bytes))
        throw ValidationError(translate("This file can't be restored: it is not a valid JSON document."));
    co_await controller_.restoreBackup(std::move(file->bytes));
    if (alive) SnackBar::show(this, tr_text("Backup restored."));
}

} // namespace tessaly
