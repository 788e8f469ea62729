// The application's entry point, run once by the engine when a host has started it.

#include "app/app_main.h"

#include "platform/ui/native_file_dialogs.h"
#include "records/app_controller.h"
#include "records/hall/hall_definition.h"
#include "records/translation.h"
#include "sync/sync_client.h"
#include "sync/sync_settings.h"
#include "ui/editor/quick_form.h"
#include "ui/records/record_pages.h"
#include "ui/root/root_app.h"

#include <QObject>
#include <memory>

namespace tessaly {
namespace {

// The controller lives as long as the root view that shows it.
std::unique_ptr<AppController>& app_controller_slot() {
    static std::unique_ptr<AppController> controller;
    return controller;
}

std::vector<std::string>& arguments_slot() {
    static std::vector<std::string> arguments;
    return arguments;
}

} // namespace

const std::vector<std::string>& entry_point_arguments() {
    return arguments_slot();
}

QWidget* app_main(std::vector<std::string> arguments) {
    arguments_slot() = std::move(arguments);
    set_file_dialogs(make_native_file_dialogs());

    const AppDefinition& definition = hall_definition();
    auto& controller = app_controller_slot();
    controller = std::make_unique<AppController>(definition);
    controller->syncClientFactory = [](AppController& c) -> std::unique_ptr<SyncEngine> {
        return make_sync_client(c.fileStore());
    };
    controller->startUp(); // not awaited: the first frame is drawn while the data is read

    auto* root = new RootApp(*controller);
    edit_values_hook() = show_quick_form_dialog;
    Translations::install();
    install_record_page_hooks(*controller);
    QObject::connect(root, &QObject::destroyed, [] { app_controller_slot().reset(); });
    return root;
}

} // namespace tessaly
