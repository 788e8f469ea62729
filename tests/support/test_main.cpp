#include "platform/assets.h"
#include "tests/support/temp_data_home.h"

#include <QApplication>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery runs the binary at build time, with no display.
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Tessaly");
    tessaly::set_assets_folder(tessaly::test::source_path("assets"));
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
