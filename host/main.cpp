// The tessaly program: starts Qt, loads the application library from the data folder beside
// it and shows the library's root view in the main window.

#include "app/app_entry.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Tessaly");

    QLibrary library(QDir(QCoreApplication::applicationDirPath()).filePath(tessaly::appLibraryFile));
    auto entry = reinterpret_cast<tessaly::AppEntryPoint>(library.resolve(tessaly::appEntryPointName));
    if (!entry) {
        std::fprintf(stderr, "Tessaly could not start its application library: %s\n",
                     qPrintable(library.errorString()));
        return 1;
    }
    QWidget* root = entry();
    if (!root) return 1;

    QWidget window;
    window.setWindowTitle("Tessaly");
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(root);
    window.move(10, 10);
    window.resize(1280, 720);
    window.show();
    return app.exec();
}
