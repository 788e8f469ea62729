// The program as a user gets it: the folder that scripts/build-windows.sh delivers, started the
// way a shortcut with another "Start in" or a console elsewhere starts it: from another folder,
// with none of the build's DLLs on the PATH, and a stranger's Qt6Core.dll in that folder.

#include "tests/host/host_test_support.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace fs = std::filesystem;

TEST(DeliveredProgram, StartsFromAnotherFolderWithItsOwnDllsOnlyAndEndsWhenClosed) {
    fs::path program = fs::absolute(fs::path(TESSALY_DELIVERED_FOLDER) / L"tessaly.exe");
    ASSERT_TRUE(fs::exists(program)) << program << " is made by scripts/build-windows.sh";
    fs::path elsewhere = fs::temp_directory_path() /
                         (L"Started elsewhere D\u0105browski " + std::to_wstring(GetCurrentProcessId()));
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    fs::copy_file(fs::path(TESSALY_PLANTED_DLL), elsewhere / L"Qt6Core.dll");

    std::wstring environment = tessaly::test::clean_environment();
    tessaly::test::ProcessRun run = tessaly::test::run_process(L"\"" + program.wstring() + L"\"",
                                                               elsewhere.wstring(), &environment, true);
    EXPECT_TRUE(run.started);
    EXPECT_TRUE(run.ended) << "tessaly.exe did not end after its window was closed";
    EXPECT_EQ(run.messageBox, L"") << "it could not start";
    EXPECT_TRUE(run.mainWindowShown);
    EXPECT_EQ(run.mainWindowTitle, L"Tessaly");
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_FALSE(fs::exists(elsewhere / L"planted-dll-was-loaded"))
        << "the Qt6Core.dll of the working folder was loaded";

    std::error_code ignored;
    fs::remove_all(elsewhere, ignored);
}
