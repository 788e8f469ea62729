// tessaly.exe itself, started as a user would start it, with an application library that tells
// what the program gave it (fake_app.cpp).

#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#include <windows.h>

namespace fs = std::filesystem;
using testing::ElementsAre;

namespace {

struct ProgramRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::vector<std::string> report;
};

class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        folder_ =
            fs::temp_directory_path() / (L"Tessaly D\u0105browski " + std::to_wstring(GetCurrentProcessId()));
        fs::remove_all(folder_);
        fs::create_directories(folder_ / L"data");
        fs::copy_file(fs::path(TESSALY_EXE), folder_ / L"tessaly.exe");
        fs::copy_file(fs::path(TESSALY_FAKE_APP), folder_ / L"data" / L"app.so");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        SetEnvironmentVariableW(L"TESSALY_FAKE_APP_MODE", nullptr);
    }

    ProgramRun run(const std::wstring& arguments) {
        fs::path report = folder_ / L"report.txt";
        fs::remove(report);
        SetEnvironmentVariableW(L"TESSALY_FAKE_APP_REPORT", report.c_str());
        std::wstring commandLine = L"\"" + (folder_ / L"tessaly.exe").wstring() + L"\"" +
                                   (arguments.empty() ? L"" : L" " + arguments);
        STARTUPINFOW startup{};
        startup.cb = sizeof(startup);
        PROCESS_INFORMATION process{};
        ProgramRun result;
        if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, folder_.c_str(),
                            &startup, &process)) {
            ADD_FAILURE() << "tessaly.exe did not start: " << GetLastError();
            return result;
        }
        if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
            ADD_FAILURE() << "tessaly.exe did not end";
            TerminateProcess(process.hProcess, 99);
        }
        GetExitCodeProcess(process.hProcess, &result.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        std::ifstream in(report);
        for (std::string line; std::getline(in, line);)
            result.report.push_back(line);
        return result;
    }

    fs::path folder_;
};

} // namespace

TEST_F(ProgramTest, TheArgumentsReachTheApplicationAndTheWindowShowsAfterTheFirstFrame) {
    ProgramRun r = run(L"first \"with blank\" \"\"");
    EXPECT_EQ(r.exitCode, 0u);
    EXPECT_THAT(r.report,
                ElementsAre("arguments: 3", "[first]", "[with blank]", "[]", "registrar SecureStoragePlugin",
                            "registrar PrintingPlugin", "registrar UrlLauncherPlugin",
                            "visible before the first frame: no", "visible after the first frame: yes",
                            "title is Tessaly: yes", "released"));
}

TEST_F(ProgramTest, WithoutArgumentsTheApplicationGetsAnEmptyList) {
    ProgramRun r = run(L"");
    EXPECT_EQ(r.exitCode, 0u);
    ASSERT_FALSE(r.report.empty());
    EXPECT_EQ(r.report.front(), "arguments: 0");
}

TEST_F(ProgramTest, WhenTheEngineYieldsNoViewTheProgramEndsWithCodeOneAndShowsNothing) {
    SetEnvironmentVariableW(L"TESSALY_FAKE_APP_MODE", L"no-view");
    ProgramRun r = run(L"x");
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_THAT(r.report, ElementsAre("arguments: 1", "[x]", "released"));
}

TEST_F(ProgramTest, WithoutItsApplicationLibraryTheProgramEndsWithCodeOne) {
    fs::remove(folder_ / L"data" / L"app.so");
    ProgramRun r = run(L"");
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_TRUE(r.report.empty());
}
