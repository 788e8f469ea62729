// The application's entry point, run once by the engine when a host has started it.

#include "app/app_main.h"

#include "platform/ui/native_file_dialogs.h"
#include "records/app_controller.h"
#include "records/file_store.h"
#include "records/hall/hall_definition.h"
#include "records/translation.h"
#include "sync/sync_client.h"
#include "sync/sync_settings.h"
#include "ui/editor/quick_form.h"
#include "ui/records/record_pages.h"
#include "ui/root/root_app.h"

#include <QEventLoop>
#include <QTimer>
#include <memory>
#include <optional>

namespace tessaly {
namespace {

// The controller lives as long as the root view that shows it, and after it as long as its
// start-up and its file work are still under way.
std::unique_ptr<AppController>& app_controller_slot() {
    static std::unique_ptr<AppController> controller;
    return controller;
}

std::optional<QCoro::Task<void>>& start_up_slot() {
    static std::optional<QCoro::Task<void>> startUp;
    return startUp;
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
    // Not awaited: the first frame is drawn while the data is read.
    start_up_slot() = controller->startUp();

    auto* root = new RootApp(*controller);
    edit_values_hook() = show_quick_form_dialog;
    Translations::install();
    install_record_page_hooks(*controller);
    return root;
}

void app_release() {
    auto& controller = app_controller_slot();
    if (!controller) return;
    // The steps of the start-up, of a save and of a sync resume on this thread and use the
    // controller: they come to their end first. Reading and writing the data folder's files takes
    // moments; a sync under way ends within the service's time limits, with its changes saved.
    AppController* running = controller.get();
    auto busy = [running] {
        return (start_up_slot() && !start_up_slot()->isReady()) || unfinished_file_jobs() > 0 ||
               running->syncing();
    };
    if (busy()) {
        // Looked at between events: the last step may end inside the event loop's wait.
        QEventLoop loop;
        QTimer look;
        look.setInterval(10);
        QObject::connect(&look, &QTimer::timeout, &loop, [&] {
            if (!busy()) loop.quit();
        });
        look.start();
        loop.exec();
    }
    start_up_slot().reset();
    controller.reset();
}

} // namespace tessaly
