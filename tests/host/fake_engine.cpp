/*
 * Stands in for the engine behind the host's function table. FakeEngine::install() makes a fresh
 * record and points host::engine_api() at fakeApi; from then on the functions of the table look up
 * FakeEngine::current() to learn how to behave and to note what they were asked. install()
 * therefore has to come before any call through the table. No frame comes by itself: the callback
 * the host leaves is kept until the test calls produceFrame().
 */
#include "tests/host/fake_engine.h"

#include "host/windows/engine_layer.h"

#include <memory>

struct TessalyEngine {};
struct TessalyView {};
struct TessalyViewController {
    TessalyEngine engine;
    TessalyView view;
};
struct TessalyPluginRegistrar {
    std::string name;
};

namespace tessaly::test {
namespace {

// Owns the one fake of the process. It is empty until install(), and each further install()
// destroys the fake before it, so references to that one must not be used any more.
std::unique_ptr<FakeEngine>& slot() {
    static std::unique_ptr<FakeEngine> fake;
    return fake;
}

TessalyPluginRegistrar registrars[3] = {
    {secureStoragePluginName}, {printingPluginName}, {urlLauncherPluginName}};

LRESULT CALLBACK view_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcW(window, message, wparam, lparam);
}

HWND make_view(int width, int height) {
    // The initializer of a static runs once, so the class is registered for the first view only;
    // registering the same name again would fail.
    static bool registered = [] {
        WNDCLASSW viewClass{};
        viewClass.lpfnWndProc = view_proc;
        viewClass.hInstance = GetModuleHandleW(nullptr);
        viewClass.lpszClassName = L"FakeEngineView";
        return RegisterClassW(&viewClass) != 0;
    }();
    (void)registered;
    // Parent for new views, as a WS_CHILD window needs one. It is shared by all of them and is
    // never shown.
    static HWND parking = CreateWindowExW(0, L"FakeEngineView", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                          GetModuleHandleW(nullptr), nullptr);
    return CreateWindowExW(0, L"FakeEngineView", L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, parking,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

TessalyViewController* create(int width, int height, const TessalyEngineProject* project) {
    FakeEngine& fake = FakeEngine::current();
    // Recorded before failToStart is looked at, so a start that fails still shows what the host
    // passed.
    fake.calls.push_back("create");
    fake.createdWidth = width;
    fake.createdHeight = height;
    fake.assetsPath = project->assetsPath;
    fake.appLibraryPath = project->appLibraryPath;
    fake.arguments.assign(project->entryPointArguments,
                          project->entryPointArguments + project->entryPointArgumentCount);
    if (fake.failToStart) return nullptr;
    if (!fake.noView) fake.view = make_view(width, height);
    return new TessalyViewController;
}

void release(TessalyViewController* controller) {
    FakeEngine& fake = FakeEngine::current();
    fake.calls.push_back("release");
    ++fake.released;
    if (fake.view) DestroyWindow(fake.view);
    fake.view = nullptr;
    delete controller;
}

TessalyEngine* engine(TessalyViewController* controller) {
    // The controller exists even when this yields null, so the host still has one to release.
    return FakeEngine::current().noEngine ? nullptr : &controller->engine;
}

TessalyView* view(TessalyViewController* controller) {
    return FakeEngine::current().noView ? nullptr : &controller->view;
}

void redraw(TessalyViewController*) {
    FakeEngine::current().calls.push_back("redraw");
}

void* native_window(TessalyView*) {
    return FakeEngine::current().view;
}

bool process_message(TessalyEngine*, void*, unsigned message, uintptr_t, intptr_t, intptr_t* result) {
    FakeEngine& fake = FakeEngine::current();
    // Noted before the decision, so the list holds both the messages answered here and those left
    // to the host.
    fake.offeredMessages.push_back(message);
    if (!fake.handleMessages) return false;
    *result = fake.handledResult;
    return true;
}

void set_frame_callback(TessalyEngine*, TessalyFrameCallback callback, void* userData) {
    FakeEngine& fake = FakeEngine::current();
    fake.calls.push_back("frame-callback");
    fake.frameCallback = callback;
    fake.frameUserData = userData;
}

void reload_fonts(TessalyEngine*) {
    ++FakeEngine::current().fontReloads;
}

TessalyPluginRegistrar* registrar(TessalyEngine*, const char* name) {
    FakeEngine::current().calls.push_back(std::string("registrar:") + name);
    for (auto& r : registrars)
        if (r.name == name) return &r;
    // An unknown name yields null, which register_plugin then records as "register:none".
    return nullptr;
}

void resync() {}

// Serves the last three entries of the table; the registrar's name alone tells which plugin was
// meant.
void register_plugin(TessalyPluginRegistrar* registrar) {
    FakeEngine::current().calls.push_back("register:" + (registrar ? registrar->name : std::string("none")));
}

const TessalyEngineApi fakeApi = {
    sizeof(TessalyEngineApi),
    create,
    release,
    engine,
    view,
    redraw,
    native_window,
    process_message,
    set_frame_callback,
    reload_fonts,
    registrar,
    resync,
    register_plugin,
    register_plugin,
    register_plugin,
};

} // namespace

FakeEngine& FakeEngine::install() {
    slot() = std::make_unique<FakeEngine>();
    host::engine_api() = &fakeApi;
    return *slot();
}

FakeEngine& FakeEngine::current() {
    return *slot();
}

void FakeEngine::produceFrame() {
    TessalyFrameCallback callback = frameCallback;
    // Taken out before it runs, so a callback left during the call waits for the next frame, and a
    // second call without a new one does nothing.
    frameCallback = nullptr;
    if (callback) callback(frameUserData);
}

} // namespace tessaly::test
