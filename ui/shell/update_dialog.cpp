#include "ui/shell/update_dialog.h"

#include "platform/ui/url_opener.h"
#include "records/translation.h"
#include "records/update_check.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_button.h"
#include "ui/widgets/text_view.h"

#include <QCoroSignal>
#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

namespace tessaly {

namespace {
QString tr_text(const std::string& text, const TranslateArgs& args = {}) {
    return QString::fromStdString(translate(text, args));
}
} // namespace

QCoro::Task<void> show_update_dialog(QWidget* parent, std::string version, std::string slug) {
    QPointer<QDialog> dialog = new QDialog(parent);
    dialog->setModal(true);
    dialog->setWindowTitle(tr_text("Update available"));
    dialog->setPalette(palette_of(theme_of(parent)));
    dialog->setObjectName("update-dialog");

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(24, 24, 24, 20);
    layout->setSpacing(16);
    auto* title = new TextView(tr_text("Update available"), TextStyle::title, dialog);
    title->setStyle(TextStyle::title, QFont::Bold);
    layout->addWidget(title);
    auto* text = new TextView(
        tr_text("Version {v} is ready; this installation has version {cur}. Download the update and "
                "install it over this installation. Your records stay as they are.",
                {{"v", json::string(version)}, {"cur", json::string(std::string(runningVersion))}}),
        TextStyle::body, dialog);
    text->setMinimumWidth(360);
    layout->addWidget(text);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* later = new AppButton(AppButton::Kind::lesser, {}, tr_text("Later"), dialog);
    auto* download = new AppButton(AppButton::Kind::main, "download", tr_text("Download update"), dialog);
    buttons->addWidget(later);
    buttons->addWidget(download);
    layout->addLayout(buttons);
    QObject::connect(later, &QAbstractButton::clicked, dialog, &QDialog::reject);
    QObject::connect(download, &QAbstractButton::clicked, dialog, &QDialog::accept);
    download->setFocus();

    dialog->open();
    // QCoro resumes through a queued call on the dialog: it must still exist then, so it is
    // deleted here, not on close.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (dialog) dialog->deleteLater();
    if (result == QDialog::Accepted) url_opener().open(installer_address(slug));
}

} // namespace tessaly
