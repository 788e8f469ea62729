// tessaly.exe itself, started as a user would start it, with an application library that tells
// what the program gave it (fake_app.cpp).

#include "tests/host/host_test_support.h"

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

// What one start of the program left behind for a test to check. The exit code begins as
// 0xFFFFFFFF, which is neither of the codes 0 and 1 that the tests expect, until run() fills it
// in.
struct ProgramRun {
    DWORD exitCode = 0xFFFFFFFF;
    std::vector<std::string> report;
    std::wstring messageBox;
    std::string errorOutput;
};

// Gives each test its own folder with a copy of the program and of the application library in
// data, so a test can delete the library without touching the built one.
class ProgramTest : public testing::Test {
protected:
    void SetUp() override {
        // The folder name holds a blank and a letter outside ASCII, so each start also exercises
        // quoting and wide paths. The process id keeps test programs that run at the same time
        // apart.
        folder_ =
            fs::temp_directory_path() / (L"Tessaly D\u0105browski " + std::to_wstring(GetCurrentProcessId()));
        // copy_file refuses to overwrite by default, so leftovers under the same process id would
        // make the set-up throw.
        fs::remove_all(folder_);
        fs::create_directories(folder_ / L"data");
        fs::copy_file(fs::path(TESSALY_EXE), folder_ / L"tessaly.exe");
        fs::copy_file(fs::path(TESSALY_FAKE_APP), folder_ / L"data" / L"app.so");
    }
    void TearDown() override {
        // With an error code, a file that is still in use does not throw out of the clean-up.
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
        // The variable belongs to the test process, so a mode set by one test would otherwise last
        // into the next.
        SetEnvironmentVariableW(L"TESSALY_FAKE_APP_MODE", nullptr);
    }

    // The arguments are appended as they stand, so the caller does the quoting. The checks in here
    // do not stop the test: a result comes back even when the start failed.
    ProgramRun run(const std::wstring& arguments, bool readErrorOutput = false) {
        fs::path report = folder_ / L"report.txt";
        // Without this, a start that writes no report would be credited with the lines of the run
        // before.
        fs::remove(report);
        SetEnvironmentVariableW(L"TESSALY_FAKE_APP_REPORT", report.c_str());
        std::wstring commandLine = L"\"" + (folder_ / L"tessaly.exe").wstring() + L"\"" +
                                   (arguments.empty() ? L"" : L" " + arguments);
        tessaly::test::ProcessRun process =
            tessaly::test::run_process(commandLine, folder_.wstring(), nullptr, false, readErrorOutput);
        EXPECT_TRUE(process.started) << "tessaly.exe did not start";
        EXPECT_TRUE(process.ended) << "tessaly.exe did not end";
        ProgramRun result;
        result.exitCode = process.exitCode;
        result.messageBox = process.messageBox;
        result.errorOutput = process.errorOutput;
        // If the program wrote no report, the stream does not open, the loop ends at once and the
        // report stays empty.
        std::ifstream in(report);
        for (std::string line; std::getline(in, line);)
            result.report.push_back(line);
        return result;
    }

    fs::path folder_;
};

} // namespace

TEST_F(ProgramTest, TheArgumentsReachTheApplicationAndTheWindowShowsAfterTheFirstFrame) {
    // The quoted pair stays one argument and the empty quotes still count as one, which makes
    // three.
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
    // front() on an empty vector is undefined, so the test has to stop here.
    ASSERT_FALSE(r.report.empty());
    EXPECT_EQ(r.report.front(), "arguments: 0");
}

// A start that fails shows no window, ends with code 1, and tells a user who started it from
// Explorer why, in a message box; a program that started it and reads its output gets the
// sentence there instead, and no box waits for a click.
TEST_F(ProgramTest, WhenTheEngineYieldsNoViewTheProgramSaysSoAndEndsWithCodeOne) {
    SetEnvironmentVariableW(L"TESSALY_FAKE_APP_MODE", L"no-view");
    ProgramRun r = run(L"x");
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_THAT(r.report, ElementsAre("arguments: 1", "[x]", "released"));
    EXPECT_EQ(r.messageBox, L"Tessaly could not start: its application opened no window.");
}

TEST_F(ProgramTest, WithoutItsApplicationLibraryTheProgramNamesItAndEndsWithCodeOne) {
    fs::remove(folder_ / L"data" / L"app.so");
    ProgramRun r = run(L"");
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_TRUE(r.report.empty());
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves open what follows it.
    EXPECT_EQ(r.messageBox.rfind(L"Tessaly could not start: " + (folder_ / L"data" / L"app.so").wstring() +
                                     L" could not be loaded.",
                                 0),
              0u)
        << std::string(r.messageBox.begin(), r.messageBox.end());
}

TEST_F(ProgramTest, AFailedStartWritesItsReasonToWhoeverReadsItsOutputAndShowsNoBox) {
    SetEnvironmentVariableW(L"TESSALY_FAKE_APP_MODE", L"no-view");
    ProgramRun r = run(L"x", true);
    EXPECT_EQ(r.exitCode, 1u);
    EXPECT_TRUE(r.messageBox.empty()) << std::string(r.messageBox.begin(), r.messageBox.end());
    EXPECT_NE(r.errorOutput.find("Tessaly could not start: its application opened no window."),
              std::string::npos)
        << r.errorOutput;
}
