#pragma once

#include <string>
#include <vector>

namespace tessaly::host {

// Creates a console and sends standard output and standard error to it.
void open_debug_console();

// The program's command-line arguments after its own name, as UTF-8 texts. An argument that is
// not valid UTF-16 arrives as an empty text, so the others keep their places.
std::vector<std::string> command_line_arguments();
// The same for a given command line (the program's own by default).
std::vector<std::string> command_line_arguments(const wchar_t* commandLine);

// The UTF-8 form of a zero-terminated UTF-16 text of at most 32,767 units; an empty text for
// none, for an empty text and for a text that is not valid UTF-16.
std::string to_utf8(const wchar_t* utf16);

// The system's sentence for a Windows error code, in the user's language; empty when there is none.
std::wstring system_error_text(unsigned long error);

// Tells why the program could not start: on the console it was started from, or to whoever reads
// its standard error; a user who started it from Explorer has neither and gets a message box.
void show_start_failure(const std::wstring& sentence, bool onAConsole);

} // namespace tessaly::host
