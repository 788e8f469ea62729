// The engine of the application library: Qt, started for a host, with the application's root
// view inside one native window that the host places in its own.

#include "app/app_entry.h"
#include "app/app_main.h"
#include "app/app_plugins.h"
#include "platform/assets.h"
#include "records/text_utils.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
// needs windows.h first
#include <commctrl.h>
#endif

struct TessalyPluginRegistrar {
    TessalyEngine* engine;
    std::string name;
};

struct TessalyEngine : QObject {
    std::vector<std::string> arguments;
    std::filesystem::path programFolder;
    QPointer<QWidget> root;
    std::vector<std::pair<TessalyFrameCallback, void*>> frameCallbacks;
    std::map<std::string, std::unique_ptr<TessalyPluginRegistrar>> registrars;
#if defined(_WIN32)
    HWND viewWindow = nullptr;
    std::unique_ptr<QWindow> viewParent; // Qt's stand-in for viewWindow
#endif

    // A frame of the root view was painted: on screen, or offscreen while the host's window
    // is still hidden. The callbacks run from the event loop, after the paint has finished.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == root && event->type() == QEvent::Paint && !frameCallbacks.empty()) {
            QTimer::singleShot(0, this, [this] {
                auto callbacks = std::move(frameCallbacks);
                frameCallbacks.clear();
                for (auto& [callback, userData] : callbacks)
                    callback(userData);
            });
        }
        return false;
    }
};

struct TessalyView {
    TessalyEngine* engine;
};

struct TessalyViewController {
    std::unique_ptr<TessalyEngine> engine;
    std::unique_ptr<TessalyView> view;
};

namespace tessaly {
namespace {

// Calls from the host arrive outside Qt's event delivery, from a plain message loop that never
// runs Qt's own: what they leave to deleteLater() is deleted when the call returns.
struct HostCall {
    HostCall() = default;
    HostCall(const HostCall&) = delete;
    HostCall& operator=(const HostCall&) = delete;
    ~HostCall() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

QApplication* ensure_application() {
    if (auto* existing = qobject_cast<QApplication*>(QCoreApplication::instance())) return existing;
    // Qt reads only the program's name: the arguments belong to the application, unchanged.
    static int argc = 1;
    static char programName[] = "tessaly";
    static char* argv[] = {programName, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return app;
}

std::filesystem::path resolve(const std::filesystem::path& programFolder, const char* path) {
    std::string text = path ? path : "";
#if !defined(_WIN32)
    // Projects are written with Windows' backslashes.
    std::replace(text.begin(), text.end(), '\\', '/');
#endif
    std::filesystem::path p = path_from_utf8(text);
    return p.is_absolute() ? p : programFolder / p;
}

void reload_app_fonts() {
    QDir fonts(QString::fromStdString(path_to_utf8(assets_folder() / "fonts")));
    for (const QString& file : fonts.entryList({"*.ttf"}, QDir::Files, QDir::Name))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
}

#if defined(_WIN32)
// The view's own native window: a child that holds Qt's window. Qt treats a window as a child
// only when it is parented to a window it knows through QWindow::fromWinId, so the view is
// made here and handed to the host, which re-parents it into its top-level window.
constexpr wchar_t viewClassName[] = L"TessalyEngineView";

HWND qt_window_of(HWND view) {
    return GetWindow(view, GW_CHILD);
}

LRESULT CALLBACK view_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
    case WM_SIZE:
        if (HWND qt = qt_window_of(window)) MoveWindow(qt, 0, 0, LOWORD(lparam), HIWORD(lparam), TRUE);
        return 0;
    case WM_SETFOCUS:
        if (HWND qt = qt_window_of(window)) SetFocus(qt);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

// A hidden top-level window that holds the view until the host takes it.
HWND parking_window() {
    static HWND parking = [] {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = view_proc;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.lpszClassName = viewClassName;
        RegisterClassW(&viewClass);
        return CreateWindowExW(0, viewClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    }();
    return parking;
}

// Alt+Space opens the system menu of the host's window. Qt takes its own window for the top
// level, finds no system menu on it and drops the key; here the key goes to the host instead,
// as it would from any child window.
LRESULT CALLBACK system_menu_key_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                      DWORD_PTR) {
    constexpr LPARAM altDown = LPARAM(1) << 29;
    bool altSpace = (lparam & altDown) && ((message == WM_SYSKEYDOWN && wparam == VK_SPACE) ||
                                           (message == WM_SYSCHAR && wparam == L' '));
    if (altSpace) {
        if (message == WM_SYSCHAR)
            PostMessageW(GetAncestor(window, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, L' ');
        return 0;
    }
    if (message == WM_NCDESTROY) RemoveWindowSubclass(window, system_menu_key_proc, id);
    return DefSubclassProc(window, message, wparam, lparam);
}

bool embed(TessalyEngine& engine, int width, int height) {
    engine.viewWindow =
        CreateWindowExW(0, viewClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height,
                        parking_window(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (!engine.viewWindow) return false;
    QWidget* root = engine.root;
    root->setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    root->winId();
    engine.viewParent.reset(QWindow::fromWinId(WId(engine.viewWindow)));
    root->windowHandle()->setParent(engine.viewParent.get());
    root->show();
    MoveWindow(HWND(root->winId()), 0, 0, width, height, TRUE);
    SetWindowSubclass(HWND(root->winId()), system_menu_key_proc, 1, 0);
    return true;
}
#endif

TessalyViewController* create_view_controller(int width, int height, const TessalyEngineProject* project) {
    if (!project) return nullptr;
    HostCall call;
    QApplication* app = ensure_application();
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Tessaly");

    auto controller = std::make_unique<TessalyViewController>();
    controller->engine = std::make_unique<TessalyEngine>();
    TessalyEngine& engine = *controller->engine;
    engine.programFolder = path_from_utf8(QCoreApplication::applicationDirPath().toStdString());
    for (int i = 0; i < project->entryPointArgumentCount; ++i)
        engine.arguments.emplace_back(project->entryPointArguments[i] ? project->entryPointArguments[i] : "");
    set_assets_folder(resolve(engine.programFolder, project->assetsPath));
    // Qt brings its own Unicode tables: the ICU data file is not read.

    QWidget* root = nullptr;
    try {
        root = app_main(engine.arguments);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tessaly could not start: %s\n", e.what());
    }
    if (!root) return controller.release(); // an engine without a view: the host gives up
    engine.root = root;
    root->installEventFilter(&engine);
    root->resize(QSize(width, height) / app->devicePixelRatio());
#if defined(_WIN32)
    if (!embed(engine, width, height)) {
        delete root;
        return controller.release();
    }
#endif
    controller->view = std::make_unique<TessalyView>(TessalyView{&engine});
    return controller.release();
}

void release_view_controller(TessalyViewController* controller) {
    if (!controller) return;
    HostCall call;
    if (controller->engine) {
        delete controller->engine->root.data();
#if defined(_WIN32)
        controller->engine->viewParent.reset();
        if (controller->engine->viewWindow) DestroyWindow(controller->engine->viewWindow);
#endif
    }
    delete controller;
    app_release();
}

TessalyEngine* engine_of(TessalyViewController* controller) {
    return controller ? controller->engine.get() : nullptr;
}

TessalyView* view_of(TessalyViewController* controller) {
    return controller ? controller->view.get() : nullptr;
}

void force_redraw(TessalyViewController* controller) {
    if (!controller || !controller->view) return;
    HostCall call;
    QWidget* root = controller->engine->root;
    if (!root) return;
    QWindow* window = root->window()->windowHandle();
    if (window && window->isExposed()) {
        root->repaint();
        return;
    }
    // Nothing is painted in a window that is not on screen: draw the frame offscreen, so the
    // layout is done and the first frame is ready when the host shows its window.
    QImage frame(root->size() * root->devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(root->devicePixelRatioF());
    root->render(&frame);
}

void* native_window(TessalyView* view) {
    if (!view) return nullptr;
#if defined(_WIN32)
    return view->engine->viewWindow;
#else
    // A host on another system is a Qt program itself: it takes the view's widget.
    return view->engine->root.data();
#endif
}

bool process_top_level_message(TessalyEngine* engine, void* window, unsigned message, uintptr_t wparam,
                               intptr_t lparam, intptr_t* result) {
    (void)window;
    (void)result;
    if (!engine || !engine->root) return false;
#if defined(_WIN32)
    HostCall call;
    switch (message) {
    // Broadcasts reach top-level windows only: Qt's window, a child, hears of a change of the
    // theme, the settings or the displays through the host.
    case WM_SETTINGCHANGE:
    case WM_DWMCOLORIZATIONCOLORCHANGED:
    case WM_SYSCOLORCHANGE:
    case WM_THEMECHANGED:
    case WM_DISPLAYCHANGE:
        SendMessageW(HWND(engine->root->winId()), message, wparam, lparam);
        break;
    default:
        break;
    }
#else
    (void)message;
    (void)wparam;
    (void)lparam;
#endif
    return false; // the host goes on with its own handling
}

void set_next_frame_callback(TessalyEngine* engine, TessalyFrameCallback callback, void* userData) {
    if (engine && callback) engine->frameCallbacks.emplace_back(callback, userData);
}

void reload_system_fonts(TessalyEngine* engine) {
    if (!engine) return;
    HostCall call;
    // Qt has no call of its own for this; dropping the application fonts makes it read the
    // system's fonts again, and ours are added back.
    QFontDatabase::removeAllApplicationFonts();
    reload_app_fonts();
    if (engine->root) engine->root->update();
}

TessalyPluginRegistrar* plugin_registrar(TessalyEngine* engine, const char* pluginName) {
    if (!engine || !pluginName) return nullptr;
    auto& slot = engine->registrars[pluginName];
    if (!slot) slot = std::make_unique<TessalyPluginRegistrar>(TessalyPluginRegistrar{engine, pluginName});
    return slot.get();
}

void resync_output_streams() {
    std::ios::sync_with_stdio(true);
    std::cout.clear();
    std::cerr.clear();
}

void register_secure_storage(TessalyPluginRegistrar* registrar) {
    if (registrar) register_secure_storage_plugin();
}

void register_printing(TessalyPluginRegistrar* registrar) {
    if (registrar) register_printing_plugin();
}

void register_url_launcher(TessalyPluginRegistrar* registrar) {
    if (registrar) register_url_launcher_plugin();
}

constexpr TessalyEngineApi engineApi = {
    sizeof(TessalyEngineApi),
    create_view_controller,
    release_view_controller,
    engine_of,
    view_of,
    force_redraw,
    native_window,
    process_top_level_message,
    set_next_frame_callback,
    reload_system_fonts,
    plugin_registrar,
    resync_output_streams,
    register_secure_storage,
    register_printing,
    register_url_launcher,
};

} // namespace
} // namespace tessaly

extern "C" Q_DECL_EXPORT const TessalyEngineApi* tessaly_engine_api() {
    return &tessaly::engineApi;
}
