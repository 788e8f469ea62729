// The application library's entry point, called once by the host after it started Qt.

#include "app/app_entry.h"
#include "platform/assets.h"
#include "platform/ui/native_file_dialogs.h"
#include "records/app_controller.h"
#include "records/hall/hall_definition.h"
#include "records/translation.h"
#include "sync/sync_client.h"
#include "sync/sync_settings.h"
#include "ui/editor/quick_form.h"
#include "ui/records/record_pages.h"
#include "ui/reports/document_printing.h"
#include "ui/root/root_app.h"

#include <QObject>
#include <QtGlobal>
#include <filesystem>
#include <memory>

#if defined(Q_OS_WIN)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace tessaly {
namespace {

// The folder that holds this library, where its assets lie beside it.
std::filesystem::path library_folder() {
#if defined(Q_OS_WIN)
    HMODULE module = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&library_folder), &module))
        return {};
    wchar_t path[MAX_PATH];
    DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
    if (length == 0 || length == MAX_PATH) return {};
    return std::filesystem::path(path).parent_path();
#else
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&library_folder), &info) == 0 || !info.dli_fname) return {};
    return std::filesystem::absolute(info.dli_fname).parent_path();
#endif
}

// The controller lives as long as the root view that shows it.
std::unique_ptr<AppController>& app_controller_slot() {
    static std::unique_ptr<AppController> controller;
    return controller;
}

} // namespace
} // namespace tessaly

extern "C" Q_DECL_EXPORT QWidget* tessaly_app_main() {
    using namespace tessaly;
    std::filesystem::path folder = library_folder();
    if (!folder.empty()) set_assets_folder(folder / "assets");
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
    install_document_printing();
    QObject::connect(root, &QObject::destroyed, [] { app_controller_slot().reset(); });
    return root;
}
