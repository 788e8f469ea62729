/*
 * Serves the program's start: it opens a debug console, turns command-line arguments into UTF-8,
 * words system errors and reports why a start failed. The argument list and the failure report
 * both pass their text through to_utf8. When a Windows call fails, the text helpers return an
 * empty result that callers can test.
 */
#include "host/windows/utils.h"

#include "host/windows/engine_layer.h"

#include <cstdio>
#include <io.h>
#include <iostream>
#include <windows.h>
// needs windows.h first
#include <shellapi.h>

namespace tessaly::host {

void open_debug_console() {
    // Fails when the process already has a console; the streams then stay as they are.
    if (!AllocConsole()) return;
    FILE* unused = nullptr;
    if (freopen_s(&unused, "CONOUT$", "w", stdout)) _dup2(_fileno(stdout), 1);
    if (freopen_s(&unused, "CONOUT$", "w", stderr)) _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
    engine_resync_output_streams();
}

std::vector<std::string> command_line_arguments(const wchar_t* commandLine) {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(commandLine, &count);
    if (!arguments) return {};
    std::vector<std::string> utf8;
    // Index 0 is the program's name: "app.exe --lang de" has a count of 3 and yields two texts.
    for (int i = 1; i < count; ++i)
        utf8.push_back(to_utf8(arguments[i]));
    // One block holds the pointer array and its strings, so a single call frees them all.
    LocalFree(arguments);
    return utf8;
}

std::vector<std::string> command_line_arguments() {
    return command_line_arguments(GetCommandLineW());
}

std::string to_utf8(const wchar_t* utf16) {
    if (!utf16) return {};
    int units = int(wcsnlen(utf16, 32767));
    // The first call only measures. With an explicit unit count no terminator is included: "Zoë"
    // has 3 units and gives a length of 4 bytes.
    int length =
        WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, units, nullptr, 0, nullptr, nullptr);
    if (length == 0) return {};
    std::string utf8(std::size_t(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, utf16, units, utf8.data(), length, nullptr,
                            nullptr) == 0)
        return {};
    return utf8;
}

std::wstring system_error_text(unsigned long error) {
    wchar_t* text = nullptr;
    DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring sentence = length && text ? std::wstring(text, length) : std::wstring();
    if (text) LocalFree(text);
    // System messages end in a line break: "Access is denied.\r\n" loses its last two characters.
    while (!sentence.empty() &&
           (sentence.back() == L'\n' || sentence.back() == L'\r' || sentence.back() == L' '))
        sentence.pop_back();
    return sentence;
}

void show_start_failure(const std::wstring& sentence, bool onAConsole) {
    const std::wstring line = sentence + L"\r\n";
    // Each way of reporting that fails falls through to the next, ending at the message box.
    if (onAConsole) {
        HANDLE console =
            CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (console != INVALID_HANDLE_VALUE) {
            DWORD written = 0;
            BOOL done = WriteConsoleW(console, line.c_str(), DWORD(line.size()), &written, nullptr);
            CloseHandle(console);
            if (done) return;
        }
    }
    // A program that started this one and reads its output (a script, a test) waits for no click.
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    if (error && error != INVALID_HANDLE_VALUE && GetFileType(error) != FILE_TYPE_UNKNOWN) {
        const std::string utf8 = to_utf8(line.c_str());
        DWORD written = 0;
        if (WriteFile(error, utf8.data(), DWORD(utf8.size()), &written, nullptr)) return;
    }
    MessageBoxW(nullptr, sentence.c_str(), L"Tessaly", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

} // namespace tessaly::host
