/*
 * Checks how a UTF-16 command line becomes a list of UTF-8 arguments, and the conversion of single
 * strings. Text that is not valid UTF-16 gives an empty string, so a caller cannot tell it from
 * text that was empty.
 */
#include "host/windows/utils.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>

using tessaly::host::command_line_arguments;
using tessaly::host::to_utf8;
using testing::ElementsAre;
using testing::IsEmpty;

TEST(CommandLineArguments, TakeEveryArgumentAfterTheProgramsNameInOrder) {
    struct Case {
        const wchar_t* commandLine;
        // In the expected bytes the letter b is written as \x62, because a plain b after \x85
        // would be read as one more hex digit of that escape.
        std::vector<std::string> arguments;
    } cases[] = {
        {L"tessaly.exe", {}},
        {L"\"C:\\Program Files\\Tessaly\\tessaly.exe\"", {}},
        {L"tessaly.exe first \"with blank\" \"\"", {"first", "with blank", ""}},
        {L"tessaly.exe --import \"C:\\Users\\D\u0105browski\\Dokumenty\\sale.csv\"",
         {"--import", "C:\\Users\\D\xc4\x85\x62rowski\\Dokumenty\\sale.csv"}},
        {L"tessaly.exe a\\\\\"b c\" \\\"quoted\\\"", {"a\\b c", "\"quoted\""}},
    };
    for (const Case& c : cases) {
        // Narrowed unit by unit, only to label a failure.
        std::wstring line(c.commandLine);
        EXPECT_EQ(command_line_arguments(c.commandLine), c.arguments)
            << std::string(line.begin(), line.end());
    }
}

TEST(CommandLineArguments, AnArgumentThatIsNotValidUtf16ArrivesEmptyAndKeepsTheOthersInPlace) {
    // A high surrogate followed by an ordinary x has no partner, which makes the whole middle
    // argument invalid.
    std::wstring line = L"tessaly.exe before \xD800x after";
    EXPECT_THAT(command_line_arguments(line.c_str()), ElementsAre("before", "", "after"));
}

TEST(CommandLineArguments, TheProgramsOwnCommandLineIsRead) {
    // The test runner's own name is never among them.
    for (const std::string& argument : command_line_arguments())
        EXPECT_EQ(argument.find("host_tests"), std::string::npos) << argument;
}

TEST(ToUtf8, ConvertsAndRefusesRatherThanRepairs) {
    EXPECT_EQ(to_utf8(nullptr), "");
    EXPECT_EQ(to_utf8(L""), "");
    EXPECT_EQ(to_utf8(L"Tessaly"), "Tessaly");
    EXPECT_EQ(to_utf8(L"D\u0105browski \u0645\u0631\u062d\u0628\u0627"),
              "D\xc4\x85\x62rowski \xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7");
    EXPECT_EQ(to_utf8(L"\U0001F389"), "\xf0\x9f\x8e\x89"); // a surrogate pair
    EXPECT_EQ(to_utf8(L"lone \xD800 high"), "");
    EXPECT_EQ(to_utf8(L"lone \xDC00 low"), "");
}

TEST(ToUtf8, ConvertsAtMost32767Units) {
    std::wstring longText(40000, L'a');
    EXPECT_EQ(to_utf8(longText.c_str()), std::string(32767, 'a'));
    std::wstring exact(32767, L'\u0105');
    // The limit counts UTF-16 units, not bytes: each of these letters takes two bytes, so all
    // 32,767 fit and give 65,534.
    EXPECT_EQ(to_utf8(exact.c_str()).size(), 32767u * 2);
}
