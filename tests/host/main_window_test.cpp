/*
 * Checks how MainWindow drives an engine, from creation to closing, with FakeEngine in the
 * engine's place. Each test creates a real window, which calls the fake through the host's
 * function table, and then compares the fake's records with the state of the window. Frames come
 * only from produceFrame(), so a test decides when the window may show. Messages are sent directly
 * or pumped by hand, as no message loop runs here.
 */
#include "host/windows/main_window.h"
#include "tests/host/fake_engine.h"
#include "tests/host/host_test_support.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <optional>

using tessaly::host::EngineProject;
using tessaly::host::MainWindow;
using namespace tessaly::test;
using testing::ElementsAre;

namespace {

// The fake is installed while the fixture is built, before a test body can create its MainWindow.
// That window is a local of the body, so it is gone before TearDown and before the registry is
// restored.
class MainWindowTest : public testing::Test {
protected:
    void SetUp() override {
        project_ = EngineProject::inDataFolder();
        project_.entryPointArguments = {"first", "with blank", ""};
    }
    void TearDown() override {
        MSG message;
        // Removes any WM_QUIT that closing a window left in the thread's queue; otherwise the next
        // test would find it, and pump_messages would stop early there.
        while (PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
    }

    FakeEngine& engine_ = FakeEngine::install();
    EngineProject project_;
    RegistrySandbox registry_;
};

std::vector<std::string> without(std::vector<std::string> calls, const std::string& name) {
    std::erase(calls, name);
    return calls;
}

} // namespace

TEST_F(MainWindowTest, TheEngineStartsWithTheDataFolderTheArgumentsAndTheClientSize) {
    MainWindow window(project_);
    ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {1280, 720}));
    EXPECT_EQ(project_.assetsPath, L"data\\assets");
    EXPECT_EQ(project_.icuDataPath, L"data\\icudtl.dat");
    EXPECT_EQ(engine_.assetsPath, "data\\assets");
    EXPECT_EQ(engine_.appLibraryPath, "data\\app.so");
    EXPECT_THAT(engine_.arguments, ElementsAre("first", "with blank", ""));
    // A client rectangle starts at 0,0, so right and bottom are its width and height. It is
    // compared instead of 1280 x 720, which the content need not measure.
    RECT client = window.clientRect();
    EXPECT_EQ(engine_.createdWidth, client.right);
    EXPECT_EQ(engine_.createdHeight, client.bottom);
}

TEST_F(MainWindowTest, PluginsAreRegisteredInOrderThenTheWindowWaitsForTheFirstFrame) {
    MainWindow window(project_);
    ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {1280, 720}));
    // The order matters at the end as well: the callback is in place before the redraw is asked
    // for, so the frame it brings cannot be missed.
    EXPECT_THAT(engine_.calls, ElementsAre("create", "registrar:SecureStoragePlugin",
                                           "register:SecureStoragePlugin", "registrar:PrintingPlugin",
                                           "register:PrintingPlugin", "registrar:UrlLauncherPlugin",
                                           "register:UrlLauncherPlugin", "frame-callback", "redraw"));
    EXPECT_EQ(window.contentWindow(), engine_.view);
    EXPECT_EQ(GetParent(engine_.view), window.windowHandle());

    // Nothing is shown before the application's first frame.
    pump_messages();
    // Checked after pumping, so a show that was merely posted would be noticed too.
    EXPECT_FALSE(IsWindowVisible(window.windowHandle()));
    engine_.produceFrame();
    EXPECT_TRUE(IsWindowVisible(window.windowHandle()));
}

TEST_F(MainWindowTest, TheViewFollowsResizesOfTheWindow) {
    MainWindow window(project_);
    ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {1280, 720}));
    engine_.produceFrame();
    for (SIZE size : {SIZE{900, 640}, SIZE{1400, 800}}) {
        // The size set here is that of the outer window, frame included, so the view is compared
        // with the client area and not with these numbers.
        SetWindowPos(window.windowHandle(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
        RECT client = window.clientRect();
        RECT placed = rect_in_parent(engine_.view);
        EXPECT_EQ(placed.right - placed.left, client.right) << size.cx;
        EXPECT_EQ(placed.bottom - placed.top, client.bottom) << size.cx;
    }
}

TEST_F(MainWindowTest, AnEngineWithoutEngineOrViewEndsCreationAndShowsNothing) {
    struct Case {
        const char* name;
        bool failToStart, noEngine, noView;
    } cases[] = {
        {"no controller", true, false, false},
        {"no engine", false, true, false},
        {"no view", false, false, true},
    };
    for (const Case& c : cases) {
        // Replaces and destroys the fake that engine_ refers to, so from here on only the local
        // reference may be used.
        FakeEngine& engine = FakeEngine::install();
        engine.failToStart = c.failToStart;
        engine.noEngine = c.noEngine;
        engine.noView = c.noView;
        {
            MainWindow window(project_);
            EXPECT_FALSE(window.create(L"Tessaly", {10, 10}, {1280, 720})) << c.name;
            EXPECT_EQ(std::count(engine.calls.begin(), engine.calls.end(), "frame-callback"), 0) << c.name;
            // Either outcome passes: no window at all, or one that stayed hidden.
            EXPECT_FALSE(window.windowHandle() && IsWindowVisible(window.windowHandle())) << c.name;
        }
        // Read after the inner scope has destroyed the window. Without a controller there is
        // nothing to release; in the other two cases one was created and must be released exactly
        // once.
        EXPECT_EQ(engine.released, c.failToStart ? 0 : 1) << c.name;
    }
}

TEST_F(MainWindowTest, TheEngineSeesEveryMessageFirstAndCanAnswerItAlone) {
    MainWindow window(project_);
    ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {1280, 720}));
    // Creating the window has already offered messages to the engine; only the one sent below
    // should count.
    engine_.offeredMessages.clear();
    SendMessageW(window.windowHandle(), WM_USER + 7, 0, 0);
    EXPECT_THAT(engine_.offeredMessages, ElementsAre(WM_USER + 7));

    engine_.handleMessages = true;
    engine_.handledResult = 42;
    EXPECT_EQ(SendMessageW(window.windowHandle(), WM_USER + 8, 0, 0), 42);
    // The window is destroyed after this, and the fake would otherwise answer those messages with
    // 42 as well.
    engine_.handleMessages = false;
}

TEST_F(MainWindowTest, AFontChangeMakesTheEngineReloadTheSystemFonts) {
    MainWindow window(project_);
    ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {1280, 720}));
    SendMessageW(window.windowHandle(), WM_FONTCHANGE, 0, 0);
    EXPECT_EQ(engine_.fontReloads, 1);
}

TEST_F(MainWindowTest, ClosingReleasesTheEngineAndEndsTheLoopWithCodeZero) {
    MainWindow window(project_);
    ASSERT_TRUE(window.create(L"Tessaly", {10, 10}, {1280, 720}));
    // Asks for the WM_QUIT that is looked for below.
    window.setQuitWhenClosed(true);
    engine_.produceFrame();
    SendMessageW(window.windowHandle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(engine_.released, 1);
    EXPECT_EQ(window.viewController(), nullptr);
    MSG message;
    // Only WM_QUIT is fetched, whatever else is queued; its wParam carries the exit code.
    ASSERT_TRUE(PeekMessageW(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
    // Redraw requests are left out, so the check is that no other call to the engine was recorded
    // after the release.
    EXPECT_THAT(without(engine_.calls, "redraw").back(), "release");
}
