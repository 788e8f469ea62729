#pragma once

#include "records/json_text.h"
#include "ui/shell/shell_page.h"

#include <QCoroTask>
#include <map>
#include <string>
#include <vector>

class QLineEdit;
class QScrollArea;

namespace tessaly {

class AppButton;
class AppController;
class PickerBox;
class SwitchRow;
class SyncScreen;
class TextView;

// The settings page: the interface language, the business details printed on documents, the
// currency and decimals, backups and the sample data, and sync at the end. The business
// settings are edited on a copy of the stored ones; they reach the store only with "Save". When
// the stored settings change by another path (a restore, a sync), the page shows them, except
// where the user has changed a value here and not saved it yet.
class SettingsScreen : public ShellPage {
public:
    static constexpr int maxContentWidth = 640;
    // The five text settings, in the order of their fields.
    static const std::vector<std::string>& textSettingKeys();

    explicit SettingsScreen(AppController& controller, QWidget* parent = nullptr);

    void rebuild() override;

    // "Save": trims the five texts into the copy, saves it as the settings, says "Saved.".
    QCoro::Task<void> save();
    // "Save backup": the backup document offered in the save dialog; true when a file was chosen,
    // which the snack bar then says.
    QCoro::Task<bool> export_backup();
    // "Restore backup": a backup file picked, the user asked, the file checked and restored; the
    // outcome in a snack bar.
    QCoro::Task<void> restore_backup_flow();

    const json::object& options() const { return options_; }
    QLineEdit* field(const std::string& key) const;
    PickerBox* languageBox() const { return language_; }
    SwitchRow* decimalsSwitch() const { return decimals_; }
    AppButton* saveButton() const { return save_; }
    AppButton* saveBackupButton() const { return saveBackup_; }
    AppButton* restoreBackupButton() const { return restoreBackup_; }
    AppButton* sampleButton() const { return sample_; }
    SyncScreen* syncScreen() const { return sync_; }

private:
    void build();
    void chooseLanguage(int index);
    // A text setting's text as its field starts with it.
    QString settingText(const json::object& settings, const std::string& key) const;
    // Takes in the stored settings when they changed since the page last showed them.
    void followStoredSettings();

    AppController& controller_;
    json::object options_;
    json::object shown_; // the stored settings as the page last took them
    QScrollArea* scroll_;
    std::map<std::string, QString> fieldTexts_; // what the five text fields hold, kept across builds
    std::map<std::string, QLineEdit*> fields_;
    PickerBox* language_ = nullptr;
    SwitchRow* decimals_ = nullptr;
    AppButton* save_ = nullptr;
    AppButton* saveBackup_ = nullptr;
    AppButton* restoreBackup_ = nullptr;
    AppButton* sample_ = nullptr;
    SyncScreen* sync_ = nullptr;
    std::string builtLanguage_;
};

} // namespace tessaly
