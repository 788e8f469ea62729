#include "platform/assets.h"
#include "platform/secure_storage.h"
#include "tests/support/temp_data_home.h"

#include <QApplication>
#include <QStandardPaths>
#include <cstdlib>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Test discovery runs the binary at build time, with no display.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("Velmora");
    QCoreApplication::setApplicationName("Tessaly");
    // Tests give the file store a folder of their own; anything that still asks the platform for
    // the per-user folder gets Qt's test location, never the user's real data.
    QStandardPaths::setTestModeEnabled(true);
    tessaly::set_assets_folder(tessaly::test::source_path("assets"));
    // Never the user's own keyring: tests that want a keychain start one of their own.
    tessaly::set_secure_storage(std::make_shared<tessaly::MemorySecureStorage>());
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
