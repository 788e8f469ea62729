// The engine of the application library, driven as a host drives it: data/app.so loaded at run
// time, a view controller for a project, the first frame while the host's window is hidden, the
// view following the host's window, and its release.

#include "app/app_entry.h"

#include <QDir>
#include <QLibrary>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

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

    // The application reads its (empty) data folder meanwhile; released in the middle of that, its
    // start-up would be left waiting for ever, which is not this test's subject.
    QTest::qWait(1000);
    api_->releaseViewController(controller);
#if defined(_WIN32)
    EXPECT_FALSE(IsWindow(viewWindow));
    DestroyWindow(host);
#endif
}

TEST_F(EngineTest, ANoProjectStartsNothing) {
    EXPECT_EQ(api_->createViewController(100, 100, nullptr), nullptr);
}
