#include "ui/dialogs/confirm_delete_dialog.h"

#include "records/translation.h"
#include "ui/dialogs/app_dialog.h"

namespace tessaly {

QCoro::Task<bool> confirm_delete_dialog(QWidget* from, QString title, QString text) {
    auto asking =
        confirm_dialog(from, std::move(title), std::move(text), QString::fromStdString(translate("Cancel")),
                       QString::fromStdString(translate("Delete")));
    co_return co_await std::move(asking);
}

} // namespace tessaly
