// The tessaly program of the development systems: starts Qt, loads the application library from
// the data folder beside it and shows the engine's view in the main window once its first
// frame is ready.

#include "app/app_entry.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication app(argc, argv);

    QDir programFolder(QCoreApplication::applicationDirPath());
    QLibrary library(programFolder.filePath("data/app.so"));
    auto entry = reinterpret_cast<TessalyEngineApiEntry>(library.resolve(tessaly::engineApiEntryName));
    const TessalyEngineApi* api = entry ? entry() : nullptr;
    if (!api || api->structSize < sizeof(TessalyEngineApi)) {
        std::fprintf(stderr, "Tessaly could not start its application library: %s\n",
                     qPrintable(library.errorString()));
        return 1;
    }

    // The arguments after the program's own name, as Qt left them.
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    std::vector<const char*> argumentTexts;
    for (const std::string& argument : arguments)
        argumentTexts.push_back(argument.c_str());
    TessalyEngineProject project{"data/assets", "data/icudtl.dat", "data/app.so", argumentTexts.data(),
                                 int(argumentTexts.size())};

    QWidget window;
    window.setWindowTitle("Tessaly");
    window.move(10, 10);
    window.resize(1280, 720);

    TessalyViewController* controller = api->createViewController(1280, 720, &project);
    TessalyEngine* engine = controller ? api->engine(controller) : nullptr;
    TessalyView* view = controller ? api->view(controller) : nullptr;
    if (!engine || !view) {
        if (controller) api->releaseViewController(controller);
        return 1;
    }
    api->registerSecureStoragePlugin(api->pluginRegistrar(engine, tessaly::secureStoragePluginName));
    api->registerPrintingPlugin(api->pluginRegistrar(engine, tessaly::printingPluginName));
    api->registerUrlLauncherPlugin(api->pluginRegistrar(engine, tessaly::urlLauncherPluginName));

    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(static_cast<QWidget*>(api->nativeWindow(view)));
    api->setNextFrameCallback(
        engine, [](void* shown) { static_cast<QWidget*>(shown)->show(); }, &window);
    api->forceRedraw(controller);

    int code = app.exec();
    api->releaseViewController(controller);
    return code;
}
