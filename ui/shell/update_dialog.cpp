/*
 * Asks whether to download a newer version and, once the dialog has closed with the download
 * button's result, opens the installer's address.
 */
#include "ui/shell/update_dialog.h"

#include "platform/ui/url_opener.h"
#include "records/translation.h"
#include "records/update_check.h"
#include "ui/dialogs/app_dialog.h"

namespace tessaly {

// The strings are taken by value: the coroutine's frame keeps them while the dialog is open, and
// slug is read after that wait.
QCoro::Task<void> show_update_dialog(QWidget* parent, std::string version, std::string slug) {
    auto* dialog = new AppDialog(parent);
    dialog->setObjectName("update-dialog");
    dialog->setTitle(QString::fromStdString(translate("Update available")));
    dialog->setText(QString::fromStdString(
        translate("Version {v} is ready; this installation has version {cur}. Download the update and "
                  "install it over this installation. Your records stay as they are.",
                  {{"v", json::string(version)}, {"cur", json::string(std::string(runningVersion))}})));
    dialog->addButton(AppButton::Kind::lesser, QString::fromStdString(translate("Later")), 0);
    AppButton* download =
        dialog->addButton(AppButton::Kind::main, QString::fromStdString(translate("Download update")), 1);
    download->setFocus();
    auto asking = AppDialog::ask(dialog);
    // Download gives 1 and Later 0; any result other than 1 opens nothing.
    if (co_await std::move(asking) == 1) url_opener().open(installer_address(slug));
}

} // namespace tessaly
