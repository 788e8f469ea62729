// The engine of the application library, driven as a host drives it: data/app.so loaded at run
// time, a view controller for a project, the first frame while the host's window is hidden, the
// view following the host's window, and its release.

#include "app/app_entry.h"

#include <QDir>
#include <QLibrary>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace {

const TessalyEngineApi* load_engine() {
    static QLibrary library(QStringLiteral(TESSALY_APP_LIBRARY));
    auto entry = reinterpret_cast<TessalyEngineApiEntry>(library.resolve(tessaly::engineApiEntryName));
    return entry ? entry() : nullptr;
}

class EngineTest : public testing::Test {
protected:
    void SetUp() override {
        api_ = load_engine();
        ASSERT_NE(api_, nullptr) << TESSALY_APP_LIBRARY;
        ASSERT_GE(api_->structSize, sizeof(TessalyEngineApi));
    }

    TessalyViewController* start(int width, int height) {
        const char* arguments[] = {"first", "with blank", ""};
        TessalyEngineProject project{assets_.c_str(), "data/icudtl.dat", TESSALY_APP_LIBRARY, arguments, 3};
        return api_->createViewController(width, height, &project);
    }

    const TessalyEngineApi* api_ = nullptr;
    std::string assets_ =
        QDir(QStringLiteral(TESSALY_APP_LIBRARY)).absoluteFilePath("../assets").toStdString();
};

void mark_shown(void* flag) {
    *static_cast<bool*>(flag) = true;
}

} // namespace

TEST_F(EngineTest, StartsTheApplicationAndDrawsItsFirstFrameBeforeTheHostShowsAnything) {
    TessalyViewController* controller = start(1024, 640);
    ASSERT_NE(controller, nullptr);
    TessalyEngine* engine = api_->engine(controller);
    TessalyView* view = api_->view(controller);
    ASSERT_NE(engine, nullptr);
    ASSERT_NE(view, nullptr);
    void* native = api_->nativeWindow(view);
    ASSERT_NE(native, nullptr);

#if defined(_WIN32)
    // As the host does: its own hidden top-level window takes the view.
    HWND host = CreateWindowExW(0, L"STATIC", L"Tessaly", WS_OVERLAPPEDWINDOW, 10, 10, 1100, 700, nullptr,
                                nullptr, nullptr, nullptr);
    HWND viewWindow = static_cast<HWND>(native);
    ASSERT_TRUE(IsWindow(viewWindow));
    SetParent(viewWindow, host);
    MoveWindow(viewWindow, 0, 0, 1024, 640, TRUE);
    HWND qtWindow = GetWindow(viewWindow, GW_CHILD);
    ASSERT_NE(qtWindow, nullptr) << "Qt's window is a child of the view";
#else
    QWidget host;
    auto* root = static_cast<QWidget*>(native);
    root->setParent(&host);
#endif

    bool frame = false;
    api_->setNextFrameCallback(engine, mark_shown, &frame);
    api_->forceRedraw(controller);
    EXPECT_TRUE(QTest::qWaitFor([&] { return frame; }, 5000)) << "no frame while the host's window is hidden";

#if defined(_WIN32)
    EXPECT_FALSE(IsWindowVisible(host));
    // The view and Qt's window in it follow the size the host gives.
    for (SIZE size : {SIZE{1000, 700}, SIZE{1200, 760}}) {
        MoveWindow(viewWindow, 0, 0, size.cx, size.cy, TRUE);
        QTest::qWait(20);
        RECT r{};
        GetClientRect(qtWindow, &r);
        EXPECT_EQ(r.right, size.cx);
        EXPECT_EQ(r.bottom, size.cy);
    }
    // Messages of the host's window are the host's to handle.
    intptr_t result = 0;
    EXPECT_FALSE(api_->processTopLevelMessage(engine, host, WM_SETTINGCHANGE, 0,
                                              reinterpret_cast<intptr_t>(L"ImmersiveColorSet"), &result));
    EXPECT_FALSE(api_->processTopLevelMessage(engine, host, WM_SIZE, 0, 0, &result));
#endif
    api_->reloadSystemFonts(engine);

    TessalyPluginRegistrar* registrar = api_->pluginRegistrar(engine, tessaly::urlLauncherPluginName);
    EXPECT_NE(registrar, nullptr);
    EXPECT_EQ(api_->pluginRegistrar(engine, tessaly::urlLauncherPluginName), registrar);

    api_->releaseViewController(controller);
#if defined(_WIN32)
    EXPECT_FALSE(IsWindow(viewWindow));
    DestroyWindow(host);
#endif
}

TEST_F(EngineTest, ANoProjectStartsNothing) {
    EXPECT_EQ(api_->createViewController(100, 100, nullptr), nullptr);
}

// Closing the window at any moment ends the program: released while its start-up still reads
// the data folder, the application lets the reads finish instead of leaving them to come back
// to a controller that is gone.
TEST_F(EngineTest, ReleasedInTheMiddleOfItsStartUpTheApplicationEndsCleanly) {
    for (int afterMs : {0, 1, 2, 3, 5, 8, 13, 21, 34}) {
        TessalyViewController* controller = start(800, 600);
        ASSERT_NE(controller, nullptr);
        if (afterMs > 0) QTest::qWait(afterMs);
        api_->releaseViewController(controller);
        // Whatever was still on its way back arrives now.
        QTest::qWait(20);
    }
    // And the application starts again afterwards, as a new view.
    TessalyViewController* again = start(800, 600);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(api_->view(again), nullptr);
    api_->releaseViewController(again);
}

#if defined(_WIN32)
namespace {
std::vector<std::pair<WPARAM, LPARAM>> systemCommands;

LRESULT CALLBACK recording_host_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    // Recorded, not run: the system menu's own loop would wait for a user.
    if (message == WM_SYSCOMMAND) {
        systemCommands.emplace_back(wparam & 0xFFF0, lparam);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}
} // namespace

// Alt+Space in the view opens the system menu of the host's window, as in any Windows program:
// the view is a child window, which has none of its own.
TEST_F(EngineTest, AltSpaceInTheViewAsksTheHostsWindowForItsSystemMenu) {
    WNDCLASSW hostClass{};
    hostClass.lpfnWndProc = recording_host_proc;
    hostClass.hInstance = GetModuleHandleW(nullptr);
    hostClass.lpszClassName = L"EngineTestHost";
    RegisterClassW(&hostClass);
    HWND host = CreateWindowExW(0, L"EngineTestHost", L"Tessaly", WS_OVERLAPPEDWINDOW, 10, 10, 900, 600,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(host, nullptr);
    TessalyViewController* controller = start(800, 500);
    ASSERT_NE(controller, nullptr);
    HWND viewWindow = static_cast<HWND>(api_->nativeWindow(api_->view(controller)));
    SetParent(viewWindow, host);
    HWND qtWindow = GetWindow(viewWindow, GW_CHILD);
    ASSERT_NE(qtWindow, nullptr);

    systemCommands.clear();
    // The key with Alt held, as the keyboard sends it; the message loop makes its character.
    constexpr LPARAM altHeld = 0x20390001;
    PostMessageW(qtWindow, WM_SYSKEYDOWN, VK_SPACE, altHeld);
    EXPECT_TRUE(QTest::qWaitFor([] { return !systemCommands.empty(); }, 3000));
    QTest::qWait(50);
    ASSERT_EQ(systemCommands.size(), 1u);
    EXPECT_EQ(systemCommands.front().first, WPARAM(SC_KEYMENU));
    EXPECT_EQ(systemCommands.front().second, LPARAM(L' '));

    // Space without Alt is the view's own key.
    systemCommands.clear();
    PostMessageW(qtWindow, WM_KEYDOWN, VK_SPACE, 0x00390001);
    QTest::qWait(50);
    EXPECT_TRUE(systemCommands.empty());

    api_->releaseViewController(controller);
    DestroyWindow(host);
}
#endif
